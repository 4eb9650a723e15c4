/*
 * Drives the supplier form between idle and its operations, and fills it from a stored supplier.
 * modo_ holds the operation ("I", "A", "E", "C", "P") and consulta_ tells whether it acts on a
 * supplier already on view; an operation button sets modo_ and calls PExecutaOpcao, and Volta
 * leads back to idle. MontaSqlFornece reads a supplier into fornece_, and PMostraDados copies it
 * to the fields and sets which buttons apply. Lookup lists are paired with code fields and
 * positioned from the code. Enter runs the field's check in TeclaEnter before the focus moves on,
 * while eventFilter handles hints, masks and lists that open by themselves.
 */
#include "backoffice/suppliers/ui/fcdforne.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/rotinasreceber.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/celulaguardada.h"
#include "platform/qt/edits.h"
#include "platform/qt/mascaracep.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "backoffice/customer-satellites/ui/listasuspensa.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/registries/registros.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/suppliers/ui/abrecontas.h"
#include "backoffice/suppliers/ui/fornecedoresglobais.h"
#include "backoffice/suppliers/ui/importcliente.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Set by the constructor, so it points to the instance created last. The destructor and Esquece
// clear it just when it still points to their own instance.
TFCdForne* FCdForne = nullptr;


// Empty until something is assigned to it, and calling an empty std::function throws, so a caller
// tests it first, as F2 does in TeclaPropria. The three openings below are kept in the same way.
std::function<void()>& TFCdForne::AbreTiposFornecedor() {
    static std::function<void()> f;
    return f;
}
std::function<void()>& TFCdForne::AbreCadastroClientes() {
    static std::function<void()> f;
    return f;
}
std::function<void(const std::string&)>& TFCdForne::AbreConfPesquisa() {
    static std::function<void(const std::string&)> f;
    return f;
}
std::function<void()>& TFCdForne::PesquisaCliente() {
    static std::function<void()> f;
    return f;
}

// con_ is a reference: a connection passed in must outlive the screen. Both row sets start empty
// rather than null, so they can be asked IsEmpty before anything is read. The controls are built
// first, then the signals and lists are tied to them, and the stored lists are loaded after that.
TFCdForne::TFCdForne(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("FCdForne", "Cadastro de Fornecedores", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      fornece_(std::make_unique<plat::RowSet>()),
      qfornec_(std::make_unique<plat::RowSet>()) {
    FCdForne = this;
    BtLista->setText(ToQString("Lista&gem"));
    BtSelecao = BotaoRegistro("BtSelecao", "Se&leção", this);
    BtEtiquetas = BotaoRegistro("BtEtiquetas", "E&tiquetas", this);
    BtImportar = BotaoRegistro("BtImportar", "&Importar", this);
    // The three extra buttons join the row of the inherited ones, at positions 6 to 8 counted from
    // zero. If the first item of that layout is not a box layout, they are left out of the row.
    if (auto* linha = qobject_cast<QBoxLayout*>(BtInc->parentWidget()->layout()->itemAt(0)->layout())) {
        linha->insertWidget(6, BtSelecao);
        linha->insertWidget(7, BtEtiquetas);
        linha->insertWidget(8, BtImportar);
    }
    MontaPesquisa();
    PanFornec = new QTabWidget(this);
    PanFornec->setObjectName("PanFornec");
    PanFornec->addTab(MontaDados(), "Dados");
    PanFornec->addTab(MontaHistorico(), ToQString("Histórico"));
    PanFornec->addTab(MontaContatos(), "Contatos");
    PanFornec->addTab(MontaLinhas(), "Linhas");
    corpo_->addWidget(PanFornec, 1);
    pnlNomeFornecedor = new QLabel(this);
    pnlNomeFornecedor->setObjectName("pnlNomeFornecedor");
    pnlNomeFornecedor->setStyleSheet("font-weight: bold; color: blue;");
    corpo_->addWidget(pnlNomeFornecedor);
    resize(697, 511);
    LigaSinais();
    LigaListas();
    // Back to the front from another window (a registry it opened, closed or left; one the main menu
    // opened; any other screen): the type, account and city lists are read again, so a row added
    // there is picked here at once. A list of this screen closing up (its drop-down is a window of
    // its own) and a message box going away are no return; a list that cannot be read again is not
    // told each time the screen comes back (its codes are still checked against the table).
    voltaDeRegistro_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // A null agora means no control of the application has the focus any more; the lists are
        // read when the focus comes into this window.
        if (!agora || !isAncestorOf(agora)) return;
        // parentWidget crosses window borders, so a drop-down belonging to this screen counts as
        // inside it. isAncestorOf would not do here, since it stops at the window.
        for (QWidget* w = antes; w; w = w->parentWidget())
            if (w == this) return;
        if (antes && qobject_cast<QMessageBox*>(antes->window())) return;
        try {
            ReleListas();
        } catch (const std::exception&) {
        }
    });

    // Creation.
    roda_ = std::make_unique<plat::qt::WheelFilter>(plat::qt::WheelFilter::Mode::ToKeys);
    buscaNomeFantasia_ = false;
    FornecedorBuscaPorCgcCpf = false;
    CarregaContasCaixa();
    CarregaTipos();
    CarregaContas();
    PLimpaCampos();
    CodCliente->show();
    MostraCliente->show();
    BtImportar->show();
    // The two free fields take their captions from the parameters; an empty caption hides both the
    // label and its field.
    const std::string livre1 = Paracad("CAMPOLIVREFORN1"), livre2 = Paracad("CAMPOLIVREFORN2");
    lblCampoLivre1->setText(ToQString(livre1));
    lblCampoLivre2->setText(ToQString(livre2));
    for (QWidget* w : std::initializer_list<QWidget*>{lblCampoLivre1, CampoLivre1}) w->setVisible(!livre1.empty());
    for (QWidget* w : std::initializer_list<QWidget*>{lblCampoLivre2, CampoLivre2}) w->setVisible(!livre2.empty());
    // The commission is shown just when its parameter is "1". Hidden or not, PMostraDados fills
    // it.
    const bool comissao = Paracad("COMISSAOFORNECEDOR") == "1";
    lblComissao->setVisible(comissao);
    ComissaoPerc->setVisible(comissao);
    PageHistorico->setCurrentIndex(0);
    PainelOCs->setVisible(UsaOrdemCompra);
    PageHistorico->setTabVisible(PageHistorico->indexOf(PageOCs), UsaOrdemCompra);
    CarregaTributarios();
    PCarregaLinhas();
    // Idle is set up in this order: no mode, fields locked, search hidden, then the buttons by
    // access level.
    modo_.clear();
    cmbCtbr->setCurrentIndex(-1);
    PDesabilitaCampos();
    MostraPesquisa(false);
    PHabilitaBotoes();
    // The supplier's fields are taller than a 768-line display leaves a window under a window
    // manager: the body scrolls there, the buttons and the status line stay on view.
    RolaCorpo();
    ObservaFilhos();
}

// The connection to the application's focusChanged is cut here by hand. Qt would drop it in the
// QObject destructor, but by then the members are gone, and the focus can still move while the
// child controls are being destroyed.
TFCdForne::~TFCdForne() {
    disconnect(voltaDeRegistro_);
    if (FCdForne == this) FCdForne = nullptr;
}

// Loading a list clears it and leaves nothing selected, so each load is followed by a search for
// the code still in its field. A code that is no longer in the list leaves the list blank and the
// field untouched.
void TFCdForne::ReleListas() {
    // Each list shows again the row of the code on view.
    CarregaTipos();
    MostraTipoFor->setCurrentIndex(MostraTipoFor->findData(ToQString(plat::Trim(Texto(CodTipo)))));
    CarregaContas();
    MostraCtCtBred->setCurrentIndex(MostraCtCtBred->findData(ToQString(plat::Trim(Texto(ContaRedu)))));
    CarregaContasCaixa();
    MostraCx->setCurrentIndex(MostraCx->findData(ToQString(plat::Trim(ContaCx->Value()))));
    // An empty city list has no state loaded yet, so there is nothing to read again. The reload
    // uses the state of the last load, kept in estadoCidades_, rather than what may be half typed
    // in Estado.
    if (MostraCidade->count() > 0) {
        CarregaCidades(estadoCidades_);
        PosicionaCidade(Texto(CodCidade));
    }
}

void TFCdForne::Esquece() {
    if (FCdForne == this) FCdForne = nullptr;
}

// ---- Small helpers.

std::string TFCdForne::Texto(QWidget* w) const {
    // The masked edit is tried before the plain line edit, so a masked field answers with its
    // Value and not with the text on display. A widget of none of the three kinds gives an empty
    // string. SetTexto follows the same order.
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(w)) return m->Value();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQString(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return FromQString(p->toPlainText());
    return {};
}

void TFCdForne::SetTexto(QWidget* w, const std::string& t) {
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(w)) m->SetValue(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(ToQString(t));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(ToQString(t));
}

std::string TFCdForne::Paracad(const char* coluna) { return cadforne::Parametro(con_, "PARACAD", coluna); }

std::string TFCdForne::Nivel() const { return NivelAcessoForm(std::string("FCdForne")); }

// True just for an offline station that is not the server; the server keeps the rights its users'
// level gives.
bool TFCdForne::Offline() {
    TTratamentoOffline t(con_);
    return t.verificaModoOffline() && !t.ehServidor();
}

// Each item shows the city name and carries the trimmed code as its data, which PosicionaCidade
// looks for. The list ends with nothing selected and CodCidade is not touched, so the caller
// positions it.
void TFCdForne::CarregaCidades(const std::string& estado) {
    estadoCidades_ = estado;
    MostraCidade->clear();
    plat::db::Query q(con_);
    q.SetSQL("Select * From Cidades Where Estado =:PEstado Order By Cidade");
    q.ParamByName("PEstado").AsString(estado);
    for (q.Open(); !q.Eof(); q.Next())
        MostraCidade->addItem(ToQString(q.FieldByName("CIDADE").AsString()),
                              ToQString(plat::Trim(q.FieldByName("CODCIDADE").AsString())));
    MostraCidade->setCurrentIndex(-1);
}

// The codes are compared as exact text, so "123" does not find "00123". A code outside the loaded
// state clears the selection and returns false.
bool TFCdForne::PosicionaCidade(const std::string& codigo) {
    const int i = MostraCidade->findData(ToQString(plat::Trim(codigo)));
    MostraCidade->setCurrentIndex(i);
    return i >= 0;
}

// Loads the state's cities and looks for the whole name regardless of case. CodCidade is written
// just when the name is found; on failure it keeps its value while the list stays blank.
bool TFCdForne::PosicionaCidadePorNome(const std::string& estado, const std::string& nome) {
    CarregaCidades(estado);
    const int i = MostraCidade->findText(ToQString(plat::AnsiUpperCase(plat::Trim(nome))), Qt::MatchFixedString);
    if (i < 0) return false;
    MostraCidade->setCurrentIndex(i);
    SetTexto(CodCidade, FromQString(MostraCidade->itemData(i).toString()));
    return true;
}

// The list shows the description and carries the trimmed code as data. As with the other loads,
// the selection is lost here and the caller restores it with findData.
void TFCdForne::CarregaTipos() {
    MostraTipoFor->clear();
    plat::db::Query q(con_);
    q.SetSQL("select CODTIPO, DESCTIPO from TIPOFOR order by DESCTIPO");
    for (q.Open(); !q.Eof(); q.Next())
        MostraTipoFor->addItem(ToQString(q.FieldByName("DESCTIPO").AsString()),
                               ToQString(plat::Trim(q.FieldByName("CODTIPO").AsString())));
    MostraTipoFor->setCurrentIndex(-1);
}

// Fills two controls from one query: the drop-down beside ContaRedu and the list used for the
// accounts per branch. Just accounts starting with 2 or 3 and marked 'A' in ANALSINT enter. A row
// of ListaContas keeps the reduced code in UserRole and the description in UserRole + 1, so nobody
// has to take its text apart.
void TFCdForne::CarregaContas() {
    MostraCtCtBred->clear();
    ListaContas->clear();
    plat::db::Query q(con_);
    q.SetSQL("select CONTAREDU, CONTAANAL, DESCRICAO from CONTACT where (CONTAANAL like '2%' or CONTAANAL like '3%') "
             "and ANALSINT = 'A' order by DESCRICAO, CONTAANAL");
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string redu = plat::Trim(q.FieldByName("CONTAREDU").AsString());
        const std::string desc = q.FieldByName("DESCRICAO").AsString();
        MostraCtCtBred->addItem(ToQString(desc), ToQString(redu));
        auto* item = new QListWidgetItem(ToQString(redu + "  " + plat::Trim(q.FieldByName("CONTAANAL").AsString()) + "  " + desc));
        item->setData(Qt::UserRole, ToQString(redu));
        item->setData(Qt::UserRole + 1, ToQString(desc));
        ListaContas->addItem(item);
    }
    MostraCtCtBred->setCurrentIndex(-1);
}

// Codes of exactly seven characters fill the 99.99.999 mask of ContaCx (2 + 2 + 3 digits); shorter
// ones are left out of the list.
void TFCdForne::CarregaContasCaixa() {
    MostraCx->clear();
    plat::db::Query q(con_);
    q.SetSQL("select CONTACX, DESCRICAO from PCONTAS where char_length(trim(CONTACX)) = 7 and DC = 'D' order by DESCRICAO");
    for (q.Open(); !q.Eof(); q.Next())
        MostraCx->addItem(ToQString(q.FieldByName("DESCRICAO").AsString()),
                          ToQString(plat::Trim(q.FieldByName("CONTACX").AsString())));
    MostraCx->setCurrentIndex(-1);
}

// The drop-down holds descriptions without data; the codes stay beside them in tributarios_, in
// the same order. PMostraDados goes through that vector to turn a stored code into a list row. A
// failure is thrown on with the original message.
void TFCdForne::CarregaTributarios() {
    tributarios_.clear();
    cmbCtbr->clear();
    try {
        plat::db::Query q(con_);
        q.SetSQL("SELECT COD_TRIBUTARIO, DESCRICAO FROM CADASTROTRIBUTARIO");
        for (q.Open(); !q.Eof(); q.Next()) {
            tributarios_.emplace_back(q.FieldByName("DESCRICAO").AsString(), q.FieldByName("COD_TRIBUTARIO").AsInteger());
            cmbCtbr->addItem(ToQString(tributarios_.back().first));
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + "\r" + "Exception");
    }
    cmbCtbr->setCurrentIndex(-1);
}

// Takes out the hyphen, the slash and the dot and nothing else: "11.222.333/4444-55" becomes
// "11222333444455". Any other character typed stays in the result.
std::string TFCdForne::CgcCpfDigitos() const {
    std::string d = CGCCPF->Value();
    for (const char* s : {"-", "/", "."}) d = plat::StringReplace(d, s, "", plat::rfReplaceAll);
    return plat::Trim(d);
}

// The digits are taken out before the mask changes and put back after it, so the number survives a
// change of kind. "F" gets the 11-digit mask and "J" the 14-digit one; an unknown kind gets no
// mask and a limit of 14, room for either number. literais sets the mask's second section, 1
// keeping the punctuation in the value and 0 leaving it out.
void TFCdForne::MascaraCgcCpf(const std::string& tipo, bool literais) {
    const std::string digitos = SomenteNumeros(CGCCPF->Value());
    const char* l = literais ? "1" : "0";
    if (tipo == "F") CGCCPF->SetEditMask(std::string("999.999.999-99;") + l + ";_");
    else if (tipo == "J") CGCCPF->SetEditMask(std::string("99.999.999/9999-99;") + l + ";_");
    else {
        CGCCPF->SetEditMask("");
        CGCCPF->setMaxLength(14);
    }
    CGCCPF->SetValue(digitos);
}

// The first tab is brought forward before the focus is given, as a field on a hidden tab is not on
// view to receive it. A disabled field is shown but not focused.
void TFCdForne::FocaDados(QWidget* w) {
    PanFornec->setCurrentIndex(0);
    if (w && w->isEnabled()) w->setFocus();
}

// Shows "code - name" below the tabs, so the supplier stays identified on every tab; with both
// empty the line is blank.
void TFCdForne::MostraEstado() {
    const std::string codigo = plat::Trim(Texto(CodFornec));
    const std::string nome = Texto(Nome);
    pnlNomeFornecedor->setText(ToQString(codigo.empty() && nome.empty() ? std::string() : codigo + " - " + nome));
}

// ---- Showing, activation, first paint, closing.

void TFCdForne::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    PConfiguraTela();
    FormActivate();
}

// In the program kProgramaSemContas names, the accounting and cash account fields are hidden along
// with their lists and buttons.
void TFCdForne::PConfiguraTela() {
    const bool esconde = TSessao::getInstancia().getSistema() == kProgramaSemContas;
    for (QWidget* w : std::initializer_list<QWidget*>{ContaRedu, MostraCtCtBred, BtIncluiConta, ContaCx, MostraCx,
                                                      BtIncluiContaCx})
        w->setVisible(!esconde);
    MostraPesquisa(false);
}

void TFCdForne::paintEvent(QPaintEvent* event) {
    TFRegistro::paintEvent(event);
    if (!primeiraPintura_) return;
    // Cleared before the message, because the message box runs its own event loop and this window
    // may be painted again meanwhile; otherwise the message would be opened once more from inside
    // itself.
    primeiraPintura_ = false;
    if (Paracad("INTEGRAWEBRETAGUARDA") == "S") {
        plat::ShowMessage(plat::MsgKind::Information,
                          "Função indisponível neste módulo\rFavor utilizar o módulo BillmodWEB.", "Informação");
        // The closing waits for the event loop, so the window is not closed in the middle of its
        // own painting. Inside an MDI area the surrounding subwindow is closed, as closing just
        // the form would leave its frame behind.
        QTimer::singleShot(0, this, [this] {
            if (auto* s = parentWidget(); s && s->inherits("QMdiSubWindow")) s->close();
            else close();
        });
    }
}

// Runs at each showing. The idle buttons are set again just when no operation is under way, since
// PHabilitaBotoes clears modo_ and would drop an inclusion in progress. With the option on and a
// carrier screen offering its data, an inclusion starts from that data.
void TFCdForne::FormActivate() {
    if (modo_.empty()) PHabilitaBotoes();
    TDadosTransportadora t;
    if (UsaTransportadoraFornecedor && TransportadoraAberta() && TransportadoraAberta()(t)) PCopiaDadosTransportadora();
}

void TFCdForne::PCopiaDadosTransportadora() {
    TDadosTransportadora t;
    if (!TransportadoraAberta() || !TransportadoraAberta()(t)) return;
    // The inclusion is started first because PExecutaOpcao clears the fields; filled in before it,
    // the carrier's data would be lost.
    modo_ = "I";
    PExecutaOpcao();
    SetTexto(Nome, t.nome);
    SetTexto(Endereco, t.endereco);
    SetTexto(Bairro, t.bairro);
    SetTexto(Estado, t.estado);
    // The cities of the state must be in the list before the code can be positioned in it.
    CarregaCidades(t.estado);
    SetTexto(CodCidade, t.codCidade);
    PosicionaCidade(t.codCidade);
    Cep->SetValue(t.cep);
    SetTexto(Fone, t.fone);
    SetTexto(Fax, t.fax);
    // The kind may come as a word or already as a letter: "Física" becomes "F", "Jurídica" becomes
    // "J", and anything else passes unchanged. The mask is set from it before the number goes in.
    const std::string tipo = t.pessoa == "Física" ? "F" : (t.pessoa == "Jurídica" ? "J" : t.pessoa);
    SetTexto(CodTipoPes, tipo);
    MostraTipoPes->setCurrentIndex(tipo == "F" ? 0 : (tipo == "J" ? 1 : -1));
    MascaraCgcCpf(tipo, false);
    CGCCPF->SetValue(SomenteNumeros(t.cgccpf));
    SetTexto(InscEst, t.inscEst);
    SetTexto(Contato, t.contato);
}

void TFCdForne::closeEvent(QCloseEvent* event) {
    FornecedorBuscaPorCgcCpf = false;
    roda_.reset();
    // The selection lives only beside this screen.
    FFiltroFo = nullptr;
    FechaSemPerguntar(event);
}

// ---- Idle state, modes.

void TFCdForne::PHabilitaBotoes() {
    // Back to idle: the mode and the record on view are forgotten before the buttons are set by
    // level. Level "3" gets all operations, "2" all but the exclusion, "1" the consultation and
    // the search; an unknown level gets none. The fields are not cleared here; Volta does that
    // before calling.
    EdicaoRecomeca();
    modo_.clear();
    consulta_ = false;
    SetPainel(0, "");
    for (QPushButton* b : {BtOk, BtCancelar, BtImportar, BtProximo, BtAnterior}) b->setEnabled(false);
    const std::string n = Nivel();
    if (n == "3" || n == "2") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSelecao, BtEtiquetas}) b->setEnabled(true);
        if (n == "2") BtExc->setEnabled(false);
        BtInc->setFocus();
    } else if (n == "1") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtLista, BtSelecao}) b->setEnabled(false);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtCons->setFocus();
    } else {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSelecao, BtEtiquetas}) b->setEnabled(false);
    }
    // Placed after the levels because it overrides them: an offline station includes, changes or
    // deletes suppliers just when CODFORNECEMP is "S", whatever the user's level.
    if (Offline() && Paracad("CODFORNECEMP") != "S") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc}) b->setEnabled(false);
        BtCons->setFocus();
    }
}

// Starts the operation the caller has put in modo_. The idle buttons are locked first. An
// inclusion then clears and opens the fields; a change or an exclusion acts on the supplier on
// view when consulta_ is set, and otherwise clears the form and asks for a code; a consultation
// clears and asks for one in every case.
void TFCdForne::PExecutaOpcao() {
    EdicaoRecomeca();
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista, BtSelecao, BtEtiquetas, BtAnterior, BtProximo})
        b->setEnabled(false);
    clbLinhas->setEnabled(false);
    btnConsultaCNPJ->setEnabled(false);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        SetPainel(1, "*** Para procurar o endereço pelo CEP - Tecle F9 ***");
        BtOk->setEnabled(true);
        BtImportar->setEnabled(true);
        // Cleared before enabling, since PHabilitaCampos looks at the chosen regime to decide
        // whether the detail list opens.
        PLimpaCampos();
        PHabilitaCampos();
        // Has to follow PHabilitaCampos, which opens this box for level "3": it stays closed
        // during an inclusion.
        Desativado->setEnabled(false);
        btnConsultaCNPJ->setEnabled(Texto(CodTipoPes) == "J");
        // With "M" the clerk types the supplier's code, so the focus starts there. With any other
        // value the code stays locked and the entry starts at the CNPJ/CPF.
        if (Paracad("CODFORNECEMP") == "M") {
            CodFornec->setEnabled(true);
            CodFornec->setFocus();
        } else {
            CodFornec->setEnabled(false);
            CGCCPF->setFocus();
        }
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        if (consulta_) {
            PHabilitaCampos();
            // The code is locked again after PHabilitaCampos, which opens it when codes are typed
            // by hand: the supplier on view keeps its code.
            CodFornec->setEnabled(false);
            Nome->setFocus();
            btnConsultaCNPJ->setEnabled(Texto(CodTipoPes) == "J");
        } else {
            BtOk->setEnabled(true);
            // No supplier on view yet: everything is locked except the code, which is what gets
            // asked for.
            PLimpaCampos();
            PDesabilitaCampos();
            BtOk->setEnabled(true);
            BtCancelar->setEnabled(true);
            CodFornec->setEnabled(true);
            CodFornec->setFocus();
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        // The supplier is already on view, so the exclusion goes straight to its own steps without
        // asking for a code.
        if (consulta_) {
            PExcluiFornecedor();
        } else {
            PLimpaCampos();
            PDesabilitaCampos();
            BtOk->setEnabled(true);
            BtCancelar->setEnabled(true);
            CodFornec->setEnabled(true);
            CodFornec->setFocus();
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        SetPainel(1, "Para procurar pelo CNPJ/CPF aperte F5");
        BtOk->setEnabled(true);
        PLimpaCampos();
        PDesabilitaCampos();
        BtCancelar->setEnabled(true);
        CodFornec->setEnabled(true);
        CodFornec->setFocus();
    }
}

void TFCdForne::BtIncClick() {
    modo_ = "I";
    PExecutaOpcao();
}

void TFCdForne::BtAltClick() {
    PanFornec->setCurrentIndex(0);
    recarrega_ = "S";
    modo_ = "A";
    PExecutaOpcao();
}

void TFCdForne::BtExcClick() {
    modo_ = "E";
    PExecutaOpcao();
}

void TFCdForne::BtConsClick() {
    modo_ = "C";
    PExecutaOpcao();
}

// Opens the editable fields as a block and then narrows them by mode, level and parameters. The
// later lines depend on coming after the block, and PExecutaOpcao narrows some of them further.
void TFCdForne::PHabilitaCampos() {
    const bool manual = Paracad("CODFORNECEMP") == "M";
    for (QWidget* w : std::initializer_list<QWidget*>{
             Nome, NomeFantasia, CodTipoPes, MostraTipoPes, CGCCPF, TipoFornec, MostraTipoFornec, cmbIdentificacao,
             CodTipo, MostraTipoFor, Contato, Endereco, Numero, Complemento, Bairro, Estado, CodCidade, MostraCidade,
             Cep, Fone, Fax, Celular, InscEst, InscMun, HomePage, EMail, CampoLivre1, CampoLivre2, ComissaoPerc,
             BtIncluiTipo, BtIncluiCidade, BtIncluiCliente, btnAtualizaEndereco, Observacao, BtOk, BtCancelar,
             clbLinhas, GridContatos})
        w->setEnabled(true);
    CodFornec->setEnabled(manual);
    Desativado->setEnabled(Nivel() == "3");
    // isHidden tells whether the field itself was hidden, so it also opens while its tab is not
    // the one in front.
    CodCliente->setEnabled(CodCliente->isVisible() || !CodCliente->isHidden());
    Observacao->setReadOnly(false);
    GridContatos->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The credit figures have no stored supplier to refer to during an inclusion.
    for (QWidget* w : std::initializer_list<QWidget*>{TotalGerado, TotalAproveitado, Disponivel})
        w->setEnabled(modo_ != "I");
    for (QWidget* w : std::initializer_list<QWidget*>{ContaRedu, MostraCtCtBred, BtIncluiConta})
        w->setEnabled(UsaIntegracaoContabil);
    // PARACTB is read just when the accounting integration is on; without both conditions the
    // button for accounts per branch disappears.
    const bool porFilial = UsaIntegracaoContabil && cadforne::Parametro(con_, "PARACTB", "CONTASPORFILIAL") == "S";
    btListarContas->setVisible(porFilial);
    btListarContas->setEnabled(porFilial);
    for (QWidget* w : std::initializer_list<QWidget*>{ContaCx, MostraCx, BtIncluiContaCx}) w->setEnabled(UsaIntegracaoCaixa);
    cmbCtbr->setEnabled(true);
    cmbRegime->setEnabled(true);
    // The detail belongs to the third regime of the list (index 2); with the others, or with none
    // chosen, it stays closed.
    cmbDetalhe->setEnabled(cmbRegime->currentIndex() == 2);
}

// BtOk and BtCancelar are left alone, so a caller can lock the form and still ask for a code. The
// contacts grid is not disabled but loses its edit triggers: it can still be scrolled, and
// PEnterContatos and eventFilter take the missing triggers as the sign of a read-only form.
void TFCdForne::PDesabilitaCampos() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             CodFornec, Nome, NomeFantasia, Desativado, CodTipoPes, MostraTipoPes, CGCCPF, TipoFornec,
             MostraTipoFornec, cmbIdentificacao, CodTipo, MostraTipoFor, Contato, Endereco, Numero, Complemento,
             Bairro, Estado, CodCidade, MostraCidade, Cep, Fone, Fax, Celular, InscEst, InscMun, HomePage, EMail,
             CodCliente, ContaRedu, MostraCtCtBred, ContaCx, MostraCx, CampoLivre1, CampoLivre2, ComissaoPerc,
             BtIncluiTipo, BtIncluiCidade, BtIncluiCliente, BtIncluiConta, BtIncluiContaCx, btnAtualizaEndereco,
             Observacao, clbLinhas, cmbCtbr, cmbRegime, cmbDetalhe, btnConsultaCNPJ, TotalGerado, TotalAproveitado,
             Disponivel})
        w->setEnabled(false);
    GridContatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Clears the fields together with the flags and remembered answers that belong to the supplier
// just left, so none of them carries over to the next one. The lookup lists keep their rows and
// lose just the selection.
void TFCdForne::PLimpaCampos() {
    ieBrancaAvisada_ = false;
    clientePesquisado_ = false;
    for (QLineEdit* e : {CodFornec, Nome, NomeFantasia, CodTipoPes, TipoFornec, CodTipo, Contato, Endereco, Numero,
                         Complemento, Bairro, Estado, CodCidade, Fone, Fax, Celular, InscEst, InscMun, HomePage, EMail,
                         CodCliente, MostraCliente, ContaRedu, ComissaoPerc, CampoLivre1, CampoLivre2})
        e->clear();
    CGCCPF->Clear();
    Cep->Clear();
    ContaCx->Clear();
    Observacao->clear();
    Desativado->setChecked(false);
    Ativo->hide();
    for (QComboBox* c : {MostraTipoPes, MostraTipoFornec, MostraTipoFor, MostraCidade, MostraCtCtBred, MostraCx, cmbCtbr,
                         cmbRegime, cmbDetalhe})
        c->setCurrentIndex(-1);
    cmbIdentificacao->setCurrentIndex(0);
    ResetaContatos();
    // The lines stay in the list and are just unticked; PMostraLinhas is called for them when a
    // supplier is shown.
    for (int i = 0; i < clbLinhas->count(); ++i) clbLinhas->item(i)->setCheckState(Qt::Unchecked);
    // An inclusion starts from an empty list of accounts, never from the last supplier shown.
    for (int r = 1; r < GridContas->rowCount(); ++r)
        for (int c = 1; c < 3; ++c)
            if (auto* it = GridContas->item(r, c)) it->setText("");
    for (QLineEdit* e : {TotalGerado, TotalAproveitado, Disponivel}) e->clear();
    GridCredito->setRowCount(0);
    PLimpaHistorico();
    consentimento_ = false;
    amarracaoRecusada_.clear();
    clienteRecusado_.clear();
    clienteAmarrado_.clear();
    digitosCgcCpf_.clear();
    PanFornec->setCurrentIndex(0);
    // Comes after the code and the name were cleared, as the line below the tabs is made from
    // them.
    MostraEstado();
}

void TFCdForne::MostraCampos(bool visiveis) { PanFornec->setVisible(visiveis); }

// A criterion left empty is neither put in the SQL nor bound, so the parameters given here must
// match those SqlFornece writes for the same three arguments. The rows are loaded into a new set
// before the swap, so a failing query keeps the previous supplier. When nobody matches, fornece_
// is replaced by an empty set and the answer is false.
bool TFCdForne::MontaSqlFornece(const std::string& codigo, const std::string& cgccpf, const std::string& nomeFantasia) {
    plat::db::Query q(con_);
    q.SetSQL(cadforne::SqlFornece(codigo, cgccpf, nomeFantasia));
    if (!codigo.empty()) q.ParamByName("PCODFORNEC").AsString(codigo);
    if (!cgccpf.empty()) q.ParamByName("PCGCCPF").AsString(cgccpf);
    if (!nomeFantasia.empty()) q.ParamByName("PNOMEFANTASIA").AsString(nomeFantasia);
    q.Open();
    auto novo = std::make_unique<plat::RowSet>();
    novo->LoadFromQuery(q);
    fornece_ = std::move(novo);
    fornece_->First();
    return !fornece_->IsEmpty();
}

void TFCdForne::PMostraDados() {
    // A code in codNavega_ is read first, padded to six digits: "123" looks for "000123". If it is
    // not found the form stays as it was. With codNavega_ empty, the supplier already in fornece_
    // is shown.
    if (!codNavega_.empty()) {
        if (!MontaSqlFornece(StrZero(codNavega_, 6), "", "")) return;
    }
    if (fornece_->IsEmpty()) return;
    // A column the query did not bring and a null one both read as empty text, so the lines below
    // need no checks of their own.
    auto campo = [this](const char* nome) {
        if (!fornece_->FindField(nome)) return std::string();
        const plat::RowField f = fornece_->FieldByName(nome);
        return f.IsNull() ? std::string() : f.AsString();
    };
    // Empty or non-numeric content gives the default.
    auto inteiro = [&](const char* nome, int padrao) {
        const std::string t = plat::Trim(campo(nome));
        return t.empty() ? padrao : plat::StrToIntDef(t, padrao);
    };
    // Just "N" marks a supplier as inactive; null or any other value counts as active.
    const bool desativado = plat::Trim(campo("ATIVO")) == "N";
    Ativo->setVisible(desativado);
    Desativado->setChecked(desativado);
    Desativado->setStyleSheet(desativado ? "color: red;" : "");
    SetTexto(CodFornec, plat::Trim(campo("CODFORNEC")));
    SetTexto(Nome, campo("NOME"));
    SetTexto(NomeFantasia, campo("NOMEFANTASIA"));
    SetTexto(CodTipo, plat::Trim(campo("CODTIPO")));
    MostraTipoFor->setCurrentIndex(MostraTipoFor->findData(ToQString(plat::Trim(campo("CODTIPO")))));
    SetTexto(Contato, campo("CONTATO"));
    SetTexto(Endereco, campo("ENDERECO"));
    SetTexto(Numero, campo("NUMERO"));
    SetTexto(Complemento, campo("COMPLEMENTO"));
    SetTexto(Bairro, campo("BAIRRO"));
    const std::string uf = plat::Trim(campo("ESTADO"));
    SetTexto(Estado, uf);
    // Loaded before the city is positioned, since the search runs over this state's list.
    CarregaCidades(uf);
    SetTexto(CodCidade, plat::Trim(campo("CODCIDADE")));
    // The list is searched by exact text, so the code is tried padded to five digits first ("123"
    // as "00123") and then as it is stored.
    PosicionaCidade(StrZero(plat::Trim(campo("CODCIDADE")), 5));
    if (MostraCidade->currentIndex() < 0) PosicionaCidade(campo("CODCIDADE"));
    plat::qt::MascaraCep(Cep);
    Cep->SetValue(plat::Trim(campo("CEP")));
    SetTexto(Fone, FormataTelefone(campo("FONE")));
    SetTexto(Fax, FormataTelefone(campo("FAX")));
    SetTexto(Celular, FormataTelefone(campo("CELULAR")));
    const std::string tipo = plat::Trim(campo("PESSOA_FJ"));
    SetTexto(CodTipoPes, tipo);
    MostraTipoPes->setCurrentIndex(tipo == "F" ? 0 : (tipo == "J" ? 1 : -1));
    // The mask goes in before the number. Any kind other than "J" is shown under the CPF mask.
    CGCCPF->SetEditMask(tipo == "J" ? "99.999.999/9999-99;0;_" : "999.999.999-99;0;_");
    CGCCPF->SetValue(plat::Trim(campo("CGCCPF")));
    SetTexto(InscEst, campo("INSCEST"));
    SetTexto(InscMun, campo("INSCMUNICIPAL"));
    SetTexto(HomePage, campo("HOMEPAGE"));
    SetTexto(EMail, campo("EMAIL"));
    SetTexto(CampoLivre1, campo("CAMPOLIVRE1"));
    SetTexto(CampoLivre2, campo("CAMPOLIVRE2"));
    SetTexto(Observacao, campo("OBSERVACAO"));
    SetTexto(ContaRedu, plat::Trim(campo("CTCTBRED")));
    MostraCtCtBred->setCurrentIndex(MostraCtCtBred->findData(ToQString(plat::Trim(campo("CTCTBRED")))));
    ContaCx->SetEditMask("99.99.999;0;_");
    ContaCx->SetValue(plat::Trim(campo("CONTACX")));
    MostraCx->setCurrentIndex(MostraCx->findData(ToQString(plat::Trim(campo("CONTACX")))));
    const std::string comissao = plat::Trim(campo("COMISSAO"));
    // A null commission stays blank, so it can be told from one of 0.00.
    SetTexto(ComissaoPerc, comissao.empty() ? std::string() : plat::FormatFloat("0.00", fornece_->FieldByName("COMISSAO").AsFloat()));
    const std::string codCli = plat::Trim(campo("CODCLIENTE"));
    SetTexto(CodCliente, codCli);
    std::string nomeCli;
    MostraCliente->clear();
    if (!codCli.empty() && cadforne::NomeCliente(con_, codCli, nomeCli)) SetTexto(MostraCliente, nomeCli);
    const int natureza = inteiro("TIPOFORNECE", 0);
    SetTexto(TipoFornec, natureza > 0 ? std::to_string(natureza) : std::string());
    // The stored number counts from 1 and the list from 0: 3 selects row 2. Outside 1 to 7 nothing
    // is selected, though a positive number still appears in TipoFornec.
    MostraTipoFornec->setCurrentIndex(natureza >= 1 && natureza <= 7 ? natureza - 1 : -1);
    cmbIdentificacao->setCurrentIndex(inteiro("IDENTIFICACAO", 0) == 1 ? 1 : 0);
    // Here the stored number is the list row itself, 0 to 2. 99 is the default for an empty column
    // and, like any number out of range, selects nothing.
    const int regime = inteiro("REGIMETRIBUTARIO", 99), detalhe = inteiro("DETALHE_REGIME", 99);
    cmbRegime->setCurrentIndex(regime == 99 || regime < 0 || regime > 2 ? -1 : regime);
    cmbDetalhe->setCurrentIndex(detalhe == 99 || detalhe < 0 || detalhe > 2 ? -1 : detalhe);
    cmbCtbr->setCurrentIndex(-1);
    const int ctbr = inteiro("CARACTERISTICA_TRIBUTARIA", 99);
    // cmbCtbr holds descriptions without codes, so the code is found in tributarios_ and its
    // description is then looked up in the list.
    for (std::size_t i = 0; i < tributarios_.size(); ++i)
        if (tributarios_[i].second == ctbr) cmbCtbr->setCurrentIndex(cmbCtbr->findText(ToQString(tributarios_[i].first)));
    if (UsaIntegracaoContabil) PMostraContasFiliais();
    PCarregaContatos();
    PMostraHistorico();
    PMostraLinhas();
    PCarregaFiliaisCredito();
    // Stepping between suppliers makes sense just while consulting or searching. In those modes
    // the level also decides whether the record on view may be changed or deleted.
    const bool navega = modo_ == "C" || modo_ == "P";
    BtAnterior->setEnabled(navega);
    BtProximo->setEnabled(navega);
    if (navega) PTestaPermissao();
    for (QWidget* w : std::initializer_list<QWidget*>{TotalGerado, TotalAproveitado, Disponivel}) w->setEnabled(navega);
    MostraEstado();
}

// The level opens the buttons first and the offline rules close them afterwards, so the stricter
// of the two wins.
void TFCdForne::PTestaPermissao() {
    const std::string n = Nivel();
    if (n == "3") {
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
    } else if (n == "2") {
        BtAlt->setEnabled(true);
    }
    if (!Offline()) return;
    if (Paracad("CODFORNECEMP") != "S") {
        BtAlt->setEnabled(false);
        BtExc->setEnabled(false);
        // An exclusion already chosen is told why it cannot go on and is cancelled;
        // BtCancelarClick asks for no confirmation in this mode.
        if (modo_ == "E") {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Não é possível excluir este fornecedor pois existe integração offline e o mesmo só "
                              "poderá ser excluído no servidor.",
                              "Alerta");
            BtCancelarClick();
        }
        return;
    }
    const std::string codigo = plat::Trim(Texto(CodFornec));
    // The first two digits of a supplier's code are compared with those of the company logged in:
    // for a company starting with "03", supplier "030015" may be deleted and "010015" may not. The
    // change stays open in both cases.
    if (!codigo.empty() && plat::LeftStr(codigo, 2) != plat::LeftStr(plat::Trim(CodEmpresaLogada), 2)) {
        BtExc->setEnabled(false);
        if (modo_ == "E") {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Não é possível excluir este fornecedor pois o mesmo não pertence a esta filial.", "Alerta");
            BtCancelarClick();
        }
    }
}

// The common way back to idle. codNavega_ is emptied too, otherwise the next PMostraDados would
// read the old supplier again instead of the one just loaded.
void TFCdForne::Volta() {
    if (listaContasAberta_) btFecharContasClick();
    PLimpaCampos();
    PDesabilitaCampos();
    PHabilitaBotoes();
    codNavega_.clear();
    FornecedorBuscaPorCgcCpf = false;
    buscaNomeFantasia_ = false;
    cmbCtbr->setCurrentIndex(-1);
}

void TFCdForne::BtCancelarClick() {
    // Just an inclusion or a change has typed data to lose, so just those ask, with No as the
    // default.
    if ((modo_ == "I" || modo_ == "A") &&
        plat::ShowMessage(plat::MsgKind::Confirmation, "Deseja realmente abortar esta operação?", "Confirmação",
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) != plat::MsgButton::Yes)
        return;
    // With the search grid open, cancelling leaves the search and not the whole operation.
    if (GridFornecedor->isVisible()) {
        BtVoltarClick();
        return;
    }
    Volta();
}

// Enter in the accounts per branch. An empty code, or the cursor outside the code column, opens
// the list to choose from; a known code gets its description and the cursor goes down a row, from
// the last one to the close button. Rows are handled from 1 on.
void TFCdForne::PEnterContas() {
    if (modo_ != "I" && modo_ != "A") return;
    const int l = GridContas->currentRow();
    if (l < 1) return;
    auto* celula = GridContas->item(l, 1);
    const std::string codigo = celula ? plat::Trim(FromQString(celula->text())) : std::string();
    if (GridContas->currentColumn() != 1 || codigo.empty()) {
        ListaContas->show();
        ListaContas->setFocus();
        return;
    }
    std::string descricao;
    if (!cadforne::DescricaoConta(con_, codigo, descricao)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Conta não cadastrada.", "Alerta");
        // A row read from storage stays as it is, to be mended: emptied, the next Ok would store the
        // supplier without it.
        if (!plat::qt::VeioGuardada(celula))
            for (int c = 1; c < 3; ++c)
                if (auto* it = GridContas->item(l, c)) it->setText(QString());
        return;
    }
    if (auto* it = GridContas->item(l, 2)) it->setText(ToQString(descricao));
    if (l + 1 < GridContas->rowCount()) GridContas->setCurrentCell(l + 1, 1);
    else btFecharContas->setFocus();
}

void TFCdForne::PEnterContatos() {
    if (GridContatos->editTriggers() == QAbstractItemView::NoEditTriggers) return;
    // Contacts start at row 1; with no current cell, or with the cursor in row 0, the work begins
    // at the first contact's name.
    const int l = std::max(1, GridContatos->currentRow());
    const int c = std::max(0, GridContatos->currentColumn());
    // After a warning about a repeated name, this one Enter just clears the flag and leaves the
    // cursor where it is.
    if (duplicadoAvisado_) {
        duplicadoAvisado_ = false;
        return;
    }
    auto* nome = GridContatos->item(l, 0);
    if (!nome || nome->text().trimmed().isEmpty()) {
        plat::ShowMessage(plat::MsgKind::Information, "O nome do contato não pode ficar em branco.", "Informação");
        GridContatos->setCurrentCell(l, 0);
        return;
    }
    // Enter walks along the columns; from the last one it goes to the name in the last row, after
    // AjustaLinhasContatos when the cursor was already in that row.
    if (c + 1 < GridContatos->columnCount()) {
        GridContatos->setCurrentCell(l, c + 1);
        return;
    }
    if (l == GridContatos->rowCount() - 1) AjustaLinhasContatos();
    GridContatos->setCurrentCell(GridContatos->rowCount() - 1, 0);
}

// Works just during an inclusion or a change, and not for levels "1" and "2". The texts below move
// up one row and the last row is dropped: deleting the first of A, B and an empty row leaves B and
// the empty one.
void TFCdForne::PExcluiContato() {
    const std::string n = Nivel();
    if ((modo_ != "I" && modo_ != "A") || n == "1" || n == "2") return;
    const int atual = GridContatos->currentRow();
    if (atual < 1) return;
    if (plat::ShowMessage(plat::MsgKind::Confirmation, "Deseja excluir este contato?", "Confirmação",
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) != plat::MsgButton::Yes)
        return;
    // Keeps the grid's own signals quiet while the texts move, so no handler sees a half-shifted
    // list.
    QSignalBlocker b(GridContatos);
    for (int l = atual; l + 1 < GridContatos->rowCount(); ++l)
        for (int c = 0; c < GridContatos->columnCount(); ++c) {
            auto* de = GridContatos->item(l + 1, c);
            if (auto* para = GridContatos->item(l, c)) para->setText(de ? de->text() : QString());
        }
    // With a single contact row left, it is emptied instead of removed, so there is still a row to
    // type in.
    if (GridContatos->rowCount() > 2) GridContatos->removeRow(GridContatos->rowCount() - 1);
    else
        for (int c = 0; c < GridContatos->columnCount(); ++c)
            if (auto* it = GridContatos->item(1, c)) it->setText(QString());
}

void TFCdForne::BtListagemClick(int tag) { TFFiltroFo::Executa(tag, this, &con_); }

void TFCdForne::btnVideoTreiClick() { AbreVideo("CADFORNE"); }

// ---- Keys.

bool TFCdForne::TeclaEnter(QObject* obj) {
    // Enter is not taken over in the notes, where it breaks the line, nor while the accounts per
    // branch are open.
    if (obj == Observacao || listaContasAberta_) return false;
    using Check = bool (TFCdForne::*)();
    // Holds the check that belongs to the field, if it has one. A check that fails uses up the
    // key, so the focus stays for the correction; when it passes, the base class carries on with
    // the key.
    Check c = nullptr;
    if (obj == CodFornec) {
        // Letters are refused here with their own message, before FValidaCodigo runs; an empty
        // code goes on to that check.
        if (!EhInteiro(plat::Trim(Texto(CodFornec))) && !plat::Trim(Texto(CodFornec)).empty()) {
            plat::ShowMessage(plat::MsgKind::Information, "Código inválido (caracteres não numéricos).", "Informação");
            CodFornec->clear();
            CodFornec->setFocus();
            return true;
        }
        c = &TFCdForne::FValidaCodigo;
    } else if (obj == Nome) c = &TFCdForne::FValidaNome;
    else if (obj == NomeFantasia) c = &TFCdForne::NomeFantasiaExit2;
    else if (obj == CodTipo || obj == MostraTipoFor) c = &TFCdForne::FValidaTipo;
    else if (obj == Endereco) c = &TFCdForne::FValidaEndereco;
    else if (obj == Numero) c = &TFCdForne::FValidaNumero;
    else if (obj == Bairro) c = &TFCdForne::FValidaBairro;
    else if (obj == Estado) c = &TFCdForne::FValidaEstado;
    else if (obj == CodCidade || obj == MostraCidade) c = &TFCdForne::FValidaCidade;
    else if (obj == Cep) {
        // The address is looked up by CEP just when street, district, state and city are all
        // empty, so nothing already typed is overwritten.
        if (plat::Trim(Texto(Endereco)).empty() && plat::Trim(Texto(Bairro)).empty() && plat::Trim(Texto(Estado)).empty() &&
            plat::Trim(Texto(CodCidade)).empty())
            PAtualizaEndereco();
        c = &TFCdForne::FValidaCep;
    } else if (obj == CodTipoPes || obj == MostraTipoPes) c = &TFCdForne::FValidaTipoPessoa;
    else if (obj == CGCCPF) c = &TFCdForne::FValidaCgcCpf;
    // The municipal registration's exit checks the state registration, another field: Enter's only.
    else if (obj == InscEst || (obj == InscMun && !SaidaPorTab())) c = &TFCdForne::FValidaInscEstadual;
    else if (obj == ContaRedu || obj == MostraCtCtBred) c = &TFCdForne::FValidaContaContabil;
    else if (obj == ContaCx || obj == MostraCx) c = &TFCdForne::FValidaContaCaixa;
    else if (obj == CodCliente) c = &TFCdForne::CodClienteExit2;
    else if (obj == TipoFornec) c = &TFCdForne::FValidaTipoFornecedor;
    else if (obj == EMail && (modo_ == "I" || modo_ == "A")) c = &TFCdForne::FValidaEmail;
    else if (obj == EdtPesquisa && !SaidaPorTab()) {
        BtLocalizarClick();
        return true;
    }
    if (c) {
        // The screen's own focus: a message box or a search the check opened leaves the window
        // inactive for a while, without a focused control of the application's.
        QWidget* antes = window()->focusWidget();
        if (!(this->*c)()) return true;
        // A check that moved the focus itself (to the name, the CNPJ/CPF...) keeps it there.
        if (window()->focusWidget() != antes) return true;
    }
    return TFRegistro::TeclaEnter(obj);
}

bool TFCdForne::SobeLivre(QObject* obj) {
    return obj == Observacao || qobject_cast<QComboBox*>(obj) != nullptr;
}

// Each Esc undoes one level, the innermost first: an open drop-down, the accounts per branch, the
// notes, the search grid, and then the operation itself. In idle it closes the screen. Changing
// the order would make Esc drop an operation while something is still open over it.
void TFCdForne::TeclaEsc() {
    QWidget* f = QApplication::focusWidget();
    if (auto* c = qobject_cast<QComboBox*>(f); c && c->view() && c->view()->isVisible()) {
        c->hidePopup();
        return;
    }
    if (listaContasAberta_) {
        btFecharContasClick();
        return;
    }
    if (f == Observacao) {
        focusNextChild();
        return;
    }
    if (GridFornecedor->isVisible()) {
        BtVoltarClick();
        return;
    }
    if (modo_.empty()) {
        if (auto* s = parentWidget(); s && s->inherits("QMdiSubWindow")) s->close();
        else close();
        return;
    }
    if ((modo_ == "I" || modo_ == "A") &&
        plat::ShowMessage(plat::MsgKind::Confirmation, "Deseja realmente abortar esta operação?", "Confirmação",
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) != plat::MsgButton::Yes)
        return;
    Volta();
}

// True means the key was dealt with here; any other key goes on to the table.
bool TFCdForne::TeclaGrade(QObject* obj, QKeyEvent* k) {
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (obj == GridFornecedor && enter) {
        PSelecionaPesquisa();
        return true;
    }
    // The description is not typed: a character there goes back to the account code.
    if (obj == GridContas && GridContas->currentColumn() == 2 && !k->text().isEmpty() && k->text().at(0).isPrint() &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        GridContas->setCurrentCell(std::max(1, GridContas->currentRow()), 1);
        return true;
    }
    if (obj == GridContas && (enter || k->key() == Qt::Key_Escape)) {
        if (k->key() == Qt::Key_Escape) btFecharContasClick();
        else PEnterContas();
        return true;
    }
    if (obj == GridContatos && enter) {
        PEnterContatos();
        return true;
    }
    if (obj == GridContatos && k->key() == Qt::Key_Delete) {
        PExcluiContato();
        return true;
    }
    return false;
}

bool TFCdForne::TeclaPropria(QObject* obj, QKeyEvent* k) {
    // A hint in the second panel lasts until the next key that reaches this method.
    SetPainel(1, "");
    (void)obj;
    // The shortcut obeys its button's state, but the key counts as handled even when the button is
    // unavailable.
    auto aperta = [](QPushButton* b) {
        if (b->isEnabled() && b->isVisible()) b->click();
        return true;
    };
    switch (k->key()) {
        case Qt::Key_F5:
            if (modo_.empty()) return aperta(BtCons);
            // While a code is still being asked for, F5 changes what the supplier is searched by;
            // once one is on view it does nothing.
            if ((modo_ == "A" || modo_ == "E" || modo_ == "C") && !consulta_) PCicloPesquisa();
            return true;
        case Qt::Key_F7: return aperta(BtSelecao);
        case Qt::Key_F9:
            // F9 just takes the clerk to the CEP; the address is looked up by the Enter that
            // follows there, in TeclaEnter.
            if (modo_ == "I") Cep->setFocus();
            return true;
        case Qt::Key_F11:
            if (Endereco->isEnabled()) PProcuraEndereco();
            return true;
        case Qt::Key_F12: return aperta(btListarContas);
        case Qt::Key_F2:
            // F2 opens the register behind the code field that has the focus. Those openings may
            // be empty, hence the tests. When the clerk comes back, the focusChanged handler of
            // the constructor reads the lists again, so a new row can be chosen at once.
            if (obj == CodTipo) {
                if (AbreTiposFornecedor()) AbreTiposFornecedor()();
                return true;
            }
            if (obj == CodCidade) {
                TRegistrosCliente::Abre("TCadCid", "Cadastro de Cidades");
                return true;
            }
            if (obj == ContaRedu) {
                if (abrecontas::ContasContabeis()) abrecontas::ContasContabeis()();
                return true;
            }
            if (obj == ContaCx) {
                if (abrecontas::ContasCaixa()) abrecontas::ContasCaixa()();
                return true;
            }
            return false;
        default: return false;
    }
}

// The pairs serve both here, for what happens when a list closes, and in eventFilter, which opens
// a list whose code is still empty. A new lookup has to be added to this table to get both
// behaviours.
void TFCdForne::LigaListas() {
    // Each lookup and the field that holds its code.
    consultas_ = {{MostraTipoFor, CodTipo}, {MostraCidade, CodCidade}, {MostraTipoPes, CodTipoPes},
                  {MostraCtCtBred, ContaRedu}, {MostraCx, ContaCx}, {MostraTipoFornec, TipoFornec}};
    for (const auto& [lista, codigo] : consultas_) {
        const bool natureza = lista == MostraTipoFornec;
        new satelites::FechamentoLista(lista, [this, lista, codigo, natureza](int tecla) {
            if (tecla == Qt::Key_Escape) {
                // Esc on an open list gives up the choice: the code is emptied and asked for again.
                SetTexto(codigo, "");
                lista->setCurrentIndex(-1);
                codigo->setFocus();
            } else if (!natureza && !satelites::TeclaFechaSemSeguir(tecla)) {
                // After a choice the focus goes on to the next field, unless the closing key is
                // one that should not advance. The list beside TipoFornec does not advance from
                // here.
                focusNextChild();
            }
        }, qobject_cast<QLineEdit*>(codigo));
    }
}

bool TFCdForne::eventFilter(QObject* obj, QEvent* event) {
    // An open list's own window and keys are the list's.
    if (auto* w = qobject_cast<QWidget*>(obj); w && w->window()->inherits("QComboBoxPrivateContainer")) return false;
    // In these cases the clerk has not really left the field, so the hints, the masks, the phone
    // formatting and the contact check below are skipped.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason ||
         static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason))
        return TFRegistro::eventFilter(obj, event);  // a list opening or closing, another window for a while
    if (event->type() == QEvent::FocusIn) {
        for (const auto& [lista, codigo] : consultas_)
            if (obj == lista && lista != MostraTipoFornec && ultimaTecla_ == 13 && plat::Trim(Texto(codigo)).empty()) {
                // Reached with Enter and no code: the list drops (the person kind on its first kind), unless
                // a check on the way sent the focus elsewhere (the city wants its state first).
                QTimer::singleShot(0, lista, [this, lista] {
                    // This runs once the focus change is over, so both conditions are tested
                    // again: a check may have moved the focus or locked the list in the meantime.
                    if (!lista->hasFocus() || !lista->isEnabled()) return;
                    // The list may still hold another state's cities, so it is read for the state
                    // now typed.
                    if (lista == MostraCidade) CarregaCidades(plat::Trim(Texto(Estado)));
                    lista->showPopup();
                    // The kinds open on their first row, highlighted, so the first Down goes to the
                    // second; the row is only shown, the code stays as it was until the clerk chooses.
                    if ((lista == MostraTipoPes || lista == MostraTipoFor) && lista->count() > 0 &&
                        lista->currentIndex() < 0)
                        lista->view()->selectionModel()->setCurrentIndex(
                            lista->model()->index(0, lista->modelColumn()), QItemSelectionModel::ClearAndSelect);
                });
            }
        if (obj == cmbRegime || obj == cmbDetalhe || obj == cmbCtbr) {
            auto* c = static_cast<QComboBox*>(obj);
            // These three lists open whenever they are reached, by any key or click. The opening
            // waits for the event loop so that the focus change ends first, and it is dropped if
            // the list has lost the focus by then.
            QTimer::singleShot(0, c, [c] {
                if (c->hasFocus() && c->isEnabled()) c->showPopup();
            });
        }
        if (obj == Observacao) DicaMemo->show();
        else if (obj == Endereco) SetPainel(1, "*** Para procurar o endereço - Tecle F11 ***");
        else if (obj == CodTipo) SetPainel(1, "Clique no botão ao lado ou aperte F2 para incluir um Tipo de Fornecedor.");
        else if (obj == CodCidade || obj == MostraCidade) {
            // A city needs its state first.
            if (ultimaTecla_ == 13 && Estado->isEnabled() && !FValidaEstado()) return TFRegistro::eventFilter(obj, event);
            if (obj == CodCidade) SetPainel(1, "Clique no botão ao lado ou aperte F2 para incluir uma cidade.");
        }
        else if (obj == ContaRedu) SetPainel(1, "Clique no botão ao lado ou aperte F2 para incluir uma Conta Contábil.");
        else if (obj == ContaCx) {
            SetPainel(1, "Clique no botão ao lado para incluir uma Conta Caixa.");
            ContaCx->SetEditMask("99.99.999;1;_");
        } else if (obj == Cep) plat::qt::MascaraCep(Cep);
        else if (obj == CGCCPF) {
            const std::string t = Texto(CodTipoPes);
            // While the person kind is unknown the field takes up to 14 characters without a mask,
            // so either number fits. A search by CNPJ/CPF keeps the mask it has.
            if (t != "F" && t != "J" && !FornecedorBuscaPorCgcCpf) MascaraCgcCpf("", false);
            if (modo_ == "C" && FornecedorBuscaPorCgcCpf) SetPainel(1, "Informe o CNPJ/CPF.");
        } else if (obj == Fone || obj == Fax || obj == Celular) {
            auto* e = static_cast<QLineEdit*>(obj);
            // Phone numbers are edited as bare digits and formatted again on leaving, in the
            // FocusOut branch below.
            e->setText(ToQString(ApenasDigitos(FromQString(e->text()))));
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto* saida = static_cast<QFocusEvent*>(event);
        QWidget* novo = QApplication::focusWidget();
        // A cell editor opening inside the grid also takes the focus from it; that is not leaving
        // the contacts, hence the test on the new focus. A read-only grid has nothing to check.
        if (obj == GridContatos && saida->reason() != Qt::PopupFocusReason && !(novo && GridContatos->isAncestorOf(novo)) &&
            GridContatos->editTriggers() != QAbstractItemView::NoEditTriggers) {
            // Leaving the contacts: the phone or fax under the cursor shows formatted; no name twice.
            const int l = GridContatos->currentRow(), c = GridContatos->currentColumn();
            if (l >= 1 && (c == 1 || c == 4))
                if (auto* it = GridContatos->item(l, c)) it->setText(ToQString(FormataTelefone(FromQString(it->text()))));
            FValidaContatos();
        }
        if (obj == Observacao) DicaMemo->hide();
        else if (obj == Fone || obj == Fax || obj == Celular) {
            auto* e = static_cast<QLineEdit*>(obj);
            e->setText(ToQString(FormataTelefone(FromQString(e->text()))));
        }
    }
    // The base class sees the event after the work above, so what is done here adds to its
    // handling of focus and keys and does not replace it.
    return TFRegistro::eventFilter(obj, event);
}
