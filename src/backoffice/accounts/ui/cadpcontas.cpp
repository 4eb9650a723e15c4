/*
 * Keeps the cash accounts of the PCONTAS table: inclusion, alteration, exclusion, consultation,
 * search in a grid and listing. The rows are loaded into pcontas_, whose current record feeds the
 * fields, the navigation and the printing. An operation button sets modo_ (I, A, E, C or P),
 * PExecutaOpcao prepares the fields for it, ContaCxExit2 checks the code and finds its row, and
 * BtOkClick or PExclui writes to the database. After a write Abre reloads the rows before the
 * screen goes on. While consulta_ is true a record is taken as on show, so alteration and
 * exclusion act on it without asking for its code; PHabilitaOpcao returns to rest, with modo_
 * empty.
 */
#include "backoffice/accounts/ui/cadpcontas.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QTableView>

#include "core/bancotela.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/accounts/contascaixa.h"
#include "backoffice/accounts/planocontas.h"
#include "backoffice/accounts/ui/controles.h"
#include "backoffice/accounts/ui/dlgccontablancavulso.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/registries/registros.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Points to the form built last; the constructor sets it, and a form that goes away clears it only
// if it is still the one pointed to.
TCadPContas* CadPContas = nullptr;

namespace {

using telascontas::Rotulo;

} // namespace

// A null connection means the one of DbMirvano(). con_ is a reference, so the connection given
// must outlive the form. pcontas_ starts as an empty row set because Abre asks it for its current
// account before the first load.
TCadPContas::TCadPContas(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("CadPContas", "Cadastro de Contas Caixa", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      pcontas_(std::make_unique<plat::RowSet>()) {
    CadPContas = this;
    BtVoltar->setText("Voltar");
    auto* g = new QGridLayout();
    ContaCx = new QLineEdit(this);
    ContaCx->setObjectName("ContaCx");
    // Shown 99.99.999 while typed; the code is its digits.
    ContaCx->setInputMask("00.00.000;_");
    plat::qt::CursorNaPrimeiraLivre(*ContaCx);
    Descricao = new QLineEdit(this);
    Descricao->setObjectName("Descricao");
    Descricao->setMaxLength(40);
    plat::qt::Maiusculas(Descricao);
    // The order of the options is a rule: index 0 is debit and 1 is credit, as Natureza,
    // PMostraDados and DCClick assume.
    DC = new TRadioGroupClique("&Natureza", {"Débito", "Crédito"}, 2, this);
    DC->setObjectName("DC");
    // Index 0 is stored as "F" and 1 as "V".
    FixoVariavel = new TRadioGroupClique("Tipo Despesas", {"Fixo", "Variável"}, 2, this);
    FixoVariavel->setObjectName("FixoVariavel");
    // Index 0 is stored as "S" and 1 as "N".
    ConfRelGeralSaldo = new TRadioGroupClique("Entrará no Rel. Geral de Contas?", {"Sim", "Não"}, 2, this);
    ConfRelGeralSaldo->setObjectName("ConfRelGeralSaldo");
    ContaRedu = new QLineEdit(this);
    ContaRedu->setObjectName("ContaRedu");
    MostraCContabil = new TLookupBox(this);
    MostraCContabil->setObjectName("MostraCContabil");
    BtCContLancAvulso = BotaoRegistro("BtCContLancAvulso", "Contas Contábeis Para Lança&mento Avulso do Caixa", this);
    lblContaRedu = Rotulo("lblContaRedu", "C. Contábil", this);
    lblFixoVariavel = Rotulo("lblFixoVariavel", "", this);
    lblConfRelGeralSaldo = Rotulo("lblConfRelGeralSaldo", "", this);
    // Named for the screen's code, empty and outside the layout: never on view (over "Inclusão").
    lblFixoVariavel->hide();
    lblConfRelGeralSaldo->hide();
    g->addWidget(Rotulo("lblContaCx", "Conta Caixa", this), 0, 0);
    g->addWidget(ContaCx, 0, 1);
    g->addWidget(Rotulo("lblDescricao", "Descrição", this), 1, 0);
    g->addWidget(Descricao, 1, 1, 1, 2);
    g->addWidget(DC, 2, 0, 1, 2);
    g->addWidget(FixoVariavel, 2, 2);
    g->addWidget(ConfRelGeralSaldo, 3, 0, 1, 3);
    g->addWidget(lblContaRedu, 4, 0);
    g->addWidget(ContaRedu, 4, 1);
    g->addWidget(MostraCContabil, 4, 2);
    g->addWidget(BtCContLancAvulso, 5, 0, 1, 3);
    corpo_->addLayout(g);
    GridContaCx = new QTableView(this);
    GridContaCx->setObjectName("GridContaCx");
    GridContaCx->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridContaCx->setSelectionMode(QAbstractItemView::SingleSelection);
    GridContaCx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo_->addWidget(GridContaCx, 1);
    resize(560, 340);

    LigaBotoes(this);
    connect(BtCContLancAvulso, &QPushButton::clicked, this, [this] { BtCContLancAvulsoClick(); });
    connect(GridContaCx, &QTableView::doubleClicked, this, [this] { GridContaCxDblClick(); });
    DC->OnClick = [this] { DCClick(); };
    // The field and the lookup follow each other.
    connect(ContaRedu, &QLineEdit::textEdited, this, [this](const QString& t) { MostraCContabil->SetChave(FromQString(t)); });
    // setText does not emit textEdited, so filling the field from the lookup does not come back to
    // the lookup.
    MostraCContabil->OnClick = [this] { ContaRedu->setText(ToQString(MostraCContabil->Chave())); };

    // FormCreate.
    if (!ExisteColuna(con_, "PCONTAS", "CONFRELGERALSALDO"))
        con_.ExecuteDirect("Alter Table PContas\nAdd ConfRelGeralSaldo VarChar(1)");
    // Reached only when the column was found or the Alter Table has returned, so from here on the
    // field can be shown and written.
    temRelGeral_ = true;
    // The load has to follow the Alter Table: Abre selects all columns, and PMostraDados reads
    // CONFRELGERALSALDO from them.
    Abre();
    for (QWidget* w : std::initializer_list<QWidget*>{lblContaRedu, ContaRedu, MostraCContabil, BtCContLancAvulso})
        w->setVisible(IntegraContabil);
    if (IntegraContabil) {
        plat::db::Query q(con_);
        // Only accounts with analsint 'A' are offered. ContaReduExit2 checks against this same
        // list, so a reduced code of another kind is refused there as not registered.
        q.SetSQL("SELECT contaredu, contaanal, descricao, analsint\nFROM ContaCt\nWhere analsint = 'A'\nOrder by contaredu");
        std::vector<std::pair<std::string, std::string>> linhas;
        for (q.Open(); !q.Eof(); q.Next())
            linhas.emplace_back(q.FieldByName("CONTAREDU").AsString(),
                                plat::Trim(q.FieldByName("DESCRICAO").AsString()) + "  " +
                                    plat::Trim(q.FieldByName("CONTAANAL").AsString()) + "  " +
                                    q.FieldByName("CONTAREDU").AsString());
        MostraCContabil->Preenche(linhas);
    }
    modo_.clear();
    ConfRelGeralSaldo->setVisible(temRelGeral_);
    FixoVariavel->hide();
    GridContaCx->hide();
    // One dialog serves through the global pointer and is made here if there is none yet. It has
    // no parent, so this form does not destroy it, and it must be given this form's connection.
    if (!FDlgCContabLancAvulso) FDlgCContabLancAvulso = new TFDlgCContabLancAvulso(nullptr);
    FDlgCContabLancAvulso->SetConexao(&con_);
    PHabilitaOpcao();
    ObservaFilhos();
}

TCadPContas::~TCadPContas() {
    if (CadPContas == this) CadPContas = nullptr;
}

void TCadPContas::Esquece() {
    if (CadPContas == this) CadPContas = nullptr;
}

// Runs at each show event, so the use of the routine is recorded again when a hidden window comes
// back.
void TCadPContas::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    FormActivate();
}

// An empty modo_ means no operation is under way. With one under way nothing is reset, so what was
// typed survives the window being shown again.
void TCadPContas::FormActivate() {
    if (modo_.empty()) PHabilitaOpcao();
}

std::string TCadPContas::Nivel() { return NivelAcessoForm(static_cast<QWidget*>(this)); }

// With the mask, the text keeps its dots even when half filled: "01.02.003" gives "0102003" and
// "01.." gives "01". The length of the result tells the level of the account.
std::string TCadPContas::Digitos() const { return SomenteNumeros(FromQString(ContaCx->text())); }

// Anything but index 0 counts as credit, no selection included.
std::string TCadPContas::Natureza() const { return DC->ItemIndex() == 0 ? "D" : "C"; }

// Reloads the whole table and goes back to the account that was current. If that account is gone,
// the first row stays current.
void TCadPContas::Abre() {
    const std::string atual = pcontas_->IsEmpty() ? std::string() : pcontas_->FieldByName("CONTACX").AsString();
    // The new rows are loaded apart, so if the query throws, the old rows, model and grid are
    // still in place.
    auto novo = std::make_unique<plat::RowSet>();
    plat::db::Query q(con_);
    q.SetSQL("Select * From PContas\nOrder By ContaCx");
    q.Open();
    novo->LoadFromQuery(q);
    // The order matters: the grid helper was built on the model and the model on the rows, so they
    // are dropped in that order before the old rows are replaced.
    grade_.reset();
    modelo_.reset();
    pcontas_ = std::move(novo);
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0].field = "CONTACX";
    cols[0].caption = "Conta";
    cols[1].field = "DESCRICAO";
    cols[1].caption = "Descrição";
    cols[1].width = 300;
    cols[2].field = "DC";
    cols[2].caption = "D/C";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*pcontas_, cols);
    // Only the displayed text of the first column is changed, to the code as the listing writes
    // it. The row set itself keeps the plain code that Localiza compares.
    modelo_->cellHook = [this](int linha, int coluna, int papel) -> QVariant {
        if (coluna != 0 || papel != Qt::DisplayRole) return {};
        const std::string c = plat::Trim(pcontas_->TextAt(linha, pcontas_->FieldIndex("CONTACX")));
        return ToQString(contascaixa::CodigoListagem(c));
    };
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridContaCx, *modelo_);
    pcontas_->First();
    if (!atual.empty()) Localiza(atual);
}

// Compares trimmed codes row by row. A hit makes that row the current record, a miss leaves the
// current record where it was, so a caller that only wants to look must save RecNo and restore it.
bool TCadPContas::Localiza(const std::string& chave) {
    const std::string procurada = plat::Trim(chave);
    const int indice = pcontas_->FieldIndex("CONTACX");
    for (int i = 0; i < pcontas_->RecordCount(); ++i) {
        if (plat::Trim(pcontas_->TextAt(i, indice)) == procurada) {
            // TextAt counts rows from 0 and SetRecNo from 1: the row at index 4 is record 5.
            pcontas_->SetRecNo(i + 1);
            return true;
        }
    }
    return false;
}

bool TCadPContas::ExistemContas() {
    if (!pcontas_->IsEmpty()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Não existem contas caixa cadastradas.");
    return false;
}

bool TCadPContas::FPermiteAlterar() { return contascaixa::FPermiteAlterar(SistemaChamador); }

// The starting values are credit, Fixo and Sim. Since Fixo/Variável goes with debit accounts only,
// it is hidden along with the credit default.
void TCadPContas::PCamposLimpa() {
    ContaCx->clear();
    Descricao->clear();
    ContaRedu->clear();
    MostraCContabil->SetChave("");
    DC->SetItemIndex(1);
    FixoVariavel->SetItemIndex(0);
    FixoVariavel->hide();
    ConfRelGeralSaldo->SetItemIndex(0);
}

void TCadPContas::PHabilitaCampos() {
    for (QWidget* w : std::initializer_list<QWidget*>{ContaCx, Descricao, DC, FixoVariavel, ConfRelGeralSaldo,
                                                      ContaRedu, MostraCContabil})
        w->setEnabled(true);
}

void TCadPContas::PDesabilitaCampos() {
    for (QWidget* w : std::initializer_list<QWidget*>{ContaCx, Descricao, DC, FixoVariavel, ConfRelGeralSaldo,
                                                      ContaRedu, MostraCContabil})
        w->setEnabled(false);
}

// What depends on a setting or on the record is not simply shown: the accounting fields follow
// IntegraContabil, and Fixo/Variável appears only when the nature is debit.
void TCadPContas::PMostraCampos() {
    // findChildren also goes into nested widgets, so the parent test keeps the labels inside the
    // radio groups and other children out of it.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->parentWidget() == this && l != lblContaRedu) l->show();
    ContaCx->show();
    Descricao->show();
    DC->show();
    ConfRelGeralSaldo->setVisible(temRelGeral_);
    FixoVariavel->setVisible(DC->ItemIndex() == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{lblContaRedu, ContaRedu, MostraCContabil, BtCContLancAvulso})
        w->setVisible(IntegraContabil);
}

void TCadPContas::POcultaCampos() {
    for (QLabel* l : findChildren<QLabel*>())
        if (l->parentWidget() == this) l->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{ContaCx, Descricao, DC, FixoVariavel, ConfRelGeralSaldo,
                                                      ContaRedu, MostraCContabil, BtCContLancAvulso})
        w->hide();
}

// BtAnterior and BtProximo are not shown again here, though POcultaBotoes hides them: they belong
// to a record on show, and Voltacons or the consultation brings them back.
void TCadPContas::PMostraBotoes() {
    MostraOperacoes(true);
    for (QPushButton* b : {BtOk, BtCancelar, btnVideoTrei}) b->show();
}

void TCadPContas::POcultaBotoes() {
    MostraOperacoes(false);
    for (QPushButton* b : {BtOk, BtCancelar, BtAnterior, BtProximo, btnVideoTrei}) b->hide();
}

// Copies the current record to the fields, so callers position pcontas_ first. On an empty table
// the fields keep what they have.
void TCadPContas::PMostraDados() {
    if (pcontas_->IsEmpty()) return;
    ContaCx->setText(ToQString(plat::Trim(pcontas_->FieldByName("CONTACX").AsString())));
    Descricao->setText(ToQString(pcontas_->FieldByName("DESCRICAO").AsString()));
    if (IntegraContabil) {
        const std::string redu = pcontas_->FieldByName("CONTAREDU").IsNull() ? std::string()
                                                                              : pcontas_->FieldByName("CONTAREDU").AsString();
        ContaRedu->setText(ToQString(redu));
        MostraCContabil->SetChave(redu);
        // In consultation (C) and search (P) the reduced account is only shown; other modes open
        // it for typing. Voltacons therefore locks the fields after calling this.
        const bool edita = modo_ != "C" && modo_ != "P";
        ContaRedu->setEnabled(edita);
        MostraCContabil->setEnabled(edita);
    }
    // Values outside the expected ones fall on a default: not "D" shows credit, not "V" shows
    // Fixo, and not "N" shows Sim.
    DC->SetItemIndex(pcontas_->FieldByName("DC").AsString() == "D" ? 0 : 1);
    FixoVariavel->SetItemIndex(pcontas_->FieldByName("FIXOVARIAVEL").AsString() == "V" ? 1 : 0);
    FixoVariavel->setVisible(DC->ItemIndex() == 0);
    if (temRelGeral_)
        ConfRelGeralSaldo->SetItemIndex(pcontas_->FieldByName("CONFRELGERALSALDO").AsString() == "N" ? 1 : 0);
}

// Brings the screen to rest: no mode, no record on show, fields empty and locked. The operations
// then open by access level: "3" may do all, "2" all but exclude, "1" only consult and search.
// Changes also need FPermiteAlterar, which depends on the calling system.
void TCadPContas::PHabilitaOpcao() {
    EdicaoRecomeca();
    consulta_ = false;
    SetPainel(0, "");
    modo_.clear();
    PDesabilitaCampos();
    PCamposLimpa();
    for (QPushButton* b : {BtOk, BtCancelar, BtAnterior, BtProximo}) b->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    BtCContLancAvulso->setEnabled(false);
    // The dialog's OK is opened again only by inclusion or alteration in PExecutaOpcao.
    if (FDlgCContabLancAvulso) FDlgCContabLancAvulso->btOk->setEnabled(false);
    const std::string n = Nivel();
    const bool permite = FPermiteAlterar();
    if (n == "3" || n == "2") {
        BtInc->setEnabled(permite);
        BtAlt->setEnabled(permite);
        BtExc->setEnabled(n == "3" && permite);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtLista->setEnabled(true);
        BtInc->setFocus();
    } else if (n == "1") {
        // Switches the whole group off first, so that only the two buttons enabled next remain for
        // this level.
        HabilitaOperacoes(false);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtCons->setFocus();
    }
}

// Applies the same level rules as PHabilitaOpcao, but only to the two operations that can start
// from a record on show.
void TCadPContas::PTestaPermissao() {
    const std::string n = Nivel();
    const bool permite = FPermiteAlterar();
    BtAlt->setEnabled((n == "3" || n == "2") && permite);
    BtExc->setEnabled(n == "3" && permite);
}

// Sets the screen up for the mode in modo_, which the caller must have set. Alteration and
// exclusion take one of two ways: with consulta_ true they act on the record on show, otherwise
// they first ask for a code and ContaCxExit2 carries on.
void TCadPContas::PExecutaOpcao() {
    EdicaoRecomeca();
    BtCancelar->setEnabled(true);
    if (IntegraContabil) BtCContLancAvulso->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista}) b->setEnabled(false);
    // PHabilitaOpcao left the fields disabled, and a disabled field does not take the focus that
    // the modes below give it.
    ContaCx->setEnabled(true);
    auto* dlgOk = FDlgCContabLancAvulso ? FDlgCContabLancAvulso->btOk : nullptr;
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        BtOk->setEnabled(true);
        PHabilitaCampos();
        PCamposLimpa();
        ContaCx->setFocus();
        if (dlgOk) dlgOk->setEnabled(true);
    } else if (modo_ == "A") {
        if (dlgOk) dlgOk->setEnabled(true);
        SetPainel(0, "Alteração");
        DC->setEnabled(false);
        BtOk->setEnabled(true);
        if (consulta_) {
            // This enables all the fields, so the code and the nature have to be locked again
            // after it: neither may change in an alteration.
            PHabilitaCampos();
            ContaCx->setEnabled(false);
            DC->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            Descricao->setFocus();
        } else {
            // Only the code is open for typing at first; ContaCxExit2 opens the other fields once
            // the account is found.
            PCamposLimpa();
            PDesabilitaCampos();
            ContaCx->setEnabled(true);
            ContaCx->setFocus();
            FixoVariavel->setEnabled(true);
        }
        ConfRelGeralSaldo->setEnabled(temRelGeral_);
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        if (consulta_) {
            PExclui();
        } else {
            BtOk->setEnabled(true);
            PCamposLimpa();
            PDesabilitaCampos();
            ContaCx->setEnabled(true);
            ContaCx->setFocus();
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        // OK here only runs the check of the code, which shows the record; BtOkClick saves nothing
        // in this mode.
        BtOk->setEnabled(true);
        PCamposLimpa();
        ContaCx->setFocus();
    }
}

void TCadPContas::BtIncClick() {
    // Unlike the other operations this one does not ask for existing accounts, since the first
    // account has to go into an empty table.
    modo_ = "I";
    PExecutaOpcao();
}

void TCadPContas::BtAltClick() {
    if (!ExistemContas()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TCadPContas::BtExcClick() {
    if (!ExistemContas()) return;
    modo_ = "E";
    PExecutaOpcao();
}

void TCadPContas::BtConsClick() {
    if (!ExistemContas()) return;
    modo_ = "C";
    PExecutaOpcao();
}

// The focus goes back last, after the message is closed and the fields are perhaps cleared, so the
// operator can correct the field at once.
void TCadPContas::Falha(QWidget* campo, const std::string& mensagem, bool limpaCampos) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    if (limpaCampos) PCamposLimpa();
    campo->setFocus();
}

// tipo_ holds good only for the code checked last: ContaCxExit2 sets "S" for two digits and "A"
// for longer codes.
void TCadPContas::ContaCxEnter() { tipo_.clear(); }

// Checks the typed code, finds its row and starts what the mode needs next. True lets the caller
// go on; false stops it, not only on a refusal but also when an alteration has just opened its
// fields. doOk comes as true from BtOkClick, so that the nature chosen by the operator is not
// replaced by the superior's.
bool TCadPContas::ContaCxExit2(bool doOk) {
    // A locked code belongs to a record already loaded, so there is nothing to check again.
    if (!ContaCx->isEnabled()) return true;
    const std::string codigo = Digitos();
    ContaCx->setText(ToQString(codigo));
    if (codigo.empty()) {
        Falha(ContaCx, "Conta não pode ficar em branco.", false);
        return false;
    }
    if (const std::string recusa = contascaixa::RecusaTamanho(codigo); !recusa.empty()) {
        Falha(ContaCx, recusa, true);
        return false;
    }
    std::string superior;
    // Two digits is the top level, with no account above it and so no nature to follow.
    if (codigo.size() == 2) {
        tipo_ = "S";
        natSuperior_.clear();
    } else {
        tipo_ = "A";
        superior = contascaixa::ChaveSuperior(codigo);
    }
    if (modo_ != "I") natSuperior_.clear();
    // A new account below the top level needs its superior registered first. The search also makes
    // the superior the current record, from which the nature is suggested next.
    if (modo_ == "I" && !superior.empty()) {
        if (!Localiza(superior)) {
            Falha(ContaCx, "Conta de nível superior não cadastrada.", false);
            ContaCx->clear();
            return false;
        }
        if (!doOk) {
            natSuperior_ = pcontas_->FieldByName("DC").AsString();
            DC->SetItemIndex(natSuperior_ == "D" ? 0 : 1);
        }
    }
    if (Localiza(codigo)) {
        if (modo_ == "I") {
            Falha(ContaCx, "Conta já cadastrada.", false);
            ContaCx->clear();
            return false;
        }
        PMostraDados();
        // The exclusion happens here, with its own confirmation, whether the code was left with
        // Enter or OK was pressed.
        if (modo_ == "E") {
            PExclui();
        } else if (modo_ == "A" && !Descricao->isEnabled()) {
            ContaCx->setEnabled(false);
            PHabilitaCampos();
            ContaCx->setEnabled(false);
            DC->setEnabled(false);
            Descricao->setFocus();
            // The nature is taken from the two-digit account, 01 for 0102003, and the second
            // search returns to the account being altered.
            if (tipo_ == "A" && Localiza(codigo.substr(0, 2))) {
                natSuperior_ = pcontas_->FieldByName("DC").AsString() == "D" ? "D" : "C";
                Localiza(codigo);
            }
            // The fields were only now filled and opened. Returning true would let BtOkClick save
            // the record before the operator changed anything.
            return false;
        } else if (modo_ == "C") {
            PDesabilitaCampos();
            BtOk->setEnabled(false);
            BtAnterior->setEnabled(true);
            BtProximo->setEnabled(true);
            BtAnterior->show();
            BtProximo->show();
            PTestaPermissao();
            BtProximo->setFocus();
            // From here BtAltClick and BtExcClick work on this record without asking for the code.
            consulta_ = true;
        }
    } else if (modo_ != "I") {
        Falha(ContaCx, "Código não cadastrado.", false);
        ContaCx->clear();
        return false;
    }
    if (tipo_ == "A") {
        // The search for the two-digit account moves the current record, so its number is kept and
        // restored. Number 0 means there was no record to return to. If the two-digit account is
        // missing, natSuperior_ keeps its earlier value.
        const int atual = pcontas_->RecNo();
        if (Localiza(codigo.substr(0, 2))) natSuperior_ = pcontas_->FieldByName("DC").AsString() == "D" ? "D" : "C";
        if (atual > 0) pcontas_->SetRecNo(atual);
    }
    if (codigo.size() == 2 && modo_ == "I") DC->setEnabled(true);
    return true;
}

// A locked description passes, since it cannot have been changed. One made only of spaces counts
// as blank.
bool TCadPContas::DescricaoExit2() {
    if (Descricao->isEnabled() && plat::Trim(FromQString(Descricao->text())).empty()) {
        Falha(Descricao, "Descrição não pode ficar em branco.", false);
        DC->setEnabled(true);
        return false;
    }
    return true;
}

// Refuses nothing: it only refreshes natSuperior_ for the code on the screen, and BtOkClick makes
// the comparison. Without a registered superior natSuperior_ becomes empty. The current record is
// restored after the search.
bool TCadPContas::DCExit2() {
    if (!DC->isEnabled()) return true;
    const std::string chave = contascaixa::ChaveNaturezaSuperior(Digitos());
    if (chave.empty()) return true;
    const int atual = pcontas_->RecNo();
    natSuperior_ = Localiza(chave) ? pcontas_->FieldByName("DC").AsString() : std::string();
    if (atual > 0) pcontas_->SetRecNo(atual);
    return true;
}

// The reduced account is optional: blank passes, as does a field that is locked, hidden or not in
// use without the accounting integration.
bool TCadPContas::ContaReduExit2() {
    if (!IntegraContabil || !ContaRedu->isEnabled() || !ContaRedu->isVisible()) return true;
    const std::string texto = plat::Trim(FromQString(ContaRedu->text()));
    if (texto.empty()) return true;
    bool inteiro = true;
    for (char c : texto) inteiro = inteiro && c >= '0' && c <= '9';
    // Nine digits reach at most 999999999, which fits an int, so std::stoi below cannot overflow.
    if (!inteiro || texto.size() > 9) {
        Falha(ContaRedu, "Conta contábil inválida.", false);
        ContaRedu->clear();
        return false;
    }
    // Going through a number drops leading zeros, so "0012" is looked up as "12". An empty text in
    // the lookup is then taken as an account that is not in its list.
    MostraCContabil->SetChave(std::to_string(std::stoi(texto)));
    if (MostraCContabil->Texto().empty()) {
        Falha(ContaRedu, "Conta contábil não cadastrada.", false);
        ContaRedu->clear();
        return false;
    }
    return true;
}

// Choosing debit shows Fixo/Variável and starts it at Variável; choosing credit hides it.
void TCadPContas::DCClick() {
    const bool debito = DC->ItemIndex() == 0;
    FixoVariavel->setVisible(debito);
    if (debito) FixoVariavel->SetItemIndex(1);
}

void TCadPContas::BtOkClick() {
    // The checks run in this order and stop at the first that fails. The one of the code must come
    // first, because it also finds the record, runs the consultation or the exclusion, and sets
    // the nature to compare with.
    if (!ContaCxExit2(true) || !DescricaoExit2() || !DCExit2() || !ContaReduExit2()) return;
    if (modo_ != "I" && modo_ != "A") return;
    const std::string codigo = Digitos();
    // A nature that does not agree with the superior account's ends the whole operation, not just
    // the field: after the message the screen goes back to rest.
    if (const std::string recusa = contascaixa::RecusaNatureza(natSuperior_, Natureza()); !recusa.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, recusa);
        BtCancelarClick();
        return;
    }
    // This one set of columns gives the SQL text, the values of its parameters and the integration
    // record, so a new column has to be added only here.
    TLinhaTabela linha;
    linha.Define("CONTACX", plat::Variant(codigo));
    linha.Define("DESCRICAO", plat::Variant(plat::UpperCase(FromQString(Descricao->text()))));
    linha.Define("DC", plat::Variant(Natureza()));
    linha.Define("FIXOVARIAVEL", plat::Variant(std::string(FixoVariavel->ItemIndex() == 0 ? "F" : "V")));
    if (temRelGeral_)
        linha.Define("CONFRELGERALSALDO", plat::Variant(std::string(ConfRelGeralSaldo->ItemIndex() == 1 ? "N" : "S")));
    const std::string redu = plat::Trim(FromQString(ContaRedu->text()));
    // A blank reduced account is written as null, not as zero.
    if (IntegraContabil) linha.Define("CONTAREDU", redu.empty() ? plat::Variant() : plat::Variant(std::stoi(redu)));
    const std::string sql = modo_ == "I" ? registros::SqlInsercao("PContas", linha)
                                         : registros::SqlAlteracao("PContas", linha, "CONTACX");
    plat::db::Query q(con_);
    q.SetSQL(sql);
    for (const auto& [c, v] : linha.Colunas()) q.ParamByName(c).Value(v);
    const int linhas = q.ExecSQL();
    // The account may have been removed from the table since the rows were loaded, so the number
    // of rows the update reached is checked together with the key.
    if (modo_ != "I") plat::db::ExigeRegistro(linhas, false, "PCONTAS", "CONTACX = " + codigo);
    if (UsaMvInteg) registros::GeraMvIntegTable("PContas", codigo, modo_, linha, con_);
    // Abre goes back to the account that was current before, which in an inclusion is not the new
    // one, hence the search by the saved code.
    Abre();
    Localiza(codigo);
    // Inclusion goes on with empty fields for the next account. An alteration returns to the
    // record on show, or asks for another code if it began by typing one.
    if (modo_ == "I") {
        PExecutaOpcao();
    } else if (consulta_) {
        Voltacons();
    } else {
        PExecutaOpcao();
    }
    // Both PExecutaOpcao and Voltacons enable this button, so it can be switched off only after
    // them.
    if (IntegraContabil) BtCContLancAvulso->setEnabled(false);
}

// Excludes the account whose code is in the field, after the refusals and the confirmation, and
// returns true only when the row was deleted. Whatever the result, depois sets the screen for the
// next step.
bool TCadPContas::PExclui() {
    const std::string codigo = Digitos();
    bool excluiu = false;
    // With a record on show and rows left, the current record is shown; after an exclusion that is
    // the first row, as Abre no longer finds the deleted one. Otherwise the mode starts again and
    // asks for a code.
    auto depois = [this] {
        if (consulta_ && !pcontas_->IsEmpty()) Voltacons();
        else PExecutaOpcao();
    };
    if (!Localiza(codigo)) {
        depois();
        return false;
    }
    // Kept as stored, spaces included, because the Delete compares with the column itself.
    const std::string guardado = pcontas_->FieldByName("CONTACX").AsString();
    if (contascaixa::FContaCaixaMovimentada(con_, plat::Trim(guardado))) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Já existem movimentos utilizando esta conta caixa.\rA exclusão não será permitida.");
        depois();
        return false;
    }
    if (contascaixa::FContaCaixaEmFornecedor(con_, codigo)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Existe um ou mais fornecedores associado(s) a esta conta caixa.\r"
                                                  "A exclusão não será permitida.");
        depois();
        return false;
    }
    if (codigo.size() == 2 || codigo.size() == 4) {
        const int indice = pcontas_->FieldIndex("CONTACX");
        // The rows are in code order, so the accounts below this one come after it. RecNo counts
        // from 1, which makes it the index from 0 of the next row: for record 1 the loop starts at
        // index 1. With 01 being excluded, a later 0102 begins with it and stops the exclusion.
        for (int i = pcontas_->RecNo(); i < pcontas_->RecordCount(); ++i) {
            if (plat::Trim(pcontas_->TextAt(i, indice)).rfind(codigo, 0) == 0) {
                plat::ShowMessage(plat::MsgKind::Warning,
                                  "Esta conta não pode ser apagada pois existem outras contas vinculadas a ela.");
                depois();
                return false;
            }
        }
    }
    if (plat::ConfirmDefaultNo("Confirma exclusão?")) {
        // All the columns are copied while the row is still current, so that the integration
        // record can carry the account as it was.
        TLinhaTabela linha;
        for (int i = 0; i < pcontas_->FieldCount(); ++i)
            linha.Define(pcontas_->FieldDefs(i).name, pcontas_->Fields(i).AsVariant());
        const int id = DbMirvano().IdTransacao();
        // A transaction already open belongs to whoever started it: only one started here is
        // committed or rolled back here. The integration record, the row and its marks are written
        // inside it together.
        const bool iniciou = !con_.InTransaction(id);
        try {
            if (iniciou) con_.StartTransaction(id);
            if (UsaMvInteg) registros::GeraMvIntegTable("PContas", codigo, "E", linha, con_);
            plat::db::Query q(con_);
            q.SetSQL("Delete From PContas Where ContaCx = :PContaCx");
            q.ParamByName("PContaCx").AsString(guardado);
            plat::db::ExigeRegistro(q.ExecSQL(), true, "PCONTAS", "CONTACX = " + codigo);
            // Its marks for manual postings go with it, typed or on show.
            contascaixa::ApagaMarcas(con_, codigo);
            if (iniciou) con_.Commit(id);
            excluiu = true;
        } catch (const std::exception& e) {
            if (iniciou) con_.Rollback(id);
            // The error ends here as a message; excluiu stays false, so the rows are not reloaded
            // and the caller is told that nothing was excluded.
            plat::ShowMessage(plat::MsgKind::Warning, e.what());
        }
        if (excluiu) {
            Abre();
            PCamposLimpa();
            // With consulta_ still true and no rows left, depois would call PExecutaOpcao, which
            // in mode E calls PExclui again, without end.
            if (pcontas_->IsEmpty()) consulta_ = false;
        }
    }
    depois();
    return excluiu;
}

// Swaps the fields for the grid. consulta_ is set already here, before an account is picked, and
// TeclaEsc uses it to leave the search instead of closing the window.
void TCadPContas::BtPesqClick() {
    if (!ExistemContas()) return;
    SetPainel(0, "Pesquisa");
    POcultaBotoes();
    BtVoltar->show();
    POcultaCampos();
    // The current record and the selected row both start at the first account, so Enter at once
    // shows the row that is marked.
    pcontas_->First();
    consulta_ = true;
    pesquisa_.clear();
    GridContaCx->show();
    BtVoltar->setEnabled(true);
    modo_ = "P";
    GridContaCx->setFocus();
    GridContaCx->selectRow(0);
}

// Adds the key to the text typed so far and goes to the first code not below it, which relies on
// the rows being in code order. With 01, 0101 and 0103 loaded, typing 0102 stops at 0103. Past the
// last code it goes to the first row.
void TCadPContas::GridContaCxKeyPress(char c) {
    if (c == '\r') return;
    pesquisa_ += c;
    const int indice = pcontas_->FieldIndex("CONTACX");
    for (int i = 0; i < pcontas_->RecordCount(); ++i) {
        if (plat::Trim(pcontas_->TextAt(i, indice)) >= pesquisa_) {
            pcontas_->SetRecNo(i + 1);
            return;
        }
    }
    pcontas_->First();
}

void TCadPContas::GridContaCxDblClick() { Voltacons(); }

// Shows the current record locked, with navigation, after a choice in the grid, a saved alteration
// or an exclusion. It leaves modo_ at "P" and consulta_ true, so alteration and exclusion can
// start from this record where the level allows.
void TCadPContas::Voltacons() {
    pesquisa_.clear();
    SetPainel(0, "Consulta");
    PMostraCampos();
    PMostraDados();
    PMostraBotoes();
    // Has to follow PMostraDados, which opens the reduced account while modo_ is still "A" or "E"
    // from the operation before.
    PDesabilitaCampos();
    GridContaCx->hide();
    BtVoltar->hide();
    PTestaPermissao();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    BtProximo->setFocus();
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    modo_ = "P";
    consulta_ = true;
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
    BtCContLancAvulso->setEnabled(true);
}

void TCadPContas::BtVoltarClick() {
    GridContaCx->hide();
    BtVoltar->hide();
    pesquisa_.clear();
    PMostraCampos();
    PMostraBotoes();
    PHabilitaOpcao();
}

// Marks for manual postings may have been made for an account that will now not be included. They
// are deleted only in an inclusion, and only if the dialog was changed for this same code.
void TCadPContas::BtCancelarClick() {
    if (modo_ == "I" && FDlgCContabLancAvulso && FDlgCContabLancAvulso->Modificado() &&
        FDlgCContabLancAvulso->ContaCaixa() == Digitos() && !Digitos().empty())
        contascaixa::ApagaMarcas(con_, Digitos());
    PHabilitaOpcao();
}

void TCadPContas::BtProximoClick() {
    if (!ExistemContas()) return;
    Navega(*pcontas_, true);
    PMostraDados();
}

void TCadPContas::BtAnteriorClick() {
    if (!ExistemContas()) return;
    Navega(*pcontas_, false);
    PMostraDados();
}

void TCadPContas::BtCContLancAvulsoClick() {
    const std::string codigo = Digitos();
    if (!FDlgCContabLancAvulso) FDlgCContabLancAvulso = new TFDlgCContabLancAvulso(nullptr);
    FDlgCContabLancAvulso->SetConexao(&con_);
    bool valida = !codigo.empty();
    // In an inclusion the account is not in the table yet, so a code that is not blank is enough.
    // In the other modes it is looked for in the database, not in the loaded rows, and the loop
    // ends at the first match.
    if (valida && modo_ != "I") {
        valida = false;
        plat::db::Query q(con_);
        q.SetSQL("Select PContas.ContaCx From PContas");
        for (q.Open(); !q.Eof() && !valida; q.Next()) valida = plat::Trim(q.Fields(0).AsString()) == codigo;
    }
    if (!valida) {
        plat::ShowMessage(plat::MsgKind::Information, "Informe uma Conta Caixa válida!");
        return;
    }
    FDlgCContabLancAvulso->PCarregaContas(CodEmpresaLogada, codigo);
    TFDlgCContabLancAvulso::Mostra()(*FDlgCContabLancAvulso);
}

// Prints from the current record of pcontas_ on each call. Seven digits is the lowest level;
// shorter codes, which group others, get an empty line call first and the other control, so that
// they stand out.
void TCadPContas::PGeraImpressao(TPrintFast& impressora) {
    const std::string negritoLiga = TPrintFast::Controle(6), negritoDesliga = TPrintFast::Controle(7);
    ImprimeLinhas(impressora, *pcontas_, [&] {
        const std::string conta = plat::Trim(pcontas_->FieldByName("CONTACX").AsString());
        if (conta.size() == 7) {
            impressora.imprime(negritoDesliga, contascaixa::CodigoListagem(conta), 0, false);
        } else {
            impressora.imprime("", "", 0, true);
            impressora.imprime(negritoLiga, contascaixa::CodigoListagem(conta), 0, false);
        }
        impressora.imprime("", pcontas_->FieldByName("DESCRICAO").AsString(), 28, false);
        impressora.imprime("", pcontas_->FieldByName("DC").AsString(), 70, true);
    });
}

void TCadPContas::BtListaClick() {
    // The heading positions 000 and 028 are the columns where PGeraImpressao writes the code and
    // the description, so they change together.
    ImprimeListagem({.titulo = "Relatorio Conta Caixa",
                     .colunas = "Conta do Caixa,000;Descricao,028;D/C,69",
                     .largura = 77,
                     .nomeForm = "CadPCont"},
                    [this](TPrintFast& impressora) { PGeraImpressao(impressora); });
}

void TCadPContas::btnVideoTreiClick() { AbreVideo("PCONTAS"); }

// Enter leaves a field only through its check, whose result goes to Segue. The nature is a group,
// so the key arrives from one of the buttons inside it and is recognised by ancestry; its check
// never refuses, so the focus moves on.
bool TCadPContas::TeclaEnter(QObject* obj) {
    if (obj == ContaCx) return Segue(ContaCx, ContaCxExit2());
    if (obj == Descricao) return Segue(Descricao, DescricaoExit2());
    if (obj == ContaRedu) return Segue(ContaRedu, ContaReduExit2());
    if (DC->isAncestorOf(qobject_cast<QWidget*>(obj))) {
        DCExit2();
        focusNextChild();
        return true;
    }
    return TFRegistro::TeclaEnter(obj);
}

bool TCadPContas::SobeLivre(QObject* obj) { return obj == MostraCContabil; }

// Answers true for a printable key that is neither a digit nor a dot, so letters do not go on to
// the code. Keys without printable text, such as Backspace and the arrows, pass.
bool TCadPContas::TeclaPropria(QObject* obj, QKeyEvent* k) {
    if (obj == ContaCx && k->type() == QEvent::KeyPress) {
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && t.at(0) != '.') return true;
    }
    return false;
}

// Enter opens the marked account and printable keys feed the search. Esc and the vertical arrows
// clear the text typed so far, so the next digit starts a new search, and return false so that
// their usual handling goes on.
bool TCadPContas::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridContaCx) return false;
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: Voltacons(); return true;
        case Qt::Key_Escape: pesquisa_.clear(); return false;
        case Qt::Key_Up:
        case Qt::Key_Down: pesquisa_.clear(); return false;
        default: break;
    }
    const QString t = k->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
        GridContaCxKeyPress(static_cast<char>(t.at(0).toLatin1()));
        return true;
    }
    return false;
}

void TCadPContas::TeclaEsc() {
    // Worked out before anything else, since the calls below change all three conditions. The
    // window closes only when it was at rest; during an operation, a search or a consultation Esc
    // just returns to rest, and a second one closes.
    const bool fecha = !consulta_ && !GridContaCx->isVisible() && BtCons->isEnabled();
    if (consulta_ || GridContaCx->isVisible()) BtVoltarClick();
    consulta_ = false;
    PDesabilitaCampos();
    PCamposLimpa();
    PHabilitaOpcao();
    if (fecha) FechaJanela();
}

// Acts on the focus and still hands each event to the base class, which does the rest of the key
// handling.
bool TCadPContas::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (obj == ContaCx) ContaCxEnter();
        // Entering an empty lookup drops it down.
        if (obj == MostraCContabil && MostraCContabil->Chave().empty() && MostraCContabil->count() > 0) {
            MostraCContabil->view()->setMinimumWidth(267);
            MostraCContabil->AbreDescendo();
        }
    }
    return TFRegistro::eventFilter(obj, event);
}
