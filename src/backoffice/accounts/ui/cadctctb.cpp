/*
 * Keeps one company's chart of accounts: searching, including, altering, deleting and printing the
 * rows of Contact. The screen is a state machine held in modo_ (I, A, E, C, P, or empty when idle)
 * and consulta_, which tells that an account is already loaded; PExecutaOpcao sets the controls
 * from the two. Data comes from Contact into conta_ through LeConta, reaches the fields through
 * PMostraDados and goes back through BtOkClick, which runs the field checks first. A second set,
 * lista_, feeds the grid and the next/previous navigation. HabilitaOpcao brings the screen back to
 * idle.
 */
#include "backoffice/accounts/ui/cadctctb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "core/bancotela.h"
#include "core/campoutil.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "search-print/printer/printfast.h"
#include "backoffice/accounts/planocontas.h"
#include "backoffice/accounts/ui/controles.h"
#include "backoffice/accounts/ui/clonactascontabeis.h"
#include "backoffice/accounts/ui/ordenaconta.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/registries/registros.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The constructor sets this to the newest instance; the destructor and Esquece clear it, but not
// when it already points to another one.
TCadCtCtb* CadCtCtb = nullptr;

namespace {

// The position in this list is what goes to NATUREZACONTA, not the printed digit: "9 - Outras" is
// position 6 and is stored as 6. Reordering or inserting entries would change the meaning of the
// rows already stored.
const char* const kNaturezas[] = {"[Selecione]", "1 - Contas de ativo", "2 - Contas de passivo",
                                  "3 - Patrimônio líquido", "4 - Contas de resultado",
                                  "5 - Contas de compensação", "9 - Outras"};
// Here position and printed digit agree, 0 to 9, and the position is stored in GRUPOCONTA. Keep
// the order for the same reason as above.
const char* const kGrupos[] = {"[Selecione]", "1 - Ativo", "2 - Passivo", "3 - Receitas", "4 - Despesas",
                               "5 - Resultado", "6 - Receitas/Despesas", "7 - Transitória", "8 - Compensação",
                               "9 - Compensação/Transitória"};

using telascontas::Rotulo;

// Builds a line edit whose object name equals the member's name. With maiusculas the text is
// turned to upper case while it is typed.
QLineEdit* Campo(const char* nome, int tamanho, bool maiusculas, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // The early return spares a setText when nothing changes. setText does not emit
            // textEdited, so the handler does not call itself.
            if (t == t.toUpper()) return;
            // setText throws the cursor to the end; without saving and restoring it, correcting a
            // letter in the middle of the text would continue at the end.
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    return e;
}

// The Qt edit mask of the accounting mask: an optional digit in every "#", the separators kept.
QString MascaraEdicao(const std::string& mascara) {
    std::string r;
    // For example "#.#.##" becomes "0.0.00;_". In a Qt mask "0" accepts a digit but lets it be
    // missing, and the "_" after the semicolon is the character shown in unfilled positions, which
    // TextoContaAnal relies on.
    for (char c : mascara) r += c == '#' ? '0' : c;
    return ToQString(r + ";_");
}

// A zero TDateTime stands for no date here and gives an empty text, otherwise the field and the
// report would show 30/12/1899.
std::string DataTexto(TDateTime d) { return d.value == 0 ? std::string() : plat::FormatDateTime("dd/mm/yyyy", d); }

} // namespace

// Returns a reference to a static function object, so a caller can put another action in place of
// the modal dialog; btnClonarClick runs whatever is there at that moment.
std::function<void()>& TCadCtCtb::AbreClonagem() {
    static std::function<void()> f = [] {
        TfrmClonaCtasContabeis dialogo;
        dialogo.exec();
    };
    return f;
}

// Builds the controls, connects the events and leaves the screen idle with the grid hidden.
// Without a connection of its own it works on the one of DbMirvano. The list is not read here but
// in showEvent.
TCadCtCtb::TCadCtCtb(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("CadCtCtb", "Plano de contas - Contábeis", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      lista_(std::make_unique<plat::RowSet>()),
      conta_(std::make_unique<plat::RowSet>()) {
    CadCtCtb = this;
    // The mask is a global shared with other code, so it is fetched just when still empty. It may
    // stay empty after this; FormActivate deals with that case.
    if (MascaraContabil.empty()) MascaraContabil = MascaraContabilConfigurada();
    BtVoltar->setText("Voltar");
    auto* g = new QGridLayout();
    ContaRedu = Campo("ContaRedu", 7, false, this);
    edtDtCadastro = Campo("edtDtCadastro", 10, false, this);
    edtDtCadastro->setInputMask("99/99/9999;_");
    plat::qt::CursorNaPrimeiraLivre(*edtDtCadastro);
    ContaAnal = Campo("ContaAnal", 20, false, this);
    plat::qt::CursorNaPrimeiraLivre(*ContaAnal);
    Grau = Campo("Grau", 3, false, this);
    Grau->setReadOnly(true);
    // Shown, never typed: a stop there would swallow the description the clerk types after the code.
    Grau->setFocusPolicy(Qt::NoFocus);
    Descricao = Campo("Descricao", 48, true, this);
    NatSaldo = new TRadioGroupClique("Nat. sal&do", {"Débito", "Crédito"}, 2, this);
    NatSaldo->setObjectName("NatSaldo");
    NatLancamentos = new TRadioGroupClique("Nat. &lançamento", {"Débito", "Crédito", "Indiferente"}, 3, this);
    NatLancamentos->setObjectName("NatLancamentos");
    edtCntReferencialSped = Campo("edtCntReferencialSped", 20, false, this);
    btnInformcao = BotaoRegistro("btnInformcao", "?", this);
    plat::qt::BotaoAoLado(btnInformcao, QKeySequence(Qt::ALT | Qt::Key_J));
    edtIdentificador = Campo("edtIdentificador", 20, true, this);
    cbNaturezaConta = new QComboBox(this);
    cbNaturezaConta->setObjectName("cbNaturezaConta");
    for (const char* t : kNaturezas) cbNaturezaConta->addItem(ToQString(t));
    cbGrupoConta = new QComboBox(this);
    cbGrupoConta->setObjectName("cbGrupoConta");
    for (const char* t : kGrupos) cbGrupoConta->addItem(ToQString(t));
    rgPatrimonioLiquido = new TRadioGroupClique("Patrimônio líquido", {"Não", "Sim"}, 2, this);
    rgPatrimonioLiquido->setObjectName("rgPatrimonioLiquido");
    edtCodAlterData = Campo("edtCodAlterData", 20, false, this);
    lblNatLancamentos = Rotulo("lblNatLancamentos", "", this);
    lblGrupoConta = Rotulo("lblGrupoConta", "Grupo de conta integ. contábil", this);
    lblCodAlterData = Rotulo("lblCodAlterData", "Cód. alter data", this);
    int l = 0;
    g->addWidget(Rotulo("lblContaRedu", "Conta reduzida", this), l, 0);
    g->addWidget(ContaRedu, l, 1);
    g->addWidget(Rotulo("lblDtCadastro", "Data de cadastro", this), l, 2);
    g->addWidget(edtDtCadastro, l++, 3);
    g->addWidget(Rotulo("lblContaAnal", "Conta analítica", this), l, 0);
    g->addWidget(ContaAnal, l, 1);
    g->addWidget(Rotulo("lblGrau", "Grau", this), l, 2);
    g->addWidget(Grau, l++, 3);
    g->addWidget(Rotulo("lblDescricao", "Descrição", this), l, 0);
    g->addWidget(Descricao, l++, 1, 1, 3);
    g->addWidget(NatSaldo, l, 0, 1, 2);
    g->addWidget(NatLancamentos, l++, 2, 1, 2);
    g->addWidget(Rotulo("lblContaRef", "Conta referencial (SPED)", this), l, 0);
    g->addWidget(edtCntReferencialSped, l, 1);
    g->addWidget(btnInformcao, l++, 2);
    g->addWidget(Rotulo("lblIdentificador", "Identificador de conta contábil", this), l, 0);
    g->addWidget(edtIdentificador, l++, 1);
    g->addWidget(Rotulo("lblNaturezaConta", "Cód. natureza grupo de conta", this), l, 0);
    g->addWidget(cbNaturezaConta, l++, 1, 1, 2);
    g->addWidget(lblGrupoConta, l, 0);
    g->addWidget(cbGrupoConta, l++, 1, 1, 2);
    g->addWidget(rgPatrimonioLiquido, l++, 0, 1, 2);
    g->addWidget(lblCodAlterData, l, 0);
    g->addWidget(edtCodAlterData, l++, 1);
    corpo_->addLayout(g);
    GridContabil = new QTableView(this);
    GridContabil->setObjectName("GridContabil");
    GridContabil->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridContabil->setSelectionMode(QAbstractItemView::SingleSelection);
    GridContabil->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridContabil->setContextMenuPolicy(Qt::CustomContextMenu);
    corpo_->addWidget(GridContabil, 1);
    PopupOrdem = new QMenu(this);
    PopupOrdem->setObjectName("PopupOrdem");
    connect(PopupOrdem->addAction(ToQString("Ordenar por Conta reduzida")), &QAction::triggered, this,
            [this] { AbreLista("ContaRedu"); });
    connect(PopupOrdem->addAction(ToQString("Ordenado por Conta Analítca")), &QAction::triggered, this,
            [this] { AbreLista("ContaAnal"); });
    connect(PopupOrdem->addAction(ToQString("Ordenar por Descrição")), &QAction::triggered, this,
            [this] { AbreLista("Descricao"); });
    connect(GridContabil, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupOrdem->popup(GridContabil->viewport()->mapToGlobal(p)); });
    btnClonar = BotaoRegistro("btnClonar", "Clonar Con&tas", this);
    // Puts the button just before the last item of the base class's layout. The cast is unchecked,
    // so that layout has to remain a QBoxLayout.
    static_cast<QBoxLayout*>(layout())->insertWidget(layout()->count() - 1, btnClonar);
    resize(640, 460);

    LigaBotoes(this);
    connect(btnClonar, &QPushButton::clicked, this, [this] { btnClonarClick(); });
    connect(btnInformcao, &QPushButton::clicked, this, [this] { btnInformcaoClick(); });
    connect(GridContabil, &QTableView::doubleClicked, this, [this] { GridContabilDblClick(); });
    // The two nature groups are checked at the click and again in BtOkClick. The checks return
    // true at once outside an alteration, so clicking during an inclusion asks nothing.
    NatLancamentos->OnClick = [this] { FValida_NatLancamentos(); };
    NatSaldo->OnClick = [this] { FValida_NatSaldo(); };
    // The referential account keeps only digits and ".".
    connect(edtCntReferencialSped, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Filtering on textChanged also covers pasted text and text set by code, which
        // TeclaPropria does not see. The setText below fires the signal again, but the second pass
        // finds nothing to remove and stops.
        QString r;
        for (QChar c : t)
            if (c.isDigit() || c == '.') r += c;
        if (r != t) edtCntReferencialSped->setText(r);
    });
    btnVideoTrei->hide();

    // FormCreate.
    modo_.clear();
    // A failure to read the parameter counts as "not exporting": the screen still opens, without
    // the Alter Data code. It has to be read before PMostraCampos, which uses alterdata_ to show
    // or hide that field.
    try {
        alterdata_ = TFuncoesBD::RetornaValor(con_, "EXPORTAALTERDATA", "PARACTB").AsBoolean();
    } catch (const std::exception&) {
        alterdata_ = false;
    }
    PCamposLimpa();
    PHabilitaCampos(false);
    PMostraCampos(true);
    int filiais = 0;
    {
        // The inner block ends the query before the screen goes on; just the count is kept.
        plat::db::Query q(con_);
        q.SetSQL("Select Count(*) Qtde From Filiais Where Filiais.Filialativa = \"S\"");
        q.Open();
        filiais = q.FieldByName("QTDE").AsInteger();
    }
    // Cloning needs a chart kept per company and somewhere to copy to: with one active branch the
    // button stays hidden, with two it appears.
    btnClonar->setVisible(PlanoContasPorEmpresa && filiais > 1);
    btnClonar->setEnabled(PlanoContasPorEmpresa && filiais > 1);
    GridContabil->hide();
    HabilitaOpcao();
    ObservaFilhos();
}

// Clears the global pointer just when it is still this screen's, so destroying an old instance
// does not drop the pointer to a newer one.
TCadCtCtb::~TCadCtCtb() {
    if (CadCtCtb == this) CadCtCtb = nullptr;
}

// Detaches the global pointer while the object still exists, under the same condition as the
// destructor.
void TCadCtCtb::Esquece() {
    if (CadCtCtb == this) CadCtCtb = nullptr;
}

std::string TCadCtCtb::Nivel() { return NivelAcessoForm(static_cast<QWidget*>(this)); }

// Each show event records the use of the routine and reads the list again ordered by description,
// so PNavega finds lista_ loaded without a search having been made.
void TCadCtCtb::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    AbreLista("Descricao");
    // Inside the main window the child's activation runs it (and would tell the missing mask twice).
    if (!qobject_cast<QMdiSubWindow*>(parentWidget())) FormActivate();
}

// Runs at each activation, so it must not disturb work in progress: the buttons are reset just
// when no operation is open. Without an accounting mask the analytical code cannot be typed, and
// the whole screen is blocked after the message.
void TCadCtCtb::FormActivate() {
    if (modo_.empty()) HabilitaOpcao();
    if (!MascaraContabil.empty()) {
        // Setting the same mask again would reformat what is being typed.
        if (ContaAnal->inputMask() != MascaraEdicao(MascaraContabil)) ContaAnal->setInputMask(MascaraEdicao(MascaraContabil));
        return;
    }
    plat::ShowMessage(plat::MsgKind::Information,
                      "Não é possível realizar a digitação da conta analítica, pois não há uma máscara contábil "
                      "cadastrada.\rCadastre a máscara em Cadastro - Filiais ou nos Parâmetros Locais do Sistema de "
                      "Contabilidade.");
    // These two come after HabilitaOpcao above, which would otherwise leave the operations
    // available.
    PHabilitaCampos(false);
    PDesabOp();
}

// Reads displayText because text() drops the unfilled positions. Turning "_" into a blank keeps
// each digit in its place: "1.1.__" gives "1.1." followed by two blanks.
std::string TCadCtCtb::TextoContaAnal() const {
    std::string t = FromQString(ContaAnal->displayText());
    for (char& c : t)
        if (c == '_') c = ' ';
    return t;
}

// Fills lista_ from the query and rebuilds the grid over it. The SQL must have the parameter
// PCodEmpresa; PContaAnal is optional, and padrao is ignored when the SQL lacks it.
void TCadCtCtb::Carrega(const std::string& sql, const std::string& padrao) {
    // The rows go to a new set first, so a query that throws leaves the current list and grid as
    // they were.
    auto novo = std::make_unique<plat::RowSet>();
    plat::db::Query q(con_);
    q.SetSQL(sql);
    if (q.FindParam("PContaAnal")) q.ParamByName("PContaAnal").AsString(padrao);
    q.ParamByName("PCodEmpresa").AsString(EmpresaPlanoContas());
    q.Open();
    novo->LoadFromQuery(q);
    // grade_ is built over modelo_, and modelo_ over the rows of lista_. They are taken down in
    // that order before the old set goes, so neither outlives what it refers to.
    grade_.reset();
    modelo_.reset();
    lista_ = std::move(novo);
    std::vector<plat::qt::GridColumn> cols(5);
    cols[0] = {"CONTAANAL", "Analítica", 140};
    cols[1] = {"CONTAREDU", "Reduzida", 70};
    cols[2] = {"DESCRICAO", "Descrição", 260};
    cols[3] = {"NATLANCAMENTOS", "Tipo Lançamento", 90};
    cols[4] = {"NATSALDO", "Tipo de Saldo", 90};
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*lista_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridContabil, *modelo_);
    lista_->First();
    listaAberta_ = true;
}

// ordem is joined to the SQL as text, since a column name cannot be a parameter: pass a column of
// Contact, never typed text. It is remembered so that the reloads after saving or deleting keep
// the order chosen in the menu.
void TCadCtCtb::AbreLista(const std::string& ordem) {
    ordemLista_ = ordem;
    Carrega("Select * From Contact\nWhere CodEmpresa = :PCodEmpresa\nOrder by " + ordem, "");
}

// Reads the account again from the database instead of taking it from the list, which may be old.
// When nothing is found conta_ is left empty, and PMostraDados then leaves the fields alone. The
// company is part of the condition because the reduced code alone does not say whose chart it is.
bool TCadCtCtb::LeConta(int contaRedu) {
    conta_ = std::make_unique<plat::RowSet>();
    plat::db::Query q(con_);
    q.SetSQL("Select * From Contact\nWhere ContaRedu = :PContaRedu\n and CodEmpresa = :PCodEmpresa");
    q.ParamByName("PContaRedu").AsInteger(contaRedu);
    q.ParamByName("PCodEmpresa").AsString(EmpresaPlanoContas());
    q.Open();
    conta_->LoadFromQuery(q);
    return !conta_->IsEmpty();
}

// Empties the fields and the kept analytical code. reduMostrada_ and the two stored natures are
// not touched; PMostraDados replaces them when the next account is shown.
void TCadCtCtb::PCamposLimpa() {
    for (QLineEdit* e : {ContaRedu, edtDtCadastro, Grau, Descricao, edtCntReferencialSped, edtIdentificador,
                         edtCodAlterData})
        e->clear();
    ContaAnal->clear();
    contaAnalDigitada_.clear();
    NatSaldo->SetItemIndex(-1);
    NatLancamentos->SetItemIndex(-1);
    rgPatrimonioLiquido->SetItemIndex(0);
    cbNaturezaConta->setCurrentIndex(0);
    cbGrupoConta->setCurrentIndex(0);
}

// Grau is left out because it is read-only, and so is btnInformcao, which can be used in any
// state.
void TCadCtCtb::PHabilitaCampos(bool habilita) {
    for (QWidget* w : std::initializer_list<QWidget*>{ContaRedu, edtDtCadastro, ContaAnal, Descricao, NatSaldo,
                                                      NatLancamentos, edtCntReferencialSped, edtIdentificador,
                                                      cbNaturezaConta, cbGrupoConta, rgPatrimonioLiquido,
                                                      edtCodAlterData})
        w->setEnabled(habilita);
}

// Switches between the form and the grid that takes its place. The grid itself is shown and hidden
// by the callers.
void TCadCtCtb::PMostraCampos(bool mostra) {
    // Takes in all the labels directly on the screen, including the optional ones. The lines at
    // the end, which hide the fields of the accounting integration and of Alter Data, therefore
    // have to come after this loop.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->parentWidget() == this) l->setVisible(mostra);
    for (QWidget* w : std::initializer_list<QWidget*>{ContaRedu, edtDtCadastro, ContaAnal, Grau, Descricao, NatSaldo,
                                                      edtCntReferencialSped, btnInformcao, edtIdentificador,
                                                      cbNaturezaConta, rgPatrimonioLiquido})
        w->setVisible(mostra);
    NatLancamentos->setVisible(mostra && IntegraContabil);
    lblNatLancamentos->setVisible(mostra && IntegraContabil);
    lblGrupoConta->setVisible(mostra && IntegraContabil);
    cbGrupoConta->setVisible(mostra && IntegraContabil);
    lblCodAlterData->setVisible(mostra && alterdata_);
    edtCodAlterData->setVisible(mostra && alterdata_);
}

// The idle state: no mode, no confirming, cancelling or navigating, and the operations offered
// again. The access level is applied last, over what the general state has set.
void TCadCtCtb::HabilitaOpcao() {
    EdicaoRecomeca();
    modo_.clear();
    for (QPushButton* b : {BtOk, BtCancelar, BtProximo, BtAnterior}) b->setEnabled(false);
    MostraOperacoes(true);
    BtVoltar->hide();
    BotoesPorNivel(Nivel());
}

void TCadCtCtb::PDesabOp() {
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtCancelar}) b->setEnabled(false);
}

// The level is compared as text: "3" may alter and delete, "2" may just alter, and other values
// allow neither.
void TCadCtCtb::PTestaPermissao() {
    const std::string n = Nivel();
    BtAlt->setEnabled(n == "3" || n == "2");
    BtExc->setEnabled(n == "3");
}

// Prepares the controls for modo_. Alteration and exclusion pass here twice: first with consulta_
// false, asking for the reduced code; then ContaReduExit2 loads the account, sets consulta_ and
// calls again, and this second pass opens the fields or starts the deletion. With an account
// already on the screen the first pass is skipped.
void TCadCtCtb::PExecutaOpcao() {
    EdicaoRecomeca();
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {btnClonar, BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista}) b->setEnabled(false);
    // Everything is closed first, so each branch below opens just what its mode needs.
    PHabilitaCampos(false);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        PCamposLimpa();
        PHabilitaCampos(true);
        BtOk->setEnabled(true);
        ContaRedu->setEnabled(true);
        // The suggested registration date is the session's movement date, not the computer's
        // clock.
        edtDtCadastro->setText(ToQString(DataTexto(plat::DateOf(TSessao::get().getDataMovimento()))));
        ContaAnal->setFocus();
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        if (consulta_) {
            PHabilitaCampos(true);
            // The reduced code is the key of the update and must not change. Being disabled also
            // makes ContaReduExit2 return at once; otherwise OK would load the account again over
            // what was typed.
            ContaRedu->setEnabled(false);
            // A disabled analytical code makes ContaAnalExit2 return at once, so
            // contaAnalDigitada_ keeps the code read from the database.
            ContaAnal->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            BtOk->setEnabled(true);
            Descricao->setFocus();
        } else {
            ContaRedu->setEnabled(true);
            BtOk->setEnabled(true);
            PCamposLimpa();
            ContaRedu->setFocus();
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        if (consulta_) {
            PExclui();
        } else {
            PCamposLimpa();
            BtOk->setEnabled(true);
            ContaRedu->setEnabled(true);
            ContaRedu->setFocus();
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        // A consultation has nothing to confirm. It goes on when one of the two codes is entered:
        // the reduced one loads an account, the analytical one searches by its beginning.
        BtOk->setEnabled(false);
        ContaAnal->setEnabled(true);
        ContaRedu->setEnabled(true);
        ContaRedu->setFocus();
    }
}

void TCadCtCtb::ProximoCod() { ContaRedu->setText(ToQString(std::to_string(planocontas::ProximoCodigo(con_)))); }

void TCadCtCtb::BtIncClick() {
    modo_ = "I";
    consulta_ = false;
    PExecutaOpcao();
    // Has to come after PExecutaOpcao, which clears the fields and would erase the suggested code.
    // The code can be typed over; ContaReduExit2 refuses one that already exists.
    ProximoCod();
    ContaRedu->setEnabled(true);
}

void TCadCtCtb::BtAltClick() {
    // consulta_ is kept as it is: when an account is being consulted, PExecutaOpcao goes straight
    // to editing it. BtExcClick works the same way.
    modo_ = "A";
    PExecutaOpcao();
}

void TCadCtCtb::BtExcClick() {
    modo_ = "E";
    PExecutaOpcao();
}

void TCadCtCtb::BtConsClick() {
    modo_ = "C";
    PExecutaOpcao();
}

// Copies conta_ to the fields and also keeps the code, the reduced code and both natures as
// stored, which the checks, the saving and the deletion use later. An empty conta_ changes
// nothing.
void TCadCtCtb::PMostraDados() {
    if (conta_->IsEmpty()) return;
    plat::RowSet& c = *conta_;
    reduMostrada_ = c.FieldByName("CONTAREDU").AsInteger();
    ContaRedu->setText(ToQString(std::to_string(reduMostrada_)));
    contaAnalDigitada_ = c.FieldByName("CONTAANAL").AsString();
    ContaAnal->setText(ToQString(contaAnalDigitada_));
    Descricao->setText(ToQString(c.FieldByName("DESCRICAO").AsString()));
    Grau->setText(ToQString(c.FieldByName("GRAU").AsString()));
    edtCodAlterData->setText(ToQString(c.FieldByName("CODALTERDATA").AsString()));
    edtIdentificador->setText(ToQString(c.FieldByName("IDENTIFICADORCONTACONTABIL").AsString()));
    edtCntReferencialSped->setText(ToQString(c.FieldByName("CONTAREF").AsString()));
    // The clamp keeps a stored value outside the list from leaving the box without a choice: 12
    // shows entry 9, and a negative value shows "[Selecione]".
    cbGrupoConta->setCurrentIndex(std::clamp(c.FieldByName("GRUPOCONTA").AsInteger(), 0, 9));
    cbNaturezaConta->setCurrentIndex(std::clamp(c.FieldByName("NATUREZACONTA").AsInteger(), 0, 6));
    rgPatrimonioLiquido->SetItemIndex(c.FieldByName("PATRIMONIOLIQUIDO").AsInteger() == 1 ? 1 : 0);
    natLancGuardada_ = c.FieldByName("NATLANCAMENTOS").AsString();
    natSaldoGuardada_ = c.FieldByName("NATSALDO").AsString();
    NatLancamentos->SetItemIndex(natLancGuardada_ == "D" ? 0 : natLancGuardada_ == "C" ? 1 : natLancGuardada_ == "I" ? 2 : -1);
    // Anything but "D" or "C" leaves the group unmarked. That pairs with BtOkClick, which writes
    // "I" when nothing is marked.
    NatSaldo->SetItemIndex(natSaldoGuardada_ == "D" ? 0 : natSaldoGuardada_ == "C" ? 1 : -1);
    const TDateTime d = c.FieldByName("DATACADASTRO").IsNull() ? TDateTime() : c.FieldByName("DATACADASTRO").AsDateTime();
    edtDtCadastro->setText(ToQString(DataTexto(plat::DateOf(d))));
}

// Checks the reduced code and, outside an inclusion, loads its account. True lets the caller go
// on; a disabled field passes without a check. In an inclusion the code must be new, in the other
// modes it must exist.
bool TCadCtCtb::ContaReduExit2() {
    if (!ContaRedu->isEnabled()) return true;
    const std::string texto = plat::Trim(FromQString(ContaRedu->text()));
    if (texto.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Conta Reduzida não pode ficar em branco !");
        ContaRedu->setFocus();
        return false;
    }
    // The field takes at most 7 characters, so the number fits an int.
    const int redu = std::stoi(texto);
    if (modo_ == "I") {
        if (!planocontas::ContaReduzidaExiste(con_, redu)) return true;
        plat::ShowMessage(plat::MsgKind::Warning, "Esta Conta Reduzida já está cadatrada!");
        ContaRedu->clear();
        ContaRedu->setEnabled(true);
        ContaRedu->setFocus();
        return false;
    }
    if (!LeConta(redu)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Conta não encontrada", "Aviso!");
        // Starts the same operation again, so the clerk can type another code without choosing the
        // operation anew.
        PExecutaOpcao();
        return false;
    }
    BtOk->setEnabled(false);
    if (modo_ == "C") {
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        BtAnterior->show();
        BtProximo->show();
    }
    PHabilitaCampos(false);
    PTestaPermissao();
    BtProximo->setFocus();
    // Set before PExecutaOpcao below: with it false, that call would ask for the code once more
    // instead of going to the second pass.
    consulta_ = true;
    PMostraDados();
    // The fields and the kept values must be filled by now, because the deletion works on
    // reduMostrada_ and contaAnalDigitada_. For "E" this call runs the whole deletion and returns
    // with the screen already idle.
    if (modo_ == "A" || modo_ == "E") PExecutaOpcao();
    return true;
}

// Checks the analytical code and derives the degree and natures from its superior account. In a
// consultation it opens the search and returns false, so that the caller does not go on. doOk is
// true when BtOkClick calls it.
bool TCadCtCtb::ContaAnalExit2(bool doOk) {
    if (!ContaAnal->isEnabled()) return true;
    if (modo_ == "C") {
        PPesqAnalitica();
        return false;
    }
    Grau->setText("1");
    auto falha = [this](plat::MsgKind tipo, const std::string& msg) {
        plat::ShowMessage(tipo, msg);
        ContaAnal->clear();
        ContaAnal->setFocus();
        return false;
    };
    const auto a = planocontas::AnalisaCodigo(con_, TextoContaAnal(), MascaraContabil, modo_ == "A");
    // Kept even when the code is refused below; this is the text that BtOkClick stores, not the
    // one in the field.
    contaAnalDigitada_ = a.codigo;
    if (a.vazio) {
        if (plat::ConfirmDefaultNo("Não houve tentativa de cadastrar uma Conta Contábil.\rDeseja cancelar a operação de "
                          "Inclusão ?")) {
            BtCancelarClick();
            return false;
        }
        return falha(plat::MsgKind::Information, "Informe a Conta Analítica.");
    }
    if (!a.recusa.empty()) {
        // rfind from position 0 tests whether the text begins with this phrase. Rewording the
        // refusal in AnalisaCodigo changes the icon shown here, so both have to change together.
        const bool forma = a.recusa.rfind("A Conta Analítica não foi", 0) == 0;
        return falha(forma ? plat::MsgKind::Information : plat::MsgKind::Warning, a.recusa);
    }
    // Suggests the natures just on leaving the field. When confirming, this is skipped, or it
    // would overwrite the choices made after the code was typed.
    if (!doOk) {
        // With a superior account its natures are copied: "D" and "C" as they are, and an empty
        // entry nature becomes "Indiferente". Without a superior, an empty prefix also gives
        // "Indiferente" and leaves the balance nature alone.
        if (a.temSuperior) {
            const std::string& nl = a.natLancSuperior;
            if (nl == "C") NatLancamentos->SetItemIndex(1);
            else if (nl == "D") NatLancamentos->SetItemIndex(0);
            else if (nl == "I" || nl.empty()) NatLancamentos->SetItemIndex(2);
            const std::string& ns = a.natSaldoSuperior;
            if (ns == "C") NatSaldo->SetItemIndex(1);
            else if (ns == "D") NatSaldo->SetItemIndex(0);
            else if (ns.empty()) NatSaldo->SetItemIndex(-1);
        } else if (a.prefixo.empty()) {
            NatLancamentos->SetItemIndex(2);
        }
    }
    Grau->setText(ToQString(std::to_string(a.grau)));
    return true;
}

// Completes a partly typed date, writes it back to the field and requires a valid date that is not
// in the future.
bool TCadCtCtb::FValidaDataCadastro() {
    if (!edtDtCadastro->isEnabled()) return true;
    const std::string completa = CompletaData(FromQString(edtDtCadastro->text()));
    edtDtCadastro->setText(ToQString(completa));
    TDateTime d;
    if (!plat::TryStrToDate(completa, d)) {
        // The separators stay in the text when nothing was typed, so they are removed before
        // testing for blank. This chooses between the two messages and avoids clearing a field
        // that is already empty.
        const bool branco = plat::Trim(SubstituiTexto(completa, "/", "")).empty();
        if (!branco) edtDtCadastro->clear();
        plat::ShowMessage(plat::MsgKind::Warning,
                          branco ? "A data de cadastro não pode ficar em branco." : "Data inválida.", "Alerta");
        edtDtCadastro->setFocus();
        return false;
    }
    // The date typed has no time, so today counts as midnight and passes; tomorrow is refused.
    if (d > plat::Now()) {
        plat::ShowMessage(plat::MsgKind::Warning, "A data de cadastro não pode ser maior que a data atual.", "Alerta");
        edtDtCadastro->clear();
        edtDtCadastro->setFocus();
        return false;
    }
    return true;
}

bool TCadCtCtb::DescricaoExit2() {
    if (Descricao->isEnabled() && plat::Trim(FromQString(Descricao->text())).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "A Descrição não pode ficar em Branco !");
        Descricao->setFocus();
        return false;
    }
    return true;
}

// Matters just when an alteration changes the entry nature from "D" to "C" or back. Choosing
// "Indiferente", or having another value stored, passes without reading the database.
bool TCadCtCtb::FValida_NatLancamentos() {
    if (modo_ != "A" || !NatLancamentos->isVisible() || !NatLancamentos->isEnabled()) return true;
    const int i = NatLancamentos->ItemIndex();
    if (i == 2 || i < 0) return true;
    const std::string nova = i == 0 ? "D" : "C";
    if (natLancGuardada_ != "C" && natLancGuardada_ != "D") return true;
    if (nova == natLancGuardada_) return true;
    // Whether the account has entries is looked up by its code and degree, and
    // RecusaNatLancamentos decides from that. An empty text means accepted; otherwise the stored
    // nature is marked again.
    const bool sem = planocontas::ContaSemLancamentos(con_, contaAnalDigitada_, GrauConta(contaAnalDigitada_));
    const std::string recusa = planocontas::RecusaNatLancamentos(natLancGuardada_, nova, sem);
    if (recusa.empty()) return true;
    plat::ShowMessage(plat::MsgKind::Information, recusa);
    NatLancamentos->SetItemIndex(natLancGuardada_ == "C" ? 1 : 0);
    NatLancamentos->setFocus();
    return false;
}

// Asks for confirmation when an alteration swaps debit and credit, with No as the default answer.
// Refusing marks the stored nature again. Other changes pass without a question. As it runs at the
// click and at OK, the question can appear at both moments.
bool TCadCtCtb::FValida_NatSaldo() {
    if (modo_ != "A" || !NatSaldo->isEnabled()) return true;
    const int i = NatSaldo->ItemIndex();
    if (natSaldoGuardada_ == "C" && i == 0) {
        if (plat::ConfirmDefaultNo("O Saldo Atual desta Conta está \"Positivo\". Deseja realmente mudar a Natureza do Saldo da "
                          "mesma para \"Débito\" ?"))
            return true;
        plat::ShowMessage(plat::MsgKind::Information,
                          "A Natureza do Saldo desta Conta não pode ser modificada para \"Débito\", pois o Saldo Atual "
                          "da mesma está positivo !");
        NatSaldo->SetItemIndex(1);
        NatSaldo->setFocus();
        return false;
    }
    if (natSaldoGuardada_ == "D" && i == 1) {
        if (plat::ConfirmDefaultNo("O Saldo Atual desta Conta está \"Negativo\". Deseja realmente mudar a Natureza do Saldo da "
                          "mesma para \"Crédito\" ?"))
            return true;
        NatSaldo->SetItemIndex(0);
        NatSaldo->setFocus();
        return false;
    }
    return true;
}

// Checks and then writes the account. The checks stop at the first one that fails, which has
// already shown its message and placed the focus, so the clerk deals with one problem at a time.
void TCadCtCtb::BtOkClick() {
    if (!ContaAnalExit2(true) || !ContaReduExit2() || !FValidaDataCadastro() || !DescricaoExit2() ||
        !FValida_NatLancamentos() || !FValida_NatSaldo())
        return;
    if (modo_ == "E") {
        if (consulta_) Voltacons();
        else PExecutaOpcao();
        return;
    }
    if (modo_ == "C") {
        BtOk->setEnabled(false);
        return;
    }
    if (modo_ != "I" && modo_ != "A") return;
    const int natL = NatLancamentos->ItemIndex(), natS = NatSaldo->ItemIndex();
    TDateTime data;
    plat::TryStrToDate(FromQString(edtDtCadastro->text()), data);
    // In an alteration the key comes from the account loaded, not from the field.
    const int redu = modo_ == "I" ? std::stoi(plat::Trim(FromQString(ContaRedu->text()))) : reduMostrada_;
    TLinhaTabela linha;
    linha.Define("CONTAREDU", plat::Variant(redu));
    // Company, analytical code, type and degree are written at the inclusion and never by an
    // alteration, which leaves the account's place in the chart fixed.
    if (modo_ == "I") {
        linha.Define("CODEMPRESA", plat::Variant(EmpresaPlanoContas()));
        linha.Define("CONTAANAL", plat::Variant(contaAnalDigitada_));
        linha.Define("ANALSINT", plat::Variant(planocontas::AnalSint(contaAnalDigitada_, MascaraContabil)));
        // The leading "0" lets an empty degree be read as 0 instead of making stoi throw; "3"
        // becomes "03" and still gives 3.
        linha.Define("GRAU", plat::Variant(std::stoi("0" + plat::Trim(FromQString(Grau->text())))));
    }
    linha.Define("DESCRICAO", plat::Variant(plat::UpperCase(FromQString(Descricao->text()))));
    linha.Define("CODALTERDATA", plat::Variant(FromQString(edtCodAlterData->text())));
    linha.Define("IDENTIFICADORCONTACONTABIL", plat::Variant(plat::UpperCase(FromQString(edtIdentificador->text()))));
    // No choice is stored as "I", the same as "Indiferente": 0 gives "D", 1 gives "C", and 2 or -1
    // gives "I".
    linha.Define("NATLANCAMENTOS", plat::Variant(std::string(natL == 0 ? "D" : natL == 1 ? "C" : "I")));
    linha.Define("NATSALDO", plat::Variant(std::string(natS == 0 ? "D" : natS == 1 ? "C" : "I")));
    linha.Define("DATACADASTRO", plat::Variant(data));
    linha.Define("CONTAREF", plat::Variant(FromQString(edtCntReferencialSped->text())));
    linha.Define("GRUPOCONTA", plat::Variant(cbGrupoConta->currentIndex()));
    linha.Define("NATUREZACONTA", plat::Variant(cbNaturezaConta->currentIndex()));
    linha.Define("PATRIMONIOLIQUIDO", plat::Variant(rgPatrimonioLiquido->ItemIndex() == 1 ? 1 : 0));
    const std::string sql = modo_ == "I" ? registros::SqlInsercao("CONTACT", linha)
                                         : registros::SqlAlteracao("CONTACT", linha, "CONTAREDU");
    const int id = DbMirvano().IdTransacao();
    // When a transaction is already open on this id the saving joins it, and the commit or
    // rollback is left to whoever opened it.
    const bool iniciou = !con_.InTransaction(id);
    bool gravou = false;
    try {
        if (iniciou) con_.StartTransaction(id);
        plat::db::Query q(con_);
        q.SetSQL(sql);
        // The SQL has one parameter per column of linha, named after it, so the same loop serves
        // insertion and update.
        for (const auto& [c, v] : linha.Colunas()) {
            // An empty registration date is stored empty (null), never as 30/12/1899.
            if (c == "DATACADASTRO" && v.AsDateTime().value == 0) q.ParamByName(c).Clear();
            else if (c == "DATACADASTRO") q.ParamByName(c).AsDate(v.AsDateTime());
            else q.ParamByName(c).Value(v);
        }
        const int linhas = q.ExecSQL();
        // An update of a deleted account changes no row and raises no database error; the row
        // count is what reveals it, and the exception goes to the first handler below.
        if (modo_ != "I") plat::db::ExigeRegistro(linhas, false, "CONTACT", "CONTAREDU = " + std::to_string(redu));
        // Generated before the commit, so the account and its integration record are stored or
        // undone together.
        if (UsaMvInteg) registros::GeraMvIntegTable("Contact", std::to_string(redu), modo_, linha, con_);
        if (iniciou) con_.Commit(id);
        gravou = true;
    } catch (const plat::db::RegistroAusente& e) {
        // The account another station deleted: told, and the typing stays in the alteration.
        if (iniciou) con_.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Warning, e.what());
        return;
    } catch (const std::exception&) {
        if (iniciou) con_.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Information,
                          modo_ == "I" ? "Esta inclusão será cancelada !\rMotivo: Houve um Erro no Banco de Dados !"
                                       : "Esta alteração será cancelada !\rMotivo: Houve um Erro no Banco de Dados !");
    }
    if (gravou && listaAberta_) AbreLista(ordemLista_);
    // An inclusion goes on to the next one, with clean fields and a new suggested code; ProximoCod
    // comes after the call that clears them.
    if (modo_ == "I") {
        PExecutaOpcao();
        ProximoCod();
        ContaRedu->setEnabled(true);
        return;
    }
    consulta_ = false;
    PHabilitaCampos(false);
    PCamposLimpa();
    HabilitaOpcao();
}

// Deletes the account on the screen; PMostraDados must have run before. Every path ends in
// BtCancelarClick, so the screen returns to idle whether the deletion was refused, declined,
// failed or done.
void TCadCtCtb::PExclui() {
    const std::string anal = contaAnalDigitada_;
    const auto recusa = planocontas::VerificaExclusao(con_, anal, reduMostrada_);
    if (!recusa.mensagem.empty()) {
        plat::ShowMessage(recusa.informacao ? plat::MsgKind::Information : plat::MsgKind::Warning, recusa.mensagem,
                          recusa.titulo);
        BtCancelarClick();
        return;
    }
    const auto resposta = plat::ShowMessage(plat::MsgKind::Confirmation,
                                            "Tem certeza que deseja excluir a conta: " + FromQString(ContaRedu->text()),
                                            "Confirmação", {plat::MsgButton::Yes, plat::MsgButton::No},
                                            plat::MsgButton::No);
    if (resposta == plat::MsgButton::Yes) {
        try {
            planocontas::ExcluiConta(con_, reduMostrada_);
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Warning, e.what());
        }
        // Read again even after a failure, so the list shows what the database really holds.
        if (listaAberta_) AbreLista(ordemLista_);
    }
    BtCancelarClick();
}

// Abandons the current operation and returns to the empty form. listaAberta_ stays as it was, so
// the list already loaded can still be used.
void TCadCtCtb::BtCancelarClick() {
    consulta_ = false;
    PHabilitaCampos(false);
    PCamposLimpa();
    GridContabil->hide();
    PMostraCampos(true);
    HabilitaOpcao();
    // Undoes the disabling made in PExecutaOpcao. Where cloning does not apply the button is
    // hidden, so enabling it has no visible effect.
    btnClonar->setEnabled(true);
}

// Changes the form for the grid with all the accounts of the company. consulta_ is set so that Esc
// goes back through BtVoltarClick.
void TCadCtCtb::BtPesqClick() {
    modo_ = "P";
    consulta_ = true;
    SetPainel(0, "Pesquisa");
    PMostraCampos(false);
    HabilitaOperacoes(false);
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    GridContabil->show();
    GridContabil->setFocus();
    AbreLista("Descricao");
    // The first row is selected after loading, because Carrega replaces the grid's model and the
    // selection with it.
    GridContabil->selectRow(0);
}

// Searches by the beginning of the analytical code. The list then holds just the accounts found,
// and next/previous move among them until it is loaded again.
void TCadCtCtb::PPesqAnalitica() {
    const std::string texto = TextoContaAnal();
    const size_t branco = texto.find(' ');
    // Cuts at the first unfilled position: "1.1." followed by blanks searches "1.1.%", while an
    // empty field gives "%" and brings all the accounts.
    const std::string padrao = (branco == std::string::npos ? texto : texto.substr(0, branco)) + "%";
    modo_ = "P";
    consulta_ = true;
    SetPainel(0, "Pesquisa");
    PMostraCampos(false);
    HabilitaOperacoes(false);
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    GridContabil->show();
    GridContabil->setFocus();
    Carrega("Select * From Contact\nWhere ContaAnal Like :PContaAnal\nAnd CodEmpresa = :PCodEmpresa\nOrder by Descricao",
            padrao);
    GridContabil->selectRow(0);
}

void TCadCtCtb::GridContabilDblClick() {
    if (lista_->IsEmpty()) return;
    // Grid rows count from 0 and records from 1, so row 4 is record 5. Without a current cell the
    // list's own position is used.
    if (GridContabil->currentIndex().isValid()) lista_->SetRecNo(GridContabil->currentIndex().row() + 1);
    // When the account was deleted after the list was loaded, nothing is found and the grid stays
    // open.
    if (LeConta(lista_->FieldByName("CONTAREDU").AsInteger())) Voltacons();
}

// Leaves the grid and shows the account already read by LeConta as a consultation, with alteration
// and exclusion offered according to the access level.
void TCadCtCtb::Voltacons() {
    SetPainel(0, "Consulta");
    PMostraCampos(true);
    PHabilitaCampos(false);
    PTestaPermissao();
    GridContabil->hide();
    BtVoltar->hide();
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    BtProximo->setFocus();
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    PMostraDados();
    if (!FromQString(ContaRedu->text()).empty()) {
        // With an account on the screen, consulta_ true makes the alteration and exclusion buttons
        // act on it without asking for the code.
        modo_ = "P";
        consulta_ = true;
    } else {
        BtVoltarClick();
    }
}

void TCadCtCtb::BtVoltarClick() {
    modo_.clear();
    consulta_ = false;
    GridContabil->hide();
    BtOk->show();
    BtCancelar->show();
    PMostraCampos(true);
    HabilitaOpcao();
    // Marks the list as out of use: later savings do not reload it, and PNavega reads it again
    // when needed.
    listaAberta_ = false;
}

// Moves to the next or previous account in the order of the list, then reads it from the database.
// At either end it shows a message and stays where it is.
void TCadCtCtb::PNavega(bool avanca) {
    modo_ = "P";
    if (!listaAberta_) AbreLista(ordemLista_);
    if (lista_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não existe nenhuma conta cadastrada.");
        return;
    }
    const std::string atual = plat::Trim(FromQString(ContaRedu->text()));
    const int indice = lista_->FieldIndex("CONTAREDU");
    // Finds the account on the screen again, since the list may have been reloaded or reordered
    // after it was shown. When it is not in the list, the movement starts from the list's current
    // record.
    for (int i = 0; i < lista_->RecordCount(); ++i)
        if (lista_->TextAt(i, indice) == atual) {
            lista_->SetRecNo(i + 1);
            break;
        }
    // RecNo counts from 1: with 10 accounts, advancing stops at 10 and going back stops at 1.
    if (avanca && lista_->RecNo() >= lista_->RecordCount()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Você está no último registro.");
    } else if (!avanca && lista_->RecNo() <= 1) {
        plat::ShowMessage(plat::MsgKind::Warning, "Você está no primeiro registro.");
    } else {
        lista_->MoveBy(avanca ? 1 : -1);
        if (LeConta(lista_->FieldByName("CONTAREDU").AsInteger())) PMostraDados();
    }
    PHabilitaCampos(false);
    BtOk->setEnabled(false);
}

void TCadCtCtb::btnClonarClick() { AbreClonagem()(); }

void TCadCtCtb::btnInformcaoClick() {
    std::string link;
    try {
        // A failure here is ignored on purpose of the flow: link stays empty and the guidance is
        // still shown.
        link = TParaDiv::GetCampoString(TParametrosBO::get().getParaDiv("LINKTABELACONTASREFERENCIAIS"));
    } catch (const std::exception&) {
    }
    plat::ShowMessage(plat::MsgKind::Information,
                      "A tabela de contas referenciais é encontrada no endereço: \"" + link +
                          "\", item ECF, Downloads, Manuais.\rProcurar por \"Tabelas Dinâmicas e Plano de Contas "
                          "Referenciais\".");
}

// Prints one line per account, in the order 0 for reduced code, 2 for description and analytical
// code for the rest. When ImprimeArquivo is set it hands over to imprimeSelecao and does not query
// the accounts.
void TCadCtCtb::PGeraImpressao(TPrintFast& impressora, int ordem) {
    if (impressora.ImprimeArquivo) {
        impressora.imprimeSelecao();
        return;
    }
    plat::db::Query q(con_);
    q.SetSQL(std::string("Select * From Contact\nWhere CodEmpresa = :PCodEmpresa\n") +
             (ordem == 0 ? "Order by ContaRedu" : ordem == 2 ? "Order by Descricao" : "Order by ContaAnal"));
    q.ParamByName("PCodEmpresa").AsString(EmpresaPlanoContas());
    for (q.Open(); !q.Eof(); q.Next()) {
        impressora.imprime("", q.FieldByName("CONTAANAL").AsString(), 0, false);
        const TDateTime d = q.FieldByName("DATACADASTRO").IsNull() ? TDateTime() : q.FieldByName("DATACADASTRO").AsDateTime();
        impressora.imprime("", DataTexto(plat::DateOf(d)), 23, false);
        impressora.imprime("", q.FieldByName("DESCRICAO").AsString(), 37, false);
        impressora.imprime("", impressora.formataNumero("########", q.FieldByName("CONTAREDU").AsInteger()), 89, false);
        impressora.imprime("", q.FieldByName("NATLANCAMENTOS").AsString(), 107, false);
        // This column starts at 118, the last position of the 119-wide line set in BtListaClick,
        // so it has room for a single letter. It is also the one that passes true, being the last
        // of the account.
        impressora.imprime("", q.FieldByName("NATSALDO").AsString(), 118, true);
    }
    impressora.novaPagina();
    impressora.finaliza();
}

// Asks for the order and first page, then prints. The global FOrdenaConta is valid just while the
// dialog lives here and is cleared before the dialog is destroyed.
void TCadCtCtb::BtListaClick() {
    auto dialogo = std::make_unique<TFOrdenaConta>();
    FOrdenaConta = dialogo.get();
    TFOrdenaConta::Mostra()(*dialogo);
    // Turns the dialog's flags into the number used by PGeraImpressao; -1 means that no order was
    // chosen, and nothing is printed.
    const int ordem = dialogo->OrdenaReduzida ? 0 : dialogo->OrdenaAnalitica ? 1 : dialogo->OrdenaDescricao ? 2 : -1;
    const int pagina = dialogo->PaginaInicial;
    if (ordem >= 0)
        ImprimeListagem({.titulo = "Relatório Contas Contábeis",
                         .colunas = "Ct.Anal,000;Dt.Cadastro,023;Descricao,037;Ct.Reduz,089;Nat.Lança,099;Nat.Saldo,110",
                         .largura = 119,
                         .nomeForm = "CadCtCtb",
                         .primeiraPagina = pagina},
                        [this, ordem](TPrintFast& impressora) { PGeraImpressao(impressora, ordem); });
    FOrdenaConta = nullptr;
    show();
}

// On Enter the field's check runs first, and its result tells Segue whether the field was
// accepted. Fields without a check of their own follow the base class.
bool TCadCtCtb::TeclaEnter(QObject* obj) {
    if (obj == ContaRedu) return Segue(ContaRedu, ContaReduExit2());
    if (obj == ContaAnal) return Segue(ContaAnal, ContaAnalExit2());
    if (obj == Descricao) return Segue(Descricao, DescricaoExit2());
    if (obj == edtDtCadastro) return Segue(edtDtCadastro, FValidaDataCadastro());
    return TFRegistro::TeclaEnter(obj);
}

// Returns true for the characters the field must not receive. Keys without printable text, such as
// Backspace and the arrows, give false and keep working.
bool TCadCtCtb::TeclaPropria(QObject* obj, QKeyEvent* k) {
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint()) return false;
    if (obj == ContaRedu) return !t.at(0).isDigit();
    if (obj == edtCntReferencialSped) return !t.at(0).isDigit() && t.at(0) != '.';
    return false;
}

// In the grid, Enter opens the selected account as a double click does, and Esc returns to the
// form. True tells that the key was dealt with here.
bool TCadCtCtb::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridContabil) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        GridContabilDblClick();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        BtVoltarClick();
        return true;
    }
    return false;
}

// Esc goes back one step: it cancels an inclusion, leaves a consultation or the grid, and closes
// the window when idle. An operation still waiting for its code falls through to the reset at the
// end.
void TCadCtCtb::TeclaEsc() {
    if (modo_ == "I") {
        BtCancelarClick();
        return;
    }
    if (consulta_ || GridContabil->isVisible()) {
        // BtVoltarClick does not empty the fields, so the path continues to the clearing below.
        BtVoltarClick();
    } else if (BtCons->isEnabled()) {
        FechaJanela();
        // Returns right after closing, so the lines below do not touch a window that is going
        // away.
        return;
    }
    consulta_ = false;
    PHabilitaCampos(false);
    PCamposLimpa();
    HabilitaOpcao();
    if (GridContabil->isVisible()) BtVoltarClick();
}
