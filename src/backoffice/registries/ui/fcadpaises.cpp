/*
 * Keeps the country table (PAISES) from one window: the whole table sits in paises_, and a write
 * goes out as its own SQL statement. An operation button stores a letter in modo_ (I, A, E, C; P
 * while searching or browsing) and PExecutaOpcao prepares the fields. The code check FValidaCodigo
 * then finds the record and, by mode, unlocks it, asks to delete it or shows it. consulta_ means a
 * record is already on screen, so altering and deleting skip the code. Fields, grid, navigation
 * and printing share the cursor of paises_, and a successful write reloads it.
 */
#include "backoffice/registries/ui/fcadpaises.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The single instance that AbreJanelaUnica tests: null makes it create a window, anything else is
// brought to the front. The constructor sets it; Esquece and the destructor clear it.
TFCadPaises* FCadPaises = nullptr;

// Builds the fields and the grid, loads the table and ends in the idle state. paises_ starts as an
// empty row set, not null, because the first PAtualizaConsulta asks it for its current row before
// replacing it.
TFCadPaises::TFCadPaises(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("FCadPaises", "Cadastro de Países", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      paises_(std::make_unique<plat::RowSet>()) {
    FCadPaises = this;
    auto* g = new QGridLayout();
    CodPais = new QLineEdit(this);
    CodPais->setObjectName("CodPais");
    CodPais->setMaxLength(4);
    // Typing is filtered key by key (TeclaPropria); a pasted text must hold only digits too.
    CodPais->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), CodPais));
    CodPais->setToolTip(ToQString("Ver tabela do banco central, no link https://www.bcb.gov.br/"));
    Descricao = new QLineEdit(this);
    Descricao->setObjectName("Descricao");
    Descricao->setMaxLength(40);
    // textEdited comes only from the user's edits, so the setText below does not call this again.
    // setText sends the cursor to the end, hence the position saved and restored: a letter typed
    // in the middle of a name leaves the cursor where it was.
    connect(Descricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int p = Descricao->cursorPosition();
        Descricao->setText(t.toUpper());
        Descricao->setCursorPosition(p);
    });
    auto* l1 = new QLabel(ToQString("Código do Banco Central"), this);
    l1->setObjectName("lblCodPais");
    auto* l2 = new QLabel(ToQString("Descrição"), this);
    l2->setObjectName("lblDescricao");
    g->addWidget(l1, 0, 0);
    g->addWidget(CodPais, 0, 1);
    g->addWidget(l2, 1, 0);
    g->addWidget(Descricao, 1, 1);
    corpo_->addLayout(g);
    GridPesquisa = new QTableView(this);
    GridPesquisa->setObjectName("GridPesquisa");
    GridPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo_->addWidget(GridPesquisa, 1);
    resize(520, 300);

    LigaBotoes(this);
    connect(GridPesquisa, &QTableView::doubleClicked, this, [this] { PVoltaConsulta(); });

    // FormCreate.
    PAtualizaConsulta();
    modo_.clear();
    PCamposEnabled(false);
    GridPesquisa->hide();
    PHabilitaOpcao();
    ObservaFilhos();
}

// The comparison keeps an old window from wiping the reference of a newer one.
TFCadPaises::~TFCadPaises() {
    if (FCadPaises == this) FCadPaises = nullptr;
}

// Clears the reference while the object still exists, so the next AbreJanelaUnica creates a new
// window instead of raising this one. The destructor's own test then leaves that new reference
// alone.
void TFCadPaises::Esquece() {
    if (FCadPaises == this) FCadPaises = nullptr;
}

void TFCadPaises::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    FormActivate();
}

// Refreshes the buttons only when idle. It also runs when the main window activates this child, so
// an operation in progress must stay untouched here.
void TFCadPaises::FormActivate() {
    if (modo_.empty()) PHabilitaOpcao();
}

std::string TFCadPaises::Nivel() { return NivelAcessoForm(static_cast<QWidget*>(this)); }

// Reads the table again and rebuilds the grid over the new rows, then goes back to the country
// that was current. The query is opened and loaded before anything old is dropped, so a database
// failure leaves the former rows and grid in place.
void TFCadPaises::PAtualizaConsulta() {
    const std::string atual = paises_->IsEmpty() ? std::string() : paises_->FieldByName("CODPAIS").AsString();
    auto novo = std::make_unique<plat::RowSet>();
    plat::db::Query q(con_);
    q.SetSQL("Select * From Paises\nOrder By CodPais");
    q.Open();
    novo->LoadFromQuery(q);
    // The helper refers to the model and the model to the row set, so they go in that order before
    // paises_ is replaced; otherwise the model would point at rows already freed.
    grade_.reset();
    modelo_.reset();
    paises_ = std::move(novo);
    std::vector<plat::qt::GridColumn> cols(2);
    cols[0].field = "CODPAIS";
    cols[0].caption = "Código";
    cols[1].field = "NOMEPAIS";
    cols[1].caption = "País";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*paises_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridPesquisa, *modelo_);
    paises_->First();
    if (!atual.empty()) paises_->Locate("CODPAIS", plat::Variant(atual));
}

void TFCadPaises::PCamposLimpa() {
    CodPais->clear();
    Descricao->clear();
}

void TFCadPaises::PCamposEnabled(bool habilita) {
    CodPais->setEnabled(habilita);
    Descricao->setEnabled(habilita);
}

// Only labels placed directly on the window are switched. findChildren also returns labels nested
// in other widgets, and those keep their state.
void TFCadPaises::PCamposVisiveis(bool visiveis) {
    for (QWidget* w : findChildren<QLabel*>())
        if (w->parentWidget() == this) w->setVisible(visiveis);
    CodPais->setVisible(visiveis);
    Descricao->setVisible(visiveis);
}

void TFCadPaises::POpVisiveis(bool visiveis) {
    MostraOperacoes(visiveis);
    btnVideoTrei->setVisible(visiveis);
}

// Copies the current row into the fields. With an empty table it returns at once and the fields
// keep what they had.
void TFCadPaises::PMostraDados() {
    if (paises_->IsEmpty()) return;
    CodPais->setText(ToQString(plat::Trim(paises_->FieldByName("CODPAIS").AsString())));
    Descricao->setText(ToQString(paises_->FieldByName("NOMEPAIS").AsString()));
}

// The idle state: no operation, navigation hidden, and operation buttons as the user's level
// allows. It clears modo_ but not consulta_, so a caller that leaves a consult resets consulta_
// itself.
void TFCadPaises::PHabilitaOpcao() {
    EdicaoRecomeca();
    modo_.clear();
    for (QPushButton* b : {BtOk, BtCancelar, BtProximo, BtAnterior}) b->setEnabled(false);
    BtProximo->hide();
    BtAnterior->hide();
    MostraOperacoes(true);
    BtVoltar->hide();
    BotoesPorNivel(Nivel());
}

// Decides what can be done with the record on screen: level "3" alters and deletes, "2" only
// alters, another level neither. Both buttons are set explicitly, whatever state they had.
void TFCadPaises::PTestaPermissao() {
    const std::string n = Nivel();
    BtAlt->setEnabled(n == "3" || n == "2");
    BtExc->setEnabled(n == "3");
}

bool TFCadPaises::FExistePais() {
    if (!paises_->IsEmpty()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Não existe país cadastrado!");
    return false;
}

// Prepares the screen for the operation in modo_. It runs from the operation buttons and again
// after a successful write outside a consult, which is how the user goes straight on to the next
// country.
void TFCadPaises::PExecutaOpcao() {
    EdicaoRecomeca();
    BtCancelar->setEnabled(true);
    HabilitaOperacoes(false);
    CodPais->setEnabled(true);
    if (modo_ == "I") {
        Descricao->setEnabled(true);
        BtOk->setEnabled(true);
        SetPainel(0, "Inclusão");
        PCamposLimpa();
        CodPais->setFocus();
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        BtOk->setEnabled(true);
        // The record on screen is the one to alter: the key is locked, and navigation is switched
        // off so the cursor cannot leave the row being edited.
        if (consulta_) {
            CodPais->setEnabled(false);
            Descricao->setEnabled(true);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            Descricao->setFocus();
        } else {
            PCamposLimpa();
            CodPais->setFocus();
            // The disabled description marks the first step of an alteration. FValidaCodigo tests
            // exactly this to tell "code just typed" from "record open for editing".
            Descricao->setEnabled(false);
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        // With a record on screen the question comes at once; otherwise the code is asked first
        // and FValidaCodigo starts the deletion.
        if (consulta_) {
            PExcluiPais();
        } else {
            PCamposLimpa();
            BtOk->setEnabled(true);
            CodPais->setFocus();
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        CodPais->setFocus();
    }
}

// Unlike altering, deleting and consulting, including does not call FExistePais, since the first
// country has to be added to an empty table.
void TFCadPaises::BtIncClick() {
    modo_ = "I";
    PCamposLimpa();
    PExecutaOpcao();
}

void TFCadPaises::BtAltClick() {
    if (!FExistePais()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TFCadPaises::BtExcClick() {
    if (!FExistePais()) return;
    modo_ = "E";
    PExecutaOpcao();
}

void TFCadPaises::BtConsClick() {
    if (!FExistePais()) return;
    modo_ = "C";
    PExecutaOpcao();
}

void TFCadPaises::Falha(QLineEdit* campo, const std::string& mensagem, bool limpa) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    if (limpa) campo->clear();
    campo->setFocus();
}

// Checks the typed code and carries the operation on from it. False means "stay here": after an
// error, but also after the first step of an alteration, where the record has just been opened and
// must not be saved yet.
bool TFCadPaises::FValidaCodigo() {
    // A locked code belongs to a record already chosen, so there is nothing to look up.
    if (!CodPais->isEnabled()) return true;
    std::string codigo = plat::Trim(FromQString(CodPais->text()));
    if (codigo.empty()) {
        Falha(CodPais, "Código não pode ficar em branco!", false);
        return false;
    }
    // Stored codes are compared at four digits: "55" is looked up as "0055". The field is
    // rewritten too, because Escreve takes the code from it.
    codigo = StrZero(codigo, 4);
    CodPais->setText(ToQString(codigo));
    // The search runs over the rows loaded by the last PAtualizaConsulta, not over the database.
    paises_->First();
    const bool achou = paises_->Locate("CODPAIS", plat::Variant(codigo));
    if (!achou) {
        // For an inclusion not finding the code is the good outcome; the other modes need an
        // existing record.
        if (modo_ == "I") return true;
        Falha(CodPais, "Código não cadastrado!", true);
        return false;
    }
    if (modo_ == "I") {
        Falha(CodPais, "Código já cadastrado!", true);
        return false;
    }
    PMostraDados();
    // The deletion asks its question from here. On success the fields are left empty, which is
    // what stops BtOkClick from deleting a second time.
    if (modo_ == "E") {
        BtOk->setEnabled(false);
        PExcluiPais();
        return true;
    }
    // First step of an alteration: the record is shown, the key is locked and the description
    // opened. Returning false ends this OK; the next one finds the code disabled, passes, and
    // writes.
    if (modo_ == "A" && !Descricao->isEnabled()) {
        PCamposEnabled(true);
        CodPais->setEnabled(false);
        BtOk->setEnabled(true);
        Descricao->setFocus();
        return false;
    }
    // From here the record counts as being on screen: navigation appears, and consulta_ lets the
    // alter and delete buttons work on it without asking for a code.
    if (modo_ == "C") {
        BtOk->setEnabled(false);
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        BtAnterior->show();
        BtProximo->show();
        PTestaPermissao();
        PCamposEnabled(false);
        BtProximo->setFocus();
        consulta_ = true;
    }
    return true;
}

// A disabled description passes, since only an inclusion or an opened alteration edits it.
bool TFCadPaises::FValidaDescricao() {
    if (Descricao->isEnabled() && plat::Trim(FromQString(Descricao->text())).empty()) {
        Falha(Descricao, "Descrição não pode ficar em branco!", false);
        return false;
    }
    return true;
}

// Shared by the three writes. It takes the values from the fields and, when the write succeeds,
// clears them and reloads the table; a failure leaves the fields as typed. gravou_ repeats the
// result for BtOkClick, which calls methods that return nothing.
bool TFCadPaises::Escreve(const std::string& sql, bool comNome, const std::string& erro) {
    gravou_ = false;
    const int id = DbMirvano().IdTransacao();
    // When a transaction is already open this write joins it and neither commits nor rolls back;
    // that stays with whoever opened it.
    const bool iniciou = !con_.InTransaction(id);
    try {
        if (iniciou) con_.StartTransaction(id);
        plat::db::Query q(con_);
        q.SetSQL(sql);
        q.ParamByName("PCodPais").AsString(FromQString(CodPais->text()));
        // comNome is false only for the deletion, whose statement has no name parameter. The name
        // is upper-cased again because text set by code does not pass through the field's
        // textEdited handler.
        if (comNome) q.ParamByName("PNomePais").AsString(plat::UpperCase(FromQString(Descricao->text())));
        const int linhas = q.ExecSQL();
        // An alteration or deletion whose country another station deleted wrote nothing.
        if (plat::UpperCase(plat::Trim(sql)).rfind("INSERT", 0) != 0)
            plat::db::ExigeRegistro(linhas, !comNome, "PAISES", "CODPAIS = " + FromQString(CodPais->text()));
        if (iniciou) con_.Commit(id);
    } catch (const std::exception& e) {
        // The transaction this write started ends here; none stays open.
        if (iniciou) con_.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Warning, erro + e.what());
        return false;
    }
    gravou_ = true;
    PCamposLimpa();
    PAtualizaConsulta();
    return true;
}

// The insert names no columns, so the values depend on the table's order, code then name; a change
// to the columns of PAISES must be matched here.
void TFCadPaises::PIncluiPais() {
    Escreve(" Insert Into Paises Values(:PCodPais, :PNomePais) ", true,
            "Ocorreu um erro durante a inclusão dos dados:\r");
}

void TFCadPaises::PAlteraPais() {
    // Copied first, because a successful Escreve clears the field; the code then puts the cursor
    // back on the altered country after the reload.
    const std::string codigo = FromQString(CodPais->text());
    if (Escreve(" Update Paises                    Set NomePais = :PNomePais   Where CodPais  = :PCodPais  ", true,
                "Ocorreu um erro durante a alteração dos dados:\r"))
        paises_->Locate("CODPAIS", plat::Variant(codigo));
}

// Asks, deletes and decides what to show next. Inside a consult it shows the row that is current
// after the attempt, if any is left. A refusal goes to PVoltaConsulta, which shows the same
// country, still current in paises_, and turns the mode into "P".
void TFCadPaises::PExcluiPais() {
    if (plat::ConfirmDefaultNo("Confirma exclusão deste país?", "Confirmação")) {
        Escreve(" Delete From Paises           Where CodPais = :PCodPais ", false,
                "Ocorreu um erro durante a exclusão dos dados:\r");
        if (consulta_ && !paises_->IsEmpty()) PVoltaConsulta();
        return;
    }
    PVoltaConsulta();
    SetPainel(0, "Consulta");
}

// Runs both checks and then the write of the current mode. An alteration by code takes two passes:
// the first opens the record and stops at the false of FValidaCodigo, the second saves.
void TFCadPaises::BtOkClick() {
    if (!FValidaCodigo() || !FValidaDescricao()) return;
    // A failed write keeps the operation and the fields as typed.
    if (modo_ == "I") {
        PIncluiPais();
        if (gravou_) PExecutaOpcao();
    } else if (modo_ == "A") {
        PAlteraPais();
        if (!gravou_) return;
        if (consulta_) {
            PVoltaConsulta();
            SetPainel(0, "Consulta");
        } else {
            PExecutaOpcao();
        }
    } else if (modo_ == "E") {
        // The question of the code check decides; an empty code deletes nothing.
        if (!FromQString(CodPais->text()).empty()) PExcluiPais();
        if (consulta_) PVoltaConsulta();
        else PExecutaOpcao();
    }
}

// Swaps the fields for the grid. The row set goes to its first record and the grid selects row 0,
// so both start on the same country.
void TFCadPaises::BtPesqClick() {
    if (!FExistePais()) return;
    modo_ = "P";
    consulta_ = true;
    SetPainel(0, "Pesquisa");
    paises_->First();
    POpVisiveis(false);
    PCamposVisiveis(false);
    HabilitaOperacoes(false);
    BtVoltar->show();
    GridPesquisa->show();
    GridPesquisa->setFocus();
    GridPesquisa->selectRow(0);
}

// Returns from the grid, an alteration or a refused deletion to the record view, where one can
// only navigate, cancel, alter or delete.
void TFCadPaises::PVoltaConsulta() {
    // Grid rows count from 0 and records from 1, so row 4 is record 5. With the grid hidden its
    // old selection is ignored and the current record stands.
    if (GridPesquisa->isVisible() && GridPesquisa->currentIndex().isValid())
        paises_->SetRecNo(GridPesquisa->currentIndex().row() + 1);
    SetPainel(0, "Consulta");
    PCamposVisiveis(true);
    PCamposEnabled(false);
    PMostraDados();
    POpVisiveis(true);
    PTestaPermissao();
    GridPesquisa->hide();
    BtVoltar->hide();
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    BtProximo->setFocus();
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    // A non-empty mode that is no operation: it keeps FormActivate from returning the screen to
    // idle while a record is shown.
    modo_ = "P";
}

void TFCadPaises::BtVoltarClick() {
    modo_.clear();
    consulta_ = false;
    GridPesquisa->hide();
    BtCancelar->show();
    btnVideoTrei->show();
    PCamposVisiveis(true);
    PHabilitaOpcao();
}

// Abandons the operation or the consult without writing, with fields emptied and locked.
void TFCadPaises::BtCancelarClick() {
    consulta_ = false;
    PCamposEnabled(false);
    PCamposLimpa();
    PHabilitaOpcao();
}

void TFCadPaises::BtProximoClick() {
    if (!FExistePais()) return;
    Navega(*paises_, true);
    PCamposEnabled(false);
    PMostraDados();
}

void TFCadPaises::BtAnteriorClick() {
    if (!FExistePais()) return;
    Navega(*paises_, false);
    PCamposEnabled(false);
    PMostraDados();
}

// Prints one line per country. The positions 0 and 10 are those of the headings in BtListaClick
// ("Codigo,00;Pais,10"), so the two change together.
void TFCadPaises::PGeraImpressao(TPrintFast& impressora) {
    ImprimeLinhas(impressora, *paises_, [&] {
        impressora.imprime("", paises_->FieldByName("CODPAIS").AsString(), 0, false);
        impressora.imprime("", paises_->FieldByName("NOMEPAIS").AsString(), 10, true);
    });
}

void TFCadPaises::BtListaClick() {
    ImprimeListagem({.titulo = "Relatorio de Paises",
                     .colunas = "Codigo,00;Pais,10",
                     .largura = 90,
                     .nomeForm = "FCADPAIS"},
                    [this](TPrintFast& impressora) { PGeraImpressao(impressora); });
}

void TFCadPaises::btnVideoTreiClick() { AbreVideo("CADPAISES"); }

bool TFCadPaises::TeclaEnter(QObject* obj) {
    if (obj == CodPais) return Segue(CodPais, FValidaCodigo());
    if (obj == Descricao) return Segue(Descricao, FValidaDescricao());
    return TFRegistro::TeclaEnter(obj);
}

// True for a printable character that is not a digit, typed in the code. Backspace, arrows and
// other keys without printable text give false and keep working.
bool TFCadPaises::TeclaPropria(QObject* obj, QKeyEvent* k) {
    if (obj != CodPais) return false;
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint()) return false;
    return !t.at(0).isDigit();
}

// Enter chooses the selected country. Delete is reported as handled although nothing is done, so
// it deletes nothing from this grid; Escape and the other keys are reported as not handled.
bool TFCadPaises::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridPesquisa) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        PVoltaConsulta();
        return true;
    }
    return k->key() == Qt::Key_Delete || k->key() == Qt::Key_Escape ? (k->key() == Qt::Key_Delete) : false;
}

void TFCadPaises::TeclaEsc() {
    // Worked out before the reset below, which enables the operation buttons again. An enabled
    // consult button outside a consult means the screen was idle, so the first Escape leaves an
    // operation and the next one closes the window.
    const bool fecha = !consulta_ && BtCons->isEnabled();
    if (consulta_) BtVoltarClick();
    consulta_ = false;
    PCamposEnabled(false);
    PCamposLimpa();
    PHabilitaOpcao();
    if (fecha) FechaJanela();
}
