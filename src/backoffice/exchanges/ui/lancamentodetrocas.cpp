// The exchange entry screen: construction, the idle state, modes, the header (number, date,
// credit customer), loading a recorded exchange, the exchange-items grid, keys and side buttons.
#include "backoffice/exchanges/ui/lancamentodetrocas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "core/acessos.h"
#include "core/campoutil.h"
#include "core/conexao.h"
#include "core/ui/menuprin.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/messageutil.h"
#include "core/usorotina.h"
#include "dav/erros.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/edits.h"
#include "platform/qt/paginas.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/permissaousuariotroca.h"
#include "parameters/parametrosbo.h"
#include "pos-records/parameters/paradivemp.h"
#include "backoffice/authorisation/ui/senhaliberacao.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/permissoes.h"
#include "backoffice/exchanges/trocadao.h"
#include "backoffice/exchanges/ui/configuratrocas.h"
#include "backoffice/exchanges/ui/consultatrocas.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/motivostrocas.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Set as the last step of the constructor and cleared by FormClose or the destructor, in both
// places only while it still points to the screen going away, so closing an older screen does not
// wipe the pointer of a newer one.
TFrmLancamentoDeTrocas* FrmLancamentoDeTrocas = nullptr;

namespace {

// The ini section that ativaPreferencias reads and GravaPreferencias writes; both must use the
// same name or saved settings are not found again.
const char* const kSecao = "LancamentoDeTrocas";
// Indexed by mode button number minus one: 1 gives I, 2 A, 3 E, 4 C, 5 L and 6 P. The comparisons
// with Modo across the screen depend on these letters.
const char* const kModosLancamento = "IAECLP";
// Runs parallel to kModosLancamento, so number 5 pairs "L" with "Imprimir". Adding or moving a
// mode means changing both tables, the number list in montaTela and the range test in
// btnModoClick.
const char* const kDicasModo[] = {"Inclusão", "Alteração", "Exclusão", "Consulta", "Imprimir", "Pesquisa"};

// The exchange settings belong to the top-level users of the settings (by default TORVEL and QUBEX).
bool UsuarioMestre(const std::string& usuario) { return EhUsuarioTopo(usuario); }

// The user the refusal sends the clerk to: the first top-level user.
std::string UsuarioDaConfiguracao() { return UsuariosTopo().empty() ? std::string("TORVEL") : UsuariosTopo().front(); }

// The key codes the screen's fields compare with.
int CodigoTecla(const QKeyEvent* k) {
    // Return and the keypad's Enter both become 13, the value the exit checks and the frames look
    // for. A key not listed keeps Qt's own value, which is why FormKeyDown can compare the
    // function keys and the minus sign with Qt constants while it compares Enter, Esc, Tab and
    // Delete with plain numbers.
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    case Qt::Key_Comma:
    case Qt::Key_Period: return (k->modifiers() & Qt::KeypadModifier) ? 110 : k->key();
    default: return k->key();
    }
}

} // namespace

// Answers a reference to a static function object, so an assignment through it replaces the
// behaviour for the whole process. The callers here test it for emptiness first; an emptied one
// simply skips the marking. It runs on the header before PossuiControleEntrega is read to enable
// the delivery button.
std::function<void(TTroca_cab&)>& TFrmLancamentoDeTrocas::GetEntregasPendentesTroca() {
    static std::function<void(TTroca_cab&)> f = [](TTroca_cab& troca) { MarcaEntregasPendentes(troca); };
    return f;
}

// The dialog is modal and lives on the stack, so it is gone when this returns. It reports nothing
// back: btnConfigTrocaClick reads the settings from the database again to learn what was saved. It
// is called without an emptiness test, so a replacement must be callable.
std::function<void(TFrmLancamentoDeTrocas&)>& TFrmLancamentoDeTrocas::AbreConfiguracoes() {
    static std::function<void(TFrmLancamentoDeTrocas&)> f = [](TFrmLancamentoDeTrocas& tela) {
        TFrmConfiguraTrocas config(*tela.Conexao, TSessao::get().getFilialLogada().Codempresa, &tela);
        config.exec();
    };
    return f;
}

// The access level is looked up at the moment of opening and handed to the dialog. Whether reasons
// were added or removed is not answered here; btnMotivosTrocaClick reads the list again
// afterwards.
std::function<void(TFrmLancamentoDeTrocas&)>& TFrmLancamentoDeTrocas::AbreMotivos() {
    static std::function<void(TFrmLancamentoDeTrocas&)> f = [](TFrmLancamentoDeTrocas& tela) {
        TFrmMotivosTrocas motivos(*tela.Conexao, NivelAcessoForm("FrmMotivosTrocas"));
        motivos.exec();
    };
    return f;
}

// The code comes back through the global RetornoCadastroCliente. It is set to "OS" before the
// dialog runs; if "OS" is still there afterwards no customer was given and the answer is empty,
// otherwise its content is the answer. An empty answer also means that PodeAbrir refused the form.
std::function<std::string()>& TFrmLancamentoDeTrocas::AbreCadastroCliente() {
    static std::function<std::string()> f = [] {
        if (!TMenuPrin::PodeAbrir("FCadClie")) return std::string();
        auto* cadastro = new TFCadClie();
        // The global has to point to the form while exec runs, since other code can reach the open
        // form through it.
        FCadClie = cadastro;
        RetornoCadastroCliente = "OS";
        cadastro->exec();
        std::string codigo = plat::Trim(RetornoCadastroCliente) == "OS" ? std::string() : RetornoCadastroCliente;
        // Cleared only if it still points to this form, and before the delete, so the global does
        // not dangle.
        if (FCadClie == cadastro) FCadClie = nullptr;
        delete cadastro;
        RetornoCadastroCliente.clear();
        return codigo;
    };
    return f;
}

// Answers whether the desktop took the address. The check of the address itself is the caller's
// job, done in btnVideoTreiClick.
std::function<bool(const std::string&)>& TFrmLancamentoDeTrocas::AbreUrl() {
    static std::function<bool(const std::string&)> f = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(ToQString(url)));
    };
    return f;
}

// The release dialog gets the address of the caller's string, so it can write the releasing user
// there, while the answer tells whether the release was given.
std::function<bool(bool, std::string&)>& TFrmLancamentoDeTrocas::PedeLiberacao() {
    static std::function<bool(bool, std::string&)> f = [](bool somenteGerente, std::string& usuario) {
        return TFSenhaLiberacao::Executa(somenteGerente, &usuario);
    };
    return f;
}

// ---------------------------------------------------------------- construction

TFrmLancamentoDeTrocas::TFrmLancamentoDeTrocas(QWidget* parent) : QDialog(parent) {
    // The order is fixed. criaDatasets attaches models to grids that montaTela made, inicializa
    // needs the frames and sets Conexao and PermissoesDao, and reiniciaTela uses both of these. An
    // exception from inicializa leaves the constructor, so the screen does not come into being.
    montaTela();
    criaDatasets();
    inicializa();
    reiniciaTela();
    VigiaEdicao(*this);
    // Only a screen that opened becomes the process's one.
    FrmLancamentoDeTrocas = this;
}

// The listeners capture this screen, so they are cut off first and nothing done to the row sets
// during the teardown can call back into it. Then the grid helpers go before the models they refer
// to, and the models before the row sets, which as members outlive this body.
TFrmLancamentoDeTrocas::~TFrmLancamentoDeTrocas() {
    cdsCabec.Unsubscribe(ouvinteCabec_);
    cdsTrocas.Unsubscribe(ouvinteTrocas_);
    gTrocas_.reset();
    gCabec_.reset();
    gItens_.reset();
    mTrocas_.reset();
    mCabec_.reset();
    mItens_.reset();
    if (FrmLancamentoDeTrocas == this) FrmLancamentoDeTrocas = nullptr;
}

// Builds the widgets and connects them; no data is read yet. The object names are more than
// labels: GravaPreferencias stores the name of the focused widget and ativaPreferencias looks the
// widget up by it, so a renamed widget loses its saved focus.
void TFrmLancamentoDeTrocas::montaTela() {
    setObjectName("FrmLancamentoDeTrocas");
    setWindowTitle(ToQString("Lançamento de Itens de Troca"));
    resize(996, 573);
    auto* l = new QVBoxLayout(this);

    // header
    auto* cab = new QHBoxLayout();
    lblNumero = new QLabel(ToQString("Número"), this);
    lblNumero->setObjectName("lblNumero");
    edtIdTroca = new QLineEdit(this);
    edtIdTroca->setObjectName("edtIdTroca");
    edtIdTroca->setMaxLength(10);
    lblData = new QLabel(ToQString("Data"), this);
    lblData->setObjectName("lblData");
    edtDtTroca = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    edtDtTroca->setObjectName("edtDtTroca");
    vClienteCredito = new TFreCliente(this);
    vClienteCredito->setObjectName("vClienteCredito");
    vClienteCredito->lbCliente->setText(ToQString("Cliente que Receberá o Crédito"));
    btnConsClientes = new QPushButton("...", this);
    btnConsClientes->setObjectName("btnConsClientes");
    btnCadClientes = new QPushButton("+", this);
    btnCadClientes->setObjectName("btnCadClientes");
    // Beside the customer: never the dialog's default, which would draw it highlighted without the
    // focus and have Enter in any field press it.
    for (QPushButton* b : {btnConsClientes, btnCadClientes}) b->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lblNumero, edtIdTroca, lblData, edtDtTroca})
        cab->addWidget(w);
    cab->addWidget(vClienteCredito, 1);
    cab->addWidget(btnConsClientes);
    cab->addWidget(btnCadClientes);
    l->addLayout(cab);

    tbsDocumentos = new QTabWidget(this);
    tbsDocumentos->setObjectName("tbsDocumentos");
    ComDoctoOrigem = new QWidget();
    ComDoctoOrigem->setObjectName("ComDoctoOrigem");
    SemDoctoOrigem = new QWidget();
    SemDoctoOrigem->setObjectName("SemDoctoOrigem");
    tbsDocumentos->addTab(ComDoctoOrigem, ToQString("Com Documen&to de Origem"));
    tbsDocumentos->addTab(SemDoctoOrigem, ToQString("Se&m Documento de Origem"));
    montaComOrigem(ComDoctoOrigem);
    montaSemOrigem(SemDoctoOrigem);
    l->addWidget(tbsDocumentos, 3);

    grdItensTroca = new QTableView(this);
    grdItensTroca->setObjectName("grdItensTroca");
    // Tab passes the grid by and a click gives it the focus. It needs the focus for Delete to
    // reach excluiItemTroca, because FormKeyDown compares the widget that received the key.
    grdItensTroca->setFocusPolicy(Qt::ClickFocus);
    grdItensTroca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(grdItensTroca, 2);
    popTrocas = new QMenu(this);
    popTrocas->setObjectName("popTrocas");
    mnExcluirItem = popTrocas->addAction(ToQString("Excluir item"));
    mnExcluirTodos = popTrocas->addAction(ToQString("Excluir todos os itens"));

    auto* rodape = new QHBoxLayout();
    lblTroca = new QLabel(ToQString("Valor de Troca R$"), this);
    lblTroca->setObjectName("lblTroca");
    lblValorTroca = new QLabel(this);
    lblValorTroca->setObjectName("lblValorTroca");
    lblInfoAlteracao = new QLabel(ToQString("Para alterar um item, clique duas vezes sobre o mesmo."), this);
    lblInfoAlteracao->setObjectName("lblInfoAlteracao");
    rodape->addWidget(lblTroca);
    rodape->addWidget(lblValorTroca);
    rodape->addStretch();
    rodape->addWidget(lblInfoAlteracao);
    l->addLayout(rodape);

    auto* botoes = new QHBoxLayout();
    // Builds a footer button and adds it to the row in call order. Auto-default is switched off
    // because a QDialog would otherwise let Enter in a field press one of them, while here Enter
    // has to move to the next field. A null hint leaves the button without a tooltip.
    auto botao = [&](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        if (dica) b->setToolTip(ToQString(dica));
        botoes->addWidget(b);
        return b;
    };
    btnIncluir = botao("btnIncluir", "&Inclusão", "Inclusão");
    btnAlterar = botao("btnAlterar", "&Alteração", "Alteração");
    btnExcluir = botao("btnExcluir", "&Exclusão", "Exclusão");
    btnConsultar = botao("btnConsultar", "&Consulta", "Consulta");
    btnPesquisar = botao("btnPesquisar", "&Pesquisa", "Pesquisa");
    btnListar = botao("btnListar", "Imprimi&r", "Imprimir");
    btnOk = botao("btnOk", "&OK", nullptr);
    btnCancelar = botao("btnCancelar", "&Cancelar", nullptr);
    btnSair = botao("btnSair", "&Sair", nullptr);
    // The glyph-only buttons get a caption a clerk can read.
    btnConfigTroca = botao("btnConfigTroca", "Configurar", nullptr);
    btnMotivosTroca = botao("btnMotivosTroca", "Motivos de Troca", "Motivos de Trocas");
    btnEntrega = botao("btnEntrega", "&Entrega", "Entrega");
    // Stays off until an exchange whose PossuiControleEntrega is set has been loaded;
    // habilitaCampos switches it off again on each call.
    btnEntrega->setEnabled(false);
    btnVideoTrei = botao("btnVideoTrei", "?", "Conheça o funcionamento desta rotina");
    l->addLayout(botoes);

    barraStatus = new QStatusBar(this);
    barraStatus->setObjectName("barraStatus");
    pnlModo = new QLabel(barraStatus);
    pnlModo->setObjectName("pnlModo");
    pnlModo->setFixedWidth(100);
    pnlDica = new QLabel(barraStatus);
    pnlDica->setObjectName("pnlDica");
    barraStatus->addWidget(pnlModo);
    barraStatus->addWidget(pnlDica, 1);
    l->addWidget(barraStatus);

    // wiring
    QPushButton* modos[] = {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar};
    // These numbers follow the order of the array above, not the order on the screen, where the
    // search button stands before the print button. Print is 5 and search is 6, matching the
    // letters L and P.
    const int numeros[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        connect(modos[i], &QPushButton::clicked, this, [this, n = numeros[i]] { btnModoClick(n); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { FechaPelaTela(*this); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnConfigTroca, &QPushButton::clicked, this, [this] { btnConfigTrocaClick(); });
    connect(btnMotivosTroca, &QPushButton::clicked, this, [this] { btnMotivosTrocaClick(); });
    connect(btnVideoTrei, &QPushButton::clicked, this, [this] { btnVideoTreiClick(); });
    connect(btnEntrega, &QPushButton::clicked, this, [this] { btnEntregaClick(); });
    connect(btnConsClientes, &QPushButton::clicked, this, [this] { btnConsClientesClick(); });
    connect(btnCadClientes, &QPushButton::clicked, this, [this] { btnCadClientesClick(); });
    // Reacts to text set by the program as well as to typing, so loading an exchange updates the
    // button too. While Modo is "I" the button goes off at the first change of the code.
    connect(vClienteCredito->edCodCliente, &QLineEdit::textChanged, this, [this](const QString& t) {
        btnConsClientes->setEnabled(!t.trimmed().isEmpty() && Modo != "I");
    });
    connect(tbsDocumentos, &QTabWidget::currentChanged, this, [this] { tbsDocumentosChange(); });
    // Another page is asked for (a tab, the wheel over the tabs, Ctrl+Tab): the field it would hide
    // is left as Tab leaves it, with its check; a refusal keeps the page.
    plat::qt::GuardaPaginas(tbsDocumentos, [this] {
        // Pretends that Tab was pressed, because eventFilter runs the exit checks on a lost focus
        // only when the last key is 13 or 9, and a mouse click leaves it at 0.
        UltimaTecla = 9;
        const bool pode = plat::qt::SaiParaAbas(tbsDocumentos);
        // Not all exit checks spend the key (edtDocto's does not), so it is cleared here. Left at
        // 9, the next focus change made with the mouse would count as Tab.
        UltimaTecla = 0;
        return pode;
    });
    // textEdited is emitted for the user's changes but not for setText, so the correction below
    // does not call this handler again.
    connect(edtIdTroca, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Digits only.
        QString d;
        for (QChar c : t)
            if (c.isDigit()) d += c;
        // Pasting "12/34" leaves "1234". The text is set only when something was dropped, because
        // setText moves the cursor to the end and would disturb typing in the middle of a number.
        if (d != t) edtIdTroca->setText(d);
    });
    connect(mnExcluirItem, &QAction::triggered, this, [this] { excluiItemTroca(false); });
    connect(mnExcluirTodos, &QAction::triggered, this, [this] { excluiTodosItens(); });
    grdItensTroca->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdItensTroca, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // With no exchange items there is nothing the menu could act on.
        if (grdItensTroca->contextMenuPolicy() != Qt::CustomContextMenu || cdsTrocas.IsEmpty()) return;
        // reiniciaTela sets semPopup to keep the menu shut. When the menu may open, the header
        // position is brought to the row first, the same step a plain click on the grid takes.
        if (!grdItensTroca->property("semPopup").toBool()) {
            posicionaCabecalhoDaLinha();
            popTrocas->popup(grdItensTroca->viewport()->mapToGlobal(p));
        }
    });
    connect(grdItensTroca, &QTableView::doubleClicked, this, [this] { grdItensTrocaDblClick(); });
    connect(grdItensTroca, &QTableView::clicked, this, [this] { posicionaCabecalhoDaLinha(); });
    roda_ = std::make_unique<plat::qt::WheelFilter>(plat::qt::WheelFilter::Mode::ToKeys);
}

// Builds the page for items that come from a sales document: the filters above, then the documents
// on the left and the items of the current document on the right. criaDatasets gives the two grids
// their models, and the link between their row sets makes the right one follow the left one.
void TFrmLancamentoDeTrocas::montaComOrigem(QWidget* pagina) {
    auto* l = new QVBoxLayout(pagina);
    auto* filtros = new QGroupBox(ToQString(" Filtros de Pesquisa "), pagina);
    auto* g = new QGridLayout(filtros);
    auto rotulo = [&](const char* nome, const char* texto, int lin, int col) {
        auto* r = new QLabel(ToQString(texto), filtros);
        r->setObjectName(nome);
        g->addWidget(r, lin, col);
        return r;
    };
    rotulo("lblDocto", "Número do Pedido", 0, 0);
    edtDocto = new QLineEdit(filtros);
    edtDocto->setObjectName("edtDocto");
    g->addWidget(edtDocto, 0, 1);
    lblNumSerie = rotulo("lblNumSerie", "Número de série do produto", 0, 2);
    edtNumSerie = new QLineEdit(filtros);
    edtNumSerie->setObjectName("edtNumSerie");
    g->addWidget(edtNumSerie, 0, 3);
    rotulo("lblEmissao", "Data de Emissão", 1, 0);
    edtDtIni = new plat::qt::MaskedEdit("!99/99/9999;1;_", filtros);
    edtDtIni->setObjectName("edtDtIni");
    g->addWidget(edtDtIni, 1, 1);
    rotulo("lblA", "a", 1, 2);
    edtDtFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", filtros);
    edtDtFim->setObjectName("edtDtFim");
    g->addWidget(edtDtFim, 1, 3);
    rotulo("lblQtdeDoctos", "Quantidade de Documentos a Exibir", 1, 4);
    edtQtdeDoctos = new TNumEdit(filtros);
    edtQtdeDoctos->setObjectName("edtQtdeDoctos");
    // The field holds a count, so it has no decimals and no sign. aplicaDecimais leaves it out,
    // and FormKeyDown also swallows the minus key here.
    edtQtdeDoctos->SetDecimals(0);
    edtQtdeDoctos->SetAllowNegative(false);
    g->addWidget(edtQtdeDoctos, 1, 5);
    vClienteCompra = new TFreCliente(filtros);
    vClienteCompra->setObjectName("vClienteCompra");
    vClienteCompra->lbCliente->setText(ToQString("Cliente que Comprou"));
    g->addWidget(vClienteCompra, 2, 0, 1, 4);
    vProduto = new TFreProduto(filtros);
    vProduto->setObjectName("vProduto");
    vProduto->lbProd->setText(ToQString("Código"));
    g->addWidget(vProduto, 3, 0, 1, 4);
    vVendedor = new TFreVendedor(filtros);
    vVendedor->setObjectName("vVendedor");
    vVendedor->lbVendedor->setText(ToQString("Vendedor"));
    g->addWidget(vVendedor, 4, 0, 1, 4);
    auto* tipos = new QGroupBox(ToQString(" Tipo Pedido "), filtros);
    auto* lt = new QGridLayout(tipos);
    chkNfe = new QCheckBox(ToQString("51 - Nota Fiscal"), tipos);
    chkNfe->setObjectName("chkNfe");
    // Caption and visibility are provisional: inicializa changes the text to DAV or Pré-venda, or
    // hides the box, depending on the settings.
    chkPdv = new QCheckBox(ToQString("55 - PDV"), tipos);
    chkPdv->setObjectName("chkPdv");
    chkEcf = new QCheckBox(ToQString("56 - ECF / NFC-e / SAT"), tipos);
    chkEcf->setObjectName("chkEcf");
    chkOrs = new QCheckBox(ToQString("65 - O.S."), tipos);
    chkOrs->setObjectName("chkOrs");
    lt->addWidget(chkNfe, 0, 0);
    lt->addWidget(chkPdv, 1, 0);
    lt->addWidget(chkEcf, 2, 0);
    lt->addWidget(chkOrs, 3, 0);
    g->addWidget(tipos, 2, 4, 3, 1);
    btnLocalizarDoctos = new QPushButton(ToQString("Localizar &Documento(s)"), filtros);
    btnLocalizarDoctos->setObjectName("btnLocalizarDoctos");
    btnLocalizarDoctos->setAutoDefault(false);
    btnLimparComOrig = new QPushButton(ToQString("&Limpar"), filtros);
    btnLimparComOrig->setObjectName("btnLimparComOrig");
    btnLimparComOrig->setAutoDefault(false);
    g->addWidget(btnLocalizarDoctos, 2, 5);
    g->addWidget(btnLimparComOrig, 3, 5);
    l->addWidget(filtros);

    auto* pedidos = new QGroupBox(ToQString(" Pedidos - "), pagina);
    auto* lp = new QVBoxLayout(pedidos);
    lblObs = new QLabel(ToQString("Notas emitidas na rotina \"NF de Vários Pedidos\" não serão apresentadas abaixo "), pedidos);
    lblObs->setObjectName("lblObs");
    lp->addWidget(lblObs);
    auto* grades = new QHBoxLayout();
    grdCabecDocto = new QTableView(pedidos);
    grdCabecDocto->setObjectName("grdCabecDocto");
    grdCabecDocto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItensDocto = new QTableView(pedidos);
    grdItensDocto->setObjectName("grdItensDocto");
    grdItensDocto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grades->addWidget(grdCabecDocto, 2);
    grades->addWidget(grdItensDocto, 3);
    lp->addLayout(grades);
    auto* legenda = new QHBoxLayout();
    // Makes one legend entry, a colour sample plus its text. The four colours are written a second
    // time in the cell hook in criaDatasets; a colour changed in one place must be changed in the
    // other or the legend no longer explains the grid.
    auto marca = [&](const char* nome, const char* cor, const char* texto) {
        auto* amostra = new QLabel(pedidos);
        amostra->setObjectName(QString(nome) + "Cor");
        amostra->setFixedSize(14, 14);
        amostra->setStyleSheet(QString("background:%1").arg(cor));
        auto* r = new QLabel(ToQString(texto), pedidos);
        r->setObjectName(nome);
        legenda->addWidget(amostra);
        legenda->addWidget(r);
    };
    marca("lblSemSaldo", "#ffffe1", "Sem Saldo para Troca");
    marca("lblParcial", "#c0dcc0", "Há Troca Parcial deste Item");
    marca("lblServico", "#ff0000", "Serviço");
    marca("lblPromocional", "#800080", "Item com Preço Promocional");
    legenda->addStretch();
    btIncluirTodos = new QPushButton(ToQString("I&ncluir todos"), pedidos);
    btIncluirTodos->setObjectName("btIncluirTodos");
    btIncluirTodos->setAutoDefault(false);
    legenda->addWidget(btIncluirTodos);
    lp->addLayout(legenda);
    l->addWidget(pedidos, 1);

    connect(btnLocalizarDoctos, &QPushButton::clicked, this, [this] { pesquisaDocumentos(); });
    connect(btnLimparComOrig, &QPushButton::clicked, this, [this] { btnLimparComOrigClick(); });
    connect(btIncluirTodos, &QPushButton::clicked, this, [this] { btIncluirTodosClick(); });
    // Takes the same path as Enter on this grid, which FormKeyDown handles.
    connect(grdItensDocto, &QTableView::doubleClicked, this, [this] { selecionaItemDocumento(false); });
}

// Builds the page for items without a sales document. The clerk types product, quantity, credit
// and reason; the total follows by itself. The tab that holds the page is shown only when the
// settings allow such items, which reiniciaTela decides.
void TFrmLancamentoDeTrocas::montaSemOrigem(QWidget* pagina) {
    auto* g = new QGridLayout(pagina);
    vProdutoSemOrig = new TFreProduto(pagina);
    vProdutoSemOrig->setObjectName("vProdutoSemOrig");
    vProdutoSemOrig->lbProd->setText(ToQString("Código"));
    g->addWidget(vProdutoSemOrig, 0, 0, 1, 4);
    auto rotulo = [&](const char* nome, const char* texto, int lin, int col) {
        auto* r = new QLabel(ToQString(texto), pagina);
        r->setObjectName(nome);
        g->addWidget(r, lin, col);
        return r;
    };
    auto numero = [&](const char* nome, int lin, int col) {
        auto* n = new TNumEdit(pagina);
        n->setObjectName(nome);
        g->addWidget(n, lin, col);
        return n;
    };
    rotulo("lblGrade", "Grade", 1, 0);
    cmbGrade = new QComboBox(pagina);
    cmbGrade->setObjectName("cmbGrade");
    g->addWidget(cmbGrade, 1, 1);
    rotulo("lblUnidade", "Unidade", 1, 2);
    cmbUnidade = new QComboBox(pagina);
    cmbUnidade->setObjectName("cmbUnidade");
    cmbUnidade->setFocusPolicy(Qt::ClickFocus);
    g->addWidget(cmbUnidade, 1, 3);
    rotulo("lblQtdeSemOrig", "Quantidade", 2, 0);
    edtQtdeSemOrig = numero("edtQtdeSemOrig", 2, 1);
    edtQtdeSemOrig->SetAllowNegative(false);
    rotulo("lblPrecoSemOrig", "Preço", 2, 2);
    edtPrecoSemOrig = numero("edtPrecoSemOrig", 2, 3);
    // Starts disabled, so the price is not typed by the clerk at first; a price set by the program
    // still updates the total.
    edtPrecoSemOrig->setEnabled(false);
    rotulo("lblTotalSemOrig", "Total", 3, 0);
    edtTotalSemOrig = numero("edtTotalSemOrig", 3, 1);
    edtTotalSemOrig->setEnabled(false);
    edtTotalSemOrig->setReadOnly(true);
    rotulo("lblVlrCredito", "Vlr. Crédito Unitário", 3, 2);
    edtVlrCredito = numero("edtVlrCredito", 3, 3);
    rotulo("lblMotivoSemOrig", "Motivo", 4, 0);
    edtCodMotivo = new QLineEdit(pagina);
    edtCodMotivo->setObjectName("edtCodMotivo");
    // Nine digits reach 999,999,999 at most, which fits a 32-bit integer, so the conversion of a
    // typed reason code cannot overflow.
    edtCodMotivo->setMaxLength(9);
    edtCodMotivo->setAlignment(Qt::AlignRight);
    g->addWidget(edtCodMotivo, 4, 1);
    cmbMotivos = new QComboBox(pagina);
    cmbMotivos->setObjectName("cmbMotivos");
    g->addWidget(cmbMotivos, 4, 2, 1, 2);
    rotulo("lblJustificativaSemOrig", "Justificativa", 5, 0);
    edtJustificativaSemOrig = new QPlainTextEdit(pagina);
    edtJustificativaSemOrig->setObjectName("edtJustificativaSemOrig");
    g->addWidget(edtJustificativaSemOrig, 5, 1, 1, 3);
    // The 250 is also the size of the Justificativa field in cdsTrocas; the two have to agree.
    lblContador = rotulo("lblContador", "Restam 250/250 caracteres", 6, 1);
    btnSelecionarItem = new QPushButton(ToQString("&Selecionar item"), pagina);
    btnSelecionarItem->setObjectName("btnSelecionarItem");
    btnSelecionarItem->setAutoDefault(false);
    btnLimparSemOrig = new QPushButton(ToQString("&Limpar"), pagina);
    btnLimparSemOrig->setObjectName("btnLimparSemOrig");
    btnLimparSemOrig->setAutoDefault(false);
    g->addWidget(btnSelecionarItem, 6, 2);
    g->addWidget(btnLimparSemOrig, 6, 3);

    connect(btnSelecionarItem, &QPushButton::clicked, this, [this] { btnSelecionarItemClick(); });
    connect(btnLimparSemOrig, &QPushButton::clicked, this, [this] { limpaSemOrigem(); });
    connect(cmbGrade, qOverload<int>(&QComboBox::activated), this, [this] { cmbGradeClick(); });
    connect(cmbUnidade, qOverload<int>(&QComboBox::activated), this, [this] { cmbUnidadeClick(); });
    // Recalculated on a change of either factor, whether typed or set by the program: a quantity
    // of 3 at 12.50 shows 37.50. An emptied field passes through here as well, so the total
    // follows a cleared page.
    auto total = [this] { edtTotalSemOrig->SetValue(edtQtdeSemOrig->Value() * edtPrecoSemOrig->Value()); };
    connect(edtQtdeSemOrig, &QLineEdit::textChanged, this, total);
    connect(edtPrecoSemOrig, &QLineEdit::textChanged, this, total);
    connect(edtJustificativaSemOrig, &QPlainTextEdit::textChanged, this, [this] { edtJustificativaSemOrigChange(); });
    // activated comes from a choice made by the user, not from setCurrentIndex, so refilling or
    // resetting the list does not overwrite the typed code. The item data is the reason's id that
    // preencheMotivos stored.
    connect(cmbMotivos, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i >= 0) edtCodMotivo->setText(cmbMotivos->itemData(i).toString());
    });
    // Only the emptied code is handled here, by dropping the selection. A typed code is matched to
    // its reason later, when the field is left and eventFilter calls validaMotivo.
    connect(edtCodMotivo, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty()) cmbMotivos->setCurrentIndex(-1);
    });
}

// Defines the in-memory row sets, ties them to the grids and subscribes the listeners. It runs
// once, before any data is loaded; after that the screen empties and refills these sets rather
// than defining them again.
void TFrmLancamentoDeTrocas::criaDatasets() {
    using plat::FieldType;
    // One row for each item being exchanged. IdComp links a row to its lots and serial numbers in
    // cdsComplementos. The sizes are limits in characters, so a longer text than, say, 60 for
    // Descricao does not belong here without widening the field.
    cdsTrocas.SetFields({{"Id", FieldType::Integer},
                         {"Codprod", FieldType::String, 6},
                         {"Codgrade", FieldType::String, 4},
                         {"Descricao", FieldType::String, 60},
                         {"Unidade", FieldType::String, 6},
                         {"Tipodoctoorig", FieldType::String, 2},
                         {"Documentoorig", FieldType::String, 20},
                         {"Codemporig", FieldType::String, 2},
                         {"Cliente", FieldType::String, 60},
                         {"Qtdetroca", FieldType::Float},
                         {"Valor", FieldType::Float},
                         {"QtdeOriginal", FieldType::Float},
                         {"Motivo", FieldType::Integer},
                         {"PrecoUnit", FieldType::Float},
                         {"ClienteCredito", FieldType::String, 50},
                         {"DataTroca", FieldType::String, 10},
                         {"IdTroca", FieldType::String, 12},
                         {"IdComp", FieldType::Integer},
                         {"ControlaSerie", FieldType::String, 1},
                         {"ControlaLote", FieldType::String, 1},
                         {"ComDoctoOrigem", FieldType::Boolean},
                         {"DescGrade", FieldType::String, 40},
                         {"Fracionado", FieldType::String, 1},
                         {"HoraTroca", FieldType::String, 5},
                         {"Codpedido", FieldType::String, 10},
                         {"Tipopedido", FieldType::String, 2},
                         {"Justificativa", FieldType::String, 250},
                         {"UsuLibPrecoPromo", FieldType::String, 10},
                         {"DataAlteracaoCredito", FieldType::DateTime},
                         {"HoraAlteracaoCredito", FieldType::String, 5},
                         {"UsuLibAlteracaoCredito", FieldType::String, 10},
                         {"Iditemdocorigem", FieldType::Integer},
                         {"DescMotivo", FieldType::String, 30},
                         {"QtdTrocaOrigem", FieldType::Float},
                         {"GeraCredito", FieldType::String, 3},
                         {"GeraAbatimento", FieldType::String, 3}});
    // Holds lots and serial numbers in one set, told apart by SerieLote: "L" rows carry Codlote
    // and Qtdelote, "S" rows carry Numserie. IdComp names the exchange item they belong to.
    cdsComplementos.SetFields({{"Codprod", FieldType::String, 6},
                               {"Codgrade", FieldType::String, 4},
                               {"Tipodocto", FieldType::String, 2},
                               {"Coddocto", FieldType::String, 10},
                               {"Codlote", FieldType::String, 20},
                               {"Numserie", FieldType::String, 30},
                               {"IdComp", FieldType::Integer},
                               {"SerieLote", FieldType::String, 1},
                               {"Qtdelote", FieldType::Float}});
    cdsGrades.SetFields({{"CodGrade", FieldType::String, 4}, {"DescGrade", FieldType::String, 30}});
    cdsUnidade.SetFields({{"Unidade", FieldType::String, 20}, {"CODBARRA", FieldType::String, 20}});
    cdsMotivos.SetFields({{"IdMotivo", FieldType::Integer}, {"Motivo", FieldType::String, 30}});
    lancamentotroca::DefineCamposCabecalho(cdsCabec);
    lancamentotroca::DefineCamposItens(cdsItens);
    // Makes the items follow the current document. The two field lists are paired by position:
    // CABEMPRESA with CODEMPRESA, CABTIPO with TIPOPEDIDO, CABPEDIDO with CODPEDIDO. Reordering
    // one list alone would match the wrong columns.
    cdsItens.SetMaster(&cdsCabec, "CABEMPRESA;CABTIPO;CABPEDIDO", "CODEMPRESA;TIPOPEDIDO;CODPEDIDO");

    mTrocas_ = std::make_unique<plat::qt::RowSetModel>(
        cdsTrocas, std::vector<plat::qt::GridColumn>{{"Codprod", "Código", 55},
                                                     {"Descricao", "Descrição", 200},
                                                     {"DescGrade", "Grade", 110},
                                                     {"Unidade", "Unidade", 50},
                                                     {"Tipodoctoorig", "Tipo", 35},
                                                     {"Documentoorig", "Doc. Origem", 80},
                                                     {"Cliente", "Cliente", 150},
                                                     {"Qtdetroca", "Qtde. Troca", 70, "#,##0.00"},
                                                     {"Valor", "Vlr. Crédito", 80, "#,##0.00"},
                                                     {"DescMotivo", "Motivo", 100},
                                                     {"Justificativa", "Justificativa", 200},
                                                     {"Tipopedido", "", 0, "", {}, true},
                                                     {"Codpedido", "", 0, "", {}, true}});
    grdItensTroca->setModel(mTrocas_.get());
    gTrocas_ = std::make_unique<plat::qt::GridHelper>(*grdItensTroca, *mTrocas_, true);
    mCabec_ = std::make_unique<plat::qt::RowSetModel>(
        cdsCabec, std::vector<plat::qt::GridColumn>{{"CODEMPRESA", "Filial", 35},
                                                    {"TIPOPEDIDO", "Tipo", 35},
                                                    {"CODPEDIDO", "Cod.Pedido", 70},
                                                    {"DATAPEDIDO", "Data Emissão", 80, "dd/mm/yyyy"},
                                                    {"CODCLIENTE", "Cliente", 200},
                                                    {"TIPODOCTOFISCAL", "", 0, "", {}, true},
                                                    {"DOCTOFISCAL", "", 0, "", {}, true}});
    grdCabecDocto->setModel(mCabec_.get());
    gCabec_ = std::make_unique<plat::qt::GridHelper>(*grdCabecDocto, *mCabec_, true);
    mItens_ = std::make_unique<plat::qt::RowSetModel>(
        cdsItens, std::vector<plat::qt::GridColumn>{{"CODPROD", "Código", 55},
                                                    {"DESCRICAO", "Descrição", 180},
                                                    {"DESCGRADE", "Grade", 100},
                                                    {"UNIDADESAIDA", "Unid.", 40},
                                                    {"QUANTIDADE", "Qtde. Troca", 70, "#,##0.00"},
                                                    {"TOTALITEM", "Valor Venda", 80, "#,##0.00"}});
    // Chooses the colours of a document item. The values are read by row number, so painting does
    // not move the current record. For roles other than the two colours it gives an empty answer.
    mItens_->cellHook = [this](int row, int, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole) return {};
        auto texto = [&](const char* campo) { return cdsItens.TextAt(row, cdsItens.FieldIndex(campo)); };
        auto numero = [&](const char* campo) { return cdsItens.ValueAt(row, cdsItens.FieldIndex(campo)).AsDouble(); };
        QColor fundo = Qt::white, letra = Qt::black;
        // A service wins over the tests below: it is red whatever its quantity.
        if (texto("TIPOPROD") == "S") {
            fundo = Qt::red;
            letra = Qt::white;
        } else if (numero("QUANTIDADE") > 0) {
            // With QUANTITEMPEDIDO 10 and QUANTIDADE 4 the row turns green; with 10 and 10 it
            // stays white. The tolerance keeps two floating-point values that differ only by
            // rounding from looking like a partial exchange.
            if (std::abs(numero("QUANTITEMPEDIDO") - numero("QUANTIDADE")) > 1e-9) {
                fundo = QColor(0xc0, 0xdc, 0xc0);
                letra = Qt::white;
            }
            // Tested after the partial case on purpose: a promotional item that is also partly
            // exchanged ends up purple. With no quantity left neither test runs and the row gets
            // the pale yellow.
            if (texto("PRECOPROMOCIONAL") == "S") {
                fundo = QColor(0x80, 0x00, 0x80);
                letra = Qt::white;
            }
        } else {
            fundo = QColor(0xff, 0xff, 0xe1);
        }
        return role == Qt::BackgroundRole ? QVariant(fundo) : QVariant(letra);
    };
    grdItensDocto->setModel(mItens_.get());
    gItens_ = std::make_unique<plat::qt::GridHelper>(*grdItensDocto, *mItens_, true);
    // Moving to another document or refilling the set loads that document's items; a change inside
    // a row does not, since the document stays the same. The returned handle is kept because the
    // destructor needs it to unsubscribe.
    ouvinteCabec_ = cdsCabec.Subscribe([this](plat::RowSet::Change c, int) {
        if (c != plat::RowSet::Change::Row) carregaItensCabecalhoAtual();
    });
    ouvinteTrocas_ = cdsTrocas.Subscribe([this](plat::RowSet::Change c, int) {
        // Walking through the rows is not an edit, so it must not mark the exchange as changed.
        if (c == plat::RowSet::Change::Current) return;
        // A line taken, changed or removed (by the detail, a double click, the grid's menu or keys).
        EdicaoMuda();
        mudouLinhaTrocas();
    });
}

// ---------------------------------------------------------------- start-up and reset

void TFrmLancamentoDeTrocas::inicializa() {
    // Whatever fails in here, from the connection to a parameter table, is turned into one plain
    // message and thrown on, which stops the screen from opening. The original text is not carried
    // along.
    try {
        Conexao = &TConexao::get().getConexao();
        // The frames receive the address of UltimaTecla, not its value. They therefore see the key
        // eventFilter has just stored, and when a handler sets it to 0 the frame no longer takes
        // the exit for an Enter.
        vClienteCredito->PConfigura(Conexao, nullptr, false, &UltimaTecla);
        vClienteCompra->PConfigura(Conexao, nullptr, false, &UltimaTecla);
        vVendedor->PConfigura(Conexao, nullptr, false, &UltimaTecla);
        vProduto->PConfigura(Conexao, nullptr, false, &UltimaTecla, 0);
        vProdutoSemOrig->PConfigura(Conexao, nullptr, false, &UltimaTecla, 0);
        UsuarioLogado = TSessao::get().getUsuarioLogado().Usuario;
        // The level is kept for the life of the screen. aplicaNivelAcesso and botoesConsulta read
        // "1" as no inclusion, change or deletion, and only "3" as allowing deletion.
        NivelAcesso = NivelAcessoCache("FrmLancamentoDeTrocas");
        btnConfigTroca->setVisible(UsuarioMestre(UsuarioLogado));
        // Hidden until reiniciaTela has read the settings that decide about it.
        tbsDocumentos->setTabVisible(1, false);
        ModoPaf = false;
        // The table may be absent in a database, so its existence is tested before the parameter
        // is read. ModoPaf has to be settled here because the caption below depends on it.
        if (ExisteTabela(*Conexao, "PARAMECF") &&
            lancamentotroca::ValorParametro(*Conexao, "PARAMECF", "UTILIZAPAFECF") == "S") {
            chkPdv->setVisible(false);
            ModoPaf = true;
        }
        const int utilizaDav = TParaDivEmp::GetCampoInteger(
            TParametrosBO::get().getParaDivEmp(TSessao::get().getFilialLogada().Codempresa, "UTILIZADAV"));
        if (utilizaDav == 1) chkPdv->setText(ToQString(ModoPaf ? "55 - DAV" : "55 - Pré-venda"));
        // Must exist before the constructor goes on to reiniciaTela, whose first step is to look
        // up the user's permissions.
        PermissoesDao = std::make_unique<TPermissaousuariotrocaDAO>(*Conexao);
    } catch (const std::exception&) {
        throw plat::Exception("Não foi possível abrir a rotina de Troca!");
    }
    plat::qt::FiltraControlesDaTela(this, this);
}

// Empties fields, row sets, panels and totals, but leaves enabling and default values alone.
// Callers put the defaults back afterwards, as reiniciaTela does with the dates and the number of
// documents.
void TFrmLancamentoDeTrocas::limpaCampos() {
    // The search goes through nested widgets too, so the fields inside the customer, product and
    // seller frames are emptied along with the screen's own.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != edtDtTroca && e != edtDtIni && e != edtDtFim) e->clear();
    // The masked edits by name: they carry no meta-object of their own to be found by type.
    for (plat::qt::MaskedEdit* m : {edtDtTroca, edtDtIni, edtDtFim}) m->Clear();
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>()) m->clear();
    for (QCheckBox* c : findChildren<QCheckBox*>()) c->setChecked(false);
    // cdsMotivos is left out because preencheMotivos empties and refills it itself.
    for (plat::RowSet* r : {&cdsTrocas, &cdsComplementos, &cdsCabec, &cdsItens, &cdsGrades, &cdsUnidade})
        r->EmptyDataSet();
    pnlModo->clear();
    pnlDica->clear();
    lblTroca->setVisible(false);
    lblValorTroca->setVisible(false);
    UsuarioPrecoPromo.clear();
}

// Switches the entry area as a whole. It is the coarse step: callers run it first and then lock or
// open single controls, since a later call would undo those adjustments.
void TFrmLancamentoDeTrocas::habilitaCampos(bool liga) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblNumero, edtIdTroca, lblData, vClienteCredito, btnConsClientes, btnCadClientes, tbsDocumentos,
             grdItensTroca, btnOk, btnCancelar, btnEntrega})
        w->setEnabled(liga);
    // The date opens only if AlteraData was granted for this entry, so enabling the fields again
    // does not hand the date to a user without the right.
    edtDtTroca->setEnabled(liga && AlteraData);
    // These two go off even when everything else is switched on. vClienteCreditoExit opens the
    // customer button for a code without a name, and loading an exchange opens the delivery
    // button.
    btnCadClientes->setEnabled(false);
    btnEntrega->setEnabled(false);
}

// Switches the six mode buttons. Printing also needs settings that allow a reprint, so it stays
// off when there are no settings. The user's rights are applied last because they can only take
// buttons away.
void TFrmLancamentoDeTrocas::habilitaBotoesModo(bool liga) {
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnPesquisar, btnListar})
        b->setEnabled(liga);
    btnListar->setEnabled(liga && Parametros && Parametros->Permitereimpressao == 1);
    if (liga) aplicaNivelAcesso();
}

// Only disables, so it has to run after the buttons were enabled. Level "1" loses inclusion,
// change and deletion, level "2" loses deletion alone, and level "3" loses nothing.
void TFrmLancamentoDeTrocas::aplicaNivelAcesso() {
    if (NivelAcesso == "1") {
        btnIncluir->setEnabled(false);
        btnAlterar->setEnabled(false);
    }
    if (NivelAcesso != "3") btnExcluir->setEnabled(false);
}

// Used when the exchange routine cannot work yet. The exit button is not touched, so the clerk can
// still leave, and callers then reopen the one button that solves the problem, settings or
// reasons.
void TFrmLancamentoDeTrocas::desabilitaTudo() {
    habilitaCampos(false);
    habilitaBotoesModo(false);
    btnConfigTroca->setEnabled(false);
    btnMotivosTroca->setEnabled(false);
}

// After the reset the focus goes to the first mode button that can be used. A user of level "1"
// lands on the consultation button, for instance; the exit button comes last as the fallback.
void TFrmLancamentoDeTrocas::btnCancelarClick() {
    reiniciaTela();
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnPesquisar, btnListar, btnSair})
        if (b->isEnabled() && b->isVisible()) {
            b->setFocus();
            break;
        }
}

// Returns the screen to its idle state and is the common way out of cancelling, refused checks and
// finished deletions. Fields are emptied first, then the settings are read again, then the
// defaults that depend on them are filled in, and the mode buttons are opened last because that
// step tests Parametros.
void TFrmLancamentoDeTrocas::reiniciaTela() {
    Permissoes = PermissoesDao->buscarPorUsuario(UsuarioLogado);
    tbsDocumentos->setCurrentIndex(0);
    limpaCampos();
    limpaSemOrigem();
    limpaComOrigem();
    habilitaCampos(false);
    aplicaNivelAcesso();
    Modo.clear();
    // Comes after the fields and rows were emptied, so the clearing itself does not count as a
    // change by the clerk.
    EdicaoRecomeca();
    Troca.reset();
    TrocaCarregada = false;
    edtDtTroca->SetValue(lancamentotroca::TextoData(plat::Date()));
    grdItensTroca->setProperty("semPopup", true);
    btnConfigTroca->setEnabled(true);
    // A value for the case without settings; with settings it is replaced further down.
    edtQtdeDoctos->SetValue(10);
    DataFinalPadrao = plat::DateOf(plat::Date());
    preencheMotivos(cmbMotivos);
    AlteraData = false;
    TotalTroca = 0;
    // Dropped first, so that a missing table leaves no settings at all instead of those read
    // earlier.
    Parametros.reset();
    if (ExisteTabela(*Conexao, "PARAMTROCAS")) {
        Parametros = TParamtrocasDao(*Conexao).buscar();
        lblInfoAlteracao->setVisible(false);
        if (Parametros) {
            try {
                PermissoesDao->migrarPermissoes(TSessao::get().getFilialLogada().Codempresa);
            } catch (const std::exception& e) {
                // A failed migration of permissions is reported but does not stop the reset; the
                // screen goes on with the settings it has read.
                TMessageUtil::alerta(e.what());
            }
        }
    }
    if (Parametros) {
        edtQtdeDoctos->SetValue(Parametros->Qtdepadraodocumentos);
        tbsDocumentos->setTabVisible(1, Parametros->Permiteitemsemdoctoorigem > 0);
        // The number of days includes today. With 7 days on 10 March the search starts on 4 March,
        // because 6 days are taken off; with 0 or 1 it starts and ends on the same day.
        DataInicialPadrao = Parametros->Qtdepadraodiasconsulta < 2
                                ? DataFinalPadrao
                                : plat::IncDay(DataFinalPadrao, -(Parametros->Qtdepadraodiasconsulta - 1));
    } else {
        tbsDocumentos->setTabVisible(1, false);
        // Without settings the search reaches back to the first day of the previous month: on 15
        // March it starts on 1 February.
        DataInicialPadrao = plat::StartOfTheMonth(plat::IncMonth(DataFinalPadrao, -1));
    }
    edtDtIni->SetValue(lancamentotroca::TextoData(DataInicialPadrao));
    edtDtFim->SetValue(lancamentotroca::TextoData(DataFinalPadrao));
    GerouCredito = false;
    // The serial number filter appears only where the company's invoicing parameters switch serial
    // control on.
    const bool serie = lancamentotroca::ValorParametro(*Conexao, "PARAFAT", "CONTROLESERIE") == "S";
    lblNumSerie->setVisible(serie);
    edtNumSerie->setVisible(serie);
    aplicaDecimais();
    habilitaBotoesModo(true);
}

// The number of decimals comes from the display masks in the settings: the quantity uses one mask,
// while price, total and credit share the other. It runs on each reset, so masks changed in the
// settings screen take effect without reopening.
void TFrmLancamentoDeTrocas::aplicaDecimais() {
    const int q = lancamentotroca::DecimaisDaMascara(Parametros ? Parametros->Mascaraquant : std::string());
    const int v = lancamentotroca::DecimaisDaMascara(Parametros ? Parametros->Mascaravalor : std::string());
    edtQtdeSemOrig->SetDecimals(q);
    for (TNumEdit* e : {edtPrecoSemOrig, edtTotalSemOrig, edtVlrCredito}) e->SetDecimals(v);
}

// Fills the row set and the list from the same query. The reason's id travels as item data, which
// is how a chosen line becomes a code and how btnMotivosTrocaClick finds a line again by its code.
void TFrmLancamentoDeTrocas::preencheMotivos(QComboBox* combo) {
    cdsMotivos.EmptyDataSet();
    combo->clear();
    plat::db::Query q(*Conexao);
    // The order is given by column position, so the list is sorted by whatever stands second in
    // the table.
    q.SetSQL("Select Troca_Motivos.* From Troca_Motivos Order By 2");
    for (q.Open(); !q.Eof(); q.Next()) {
        cdsMotivos.Append();
        cdsMotivos.FieldByName("IdMotivo").AsInteger(q.FieldByName("IDMOTIVO").AsInteger());
        cdsMotivos.FieldByName("Motivo").AsString(q.FieldByName("MOTIVO").AsString());
        cdsMotivos.Post();
        combo->addItem(ToQString(q.FieldByName("MOTIVO").AsString()), q.FieldByName("IDMOTIVO").AsInteger());
    }
    // A QComboBox selects the first item added to an empty list; without this line the clerk would
    // start with a reason nobody chose.
    combo->setCurrentIndex(-1);
}

// Answers whether there is at least one reason and tells the clerk when there is none. A count
// gives a row even for an empty table, so the first field can be read without testing for the end.
bool TFrmLancamentoDeTrocas::existemMotivos() {
    plat::db::Query q(*Conexao);
    q.SetSQL("Select Count(*) From Troca_Motivos");
    q.Open();
    if (q.Fields(0).AsInteger() > 0) return true;
    TMessageUtil::informacao(
        "Todo item de troca exige a informação de um motivo cadastrado, porém não existe nenhum cadastrado.\rClique na "
        "opção \"Motivos de trocas\" para cadastrar os motivos.\"");
    return false;
}

// Checks at the first showing whether exchanges can be entered, in order of dependency: the
// tables, the settings, the two operations named in them, then the reasons. A check that fails
// blocks the screen as far as needed and leaves open what the user can do about it.
void TFrmLancamentoDeTrocas::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    if (!ExisteTabela(*Conexao, "PARAMTROCAS")) {
        TMessageUtil::alerta("As tabelas para a rotina de trocas ainda não foram criadas.\rExecute a rotina de "
                             "atualização de banco de dados para criá-las.");
        habilitaCampos(false);
        habilitaBotoesModo(false);
        return;
    }
    if (!Parametros) {
        // Only a top-level user may fill in the settings, so others are told whom to ask and the
        // screen is locked.
        if (!UsuarioMestre(UsuarioLogado)) {
            TMessageUtil::alerta("Seu perfil de usuário não permite fazer as configurações de troca.\rSolicite ao "
                                 "usuário \"" + UsuarioDaConfiguracao() + "\" que faça essa configuração.");
            desabilitaTudo();
            return;
        }
        TMessageUtil::alerta("Favor realizar as configurações de troca.");
        btnConfigTrocaClick();
        // btnConfigTrocaClick has read the settings again, so this second test tells whether
        // something was saved. If not, that method has already locked the screen and left the
        // settings button to the top-level user, so nothing more is disabled here.
        if (!Parametros) {
            TMessageUtil::alerta("As configurações da troca não foram gravadas.");
            return;
        }
    } else {
        // Looks at Parametros when called, not when defined, so the second call below checks the
        // newly saved settings.
        auto validas = [&] {
            return lancamentotroca::OperacaoValida(*Conexao, Parametros->Codoperdoctoident, "S") &&
                   lancamentotroca::OperacaoValida(*Conexao, Parametros->Codoperdoctonaoident, "N");
        };
        if (!validas()) {
            TMessageUtil::alerta("Favor realizar as configurações de troca.");
            btnConfigTrocaClick();
            // Settings may be gone after the dialog, and the check reads through the pointer, so
            // the null test has to stand first.
            if (!Parametros || !validas()) {
                TMessageUtil::alerta("As configurações da troca não foram gravadas.");
                desabilitaTudo();
                return;
            }
        }
    }
    if (!existemMotivos()) {
        // Everything is locked except the way to register reasons; btnMotivosTrocaClick opens the
        // mode buttons once at least one exists.
        desabilitaTudo();
        btnMotivosTroca->setEnabled(true);
        btnMotivosTroca->setFocus();
    }
}

void TFrmLancamentoDeTrocas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event again when it is hidden and shown once more; the start-up checks
    // must run only the first time.
    if (mostrado_) return;
    mostrado_ = true;
    // The start-up checks may open the settings screen: they run once the screen is on view and
    // its own loop runs, so closing it meanwhile still ends that loop.
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

// Runs on closing, before the screen is destroyed. The global is released already here because the
// object may live on for a while after it was closed.
void TFrmLancamentoDeTrocas::FormClose() {
    GravaPreferencias();
    if (FrmLancamentoDeTrocas == this) FrmLancamentoDeTrocas = nullptr;
}

// Names the entry that would be lost by leaving now. A change counts only once an exchange is
// loaded: with Modo "A" and the number still being asked for, there is nothing to lose and the
// answer is empty.
std::string TFrmLancamentoDeTrocas::EdicaoAberta() const {
    if (Modo == "I") return "Inclusão";
    if (Modo == "A" && TrocaCarregada) return "Alteração";
    return "";
}

void TFrmLancamentoDeTrocas::closeEvent(QCloseEvent* event) {
    // Comes before the base class closes the dialog, so the preferences are taken while the focus
    // and the window state are still those the user had.
    FormClose();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- modes

void TFrmLancamentoDeTrocas::btnModoClick(int numero) {
    // Numbers outside 1 to 6 are ignored, which also keeps the two tables below from being read
    // past their ends.
    if (numero < 1 || numero > 6) return;
    Modo = std::string(1, kModosLancamento[numero - 1]);
    // Panel and hint are written before the mode runs, because executaModo may end in
    // reiniciaTela, which clears both.
    pnlModo->setText(ToQString(kDicasModo[numero - 1]));
    mostraDica(numero);
    executaModo();
}

// Opens what a displayed exchange allows, after habilitaCampos has switched the fields off. From
// here the change and delete buttons work on the loaded exchange: executaModo sees TrocaCarregada
// and does not ask for a number.
void TFrmLancamentoDeTrocas::botoesConsulta() {
    btnListar->setEnabled(Parametros && Parametros->Permitereimpressao == 1);
    grdItensTroca->setEnabled(true);
    grdItensTroca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnAlterar->setEnabled(NivelAcesso != "1");
    btnExcluir->setEnabled(NivelAcesso == "3");
    btnCancelar->setEnabled(true);
}

// Acts on the letter in Modo. Inclusion opens an empty entry and search brings an exchange from
// its own dialog. The other modes work at once if an exchange is loaded; otherwise they open the
// number field and buscaTrocaPeloNumero carries on from there.
void TFrmLancamentoDeTrocas::executaModo() {
    EdicaoRecomeca();
    if (Modo == "I") {
        habilitaCampos(true);
        lblInfoAlteracao->setVisible(true);
        grdItensTroca->setProperty("somenteLeitura", false);
        habilitaBotoesModo(false);
        edtIdTroca->setEnabled(false);
        // Has to follow habilitaCampos, since the saved focus is given back only to an enabled
        // widget. It also restores the document type boxes that the last reset unchecked.
        ativaPreferencias();
        vClienteCredito->edCodCliente->setFocus();
        // The date opens only if both the settings and the user's own permission allow it;
        // Permissoes is tested because the user may have none. The field is enabled directly, as
        // habilitaCampos ran before AlteraData was set.
        if (Parametros && Parametros->Alteradatadatroca == 1 && Permissoes && Permissoes->PermiteAlterarDataDaTroca()) {
            AlteraData = true;
            edtDtTroca->setEnabled(true);
            edtDtTroca->setFocus();
        }
        return;
    }
    habilitaCampos(false);
    lblInfoAlteracao->setVisible(false);
    btnCancelar->setEnabled(true);
    if (Modo == "P") {
        // No answer means that the search was left without a choice, and the screen goes back to
        // idle.
        auto cab = TFrmConsultaTrocas::FConsultaTrocas();
        if (!cab) {
            reiniciaTela();
            return;
        }
        if (GetEntregasPendentesTroca()) GetEntregasPendentesTroca()(*cab);
        Troca = std::move(cab);
        carregaTroca(*Troca);
        // Once found, the exchange is simply on view, so the search turns into a consultation and
        // the buttons follow that mode.
        Modo = "C";
        pnlModo->setText(ToQString("Consulta"));
        botoesConsulta();
        TrocaCarregada = true;
        // Set last, because habilitaCampos above switched the delivery button off.
        btnEntrega->setEnabled(Troca->PossuiControleEntrega);
        return;
    }
    // No exchange yet: the number is asked for and this method ends. Leaving the field with Enter
    // or Tab runs buscaTrocaPeloNumero, which repeats the checks and branches below for the
    // exchange it finds.
    if (!TrocaCarregada) {
        for (QWidget* w : std::initializer_list<QWidget*>{edtIdTroca, lblNumero, vClienteCredito, lblData, btnConsClientes})
            w->setEnabled(true);
        edtIdTroca->setFocus();
        return;
    }
    if (!validaFilial()) {
        reiniciaTela();
        return;
    }
    if (Modo == "L") {
        imprimeTroca();
    } else if (Modo == "C") {
        botoesConsulta();
    } else if (Modo == "E" || Modo == "A") {
        if (!validaOperacao()) {
            reiniciaTela();
            return;
        }
        if (Modo == "A") {
            if (!validaAlteracaoEntrega()) {
                reiniciaTela();
                return;
            }
            // The general switch comes first and the exceptions after it: a recorded exchange
            // keeps its number and its credit customer, so both fields are locked again.
            habilitaCampos(true);
            habilitaBotoesModo(false);
            edtIdTroca->setEnabled(false);
            vClienteCredito->setEnabled(false);
            grdItensTroca->setProperty("somenteLeitura", false);
            btnOk->setEnabled(true);
            lblInfoAlteracao->setVisible(true);
            vClienteCredito->edCodCliente->setFocus();
        } else {
            if (!validaExclusaoEntrega()) {
                reiniciaTela();
                return;
            }
            // A deletion that was not carried out leaves the exchange on the screen and returns to
            // the consultation buttons, so nothing has to be searched again.
            if (excluiTroca())
                reiniciaTela();
            else
                botoesConsulta();
        }
    }
}

// Finds the typed exchange and carries on with the mode that was waiting for it. A blank number
// does nothing, so the clerk can leave the field; a disabled field is ignored, which keeps a late
// loss of focus from loading something.
void TFrmLancamentoDeTrocas::buscaTrocaPeloNumero() {
    if (!edtIdTroca->isEnabled()) return;
    const std::string digitado = plat::Trim(FromQString(edtIdTroca->text()));
    if (digitado.empty()) return;
    std::unique_ptr<TTroca_cab> cab;
    try {
        // The typed text and the current year give one or more possible ids; they are tried in
        // order and the first that exists is taken, so their order decides when several would
        // match.
        for (const std::string& id : lancamentotroca::CandidatosIdTroca(digitado, plat::YearOf(plat::Date())))
            if ((cab = TTrocaBO::get().buscarTroca(id))) break;
    } catch (const std::exception& e) {
        // A failure while reading is shown and the screen stays as it was, with the number still
        // there to try again.
        TMessageUtil::erro(plat::TextoDaFalha(e));
        return;
    }
    if (cab && GetEntregasPendentesTroca()) GetEntregasPendentesTroca()(*cab);
    if (!cab) {
        TMessageUtil::alerta("Troca não cadastrada");
        // The number is selected so that typing replaces it, and the field gets the focus back for
        // another try.
        edtIdTroca->selectAll();
        edtIdTroca->setFocus();
        return;
    }
    // Stored before the checks that follow, which take no argument. When one refuses, reiniciaTela
    // drops the exchange again.
    Troca = std::move(cab);
    if (!validaFilial()) {
        reiniciaTela();
        return;
    }
    habilitaCampos(false);
    TrocaCarregada = true;
    edtIdTroca->setText(ToQString(Troca->Idtroca));
    // Tested before the items are loaded, since a deletion or change that is not allowed ends in a
    // reset anyway.
    if ((Modo == "E" || Modo == "A") && !validaOperacao()) {
        reiniciaTela();
        return;
    }
    carregaTroca(*Troca);
    grdItensTroca->setEnabled(true);
    // The items are for viewing until the change mode below lifts this.
    grdItensTroca->setProperty("somenteLeitura", true);
    btnCancelar->setEnabled(true);
    // Must follow habilitaCampos(false), which turned the button off. In change mode the later
    // habilitaCampos(true) turns it off once more.
    btnEntrega->setEnabled(Modo != "I" && Troca->PossuiControleEntrega);
    if (Modo == "L") {
        imprimeTroca();
    } else if (Modo == "C") {
        botoesConsulta();
    } else if (Modo == "A") {
        if (!validaAlteracaoEntrega()) {
            reiniciaTela();
            return;
        }
        habilitaCampos(true);
        habilitaBotoesModo(false);
        edtIdTroca->setEnabled(false);
        vClienteCredito->setEnabled(false);
        grdItensTroca->setProperty("somenteLeitura", false);
        btnOk->setEnabled(true);
        // The customer is locked in a change, so entry starts at the product filter.
        vProduto->edCodProd->setFocus();
    } else if (Modo == "E") {
        if (!validaExclusaoEntrega()) {
            reiniciaTela();
            return;
        }
        if (excluiTroca())
            reiniciaTela();
        else
            botoesConsulta();
    }
}

// Shows a recorded exchange: header first, then one row in cdsTrocas for each item and its lots
// and serial numbers in cdsComplementos. Rows left from before are removed first, so it can be
// called over an exchange already on the screen.
void TFrmLancamentoDeTrocas::carregaTroca(const TTroca_cab& cab) {
    edtIdTroca->setText(ToQString(cab.Idtroca));
    edtDtTroca->SetValue(lancamentotroca::TextoData(cab.Data));
    vClienteCredito->SetCodigo(cab.Codcliente);
    // The frame reads this key through the pointer it got from PConfigura; 13 makes the lookup
    // count as an Enter. It goes back to 0 straight after, so the next lost focus is not mistaken
    // for one.
    UltimaTecla = 13;
    vClienteCredito->FValidaCliente();
    UltimaTecla = 0;
    // Needs the name the validation has just put on the frame, so it cannot move above that call.
    const std::string clienteCredito = cab.Codcliente + " - " + FromQString(vClienteCredito->edMostraCliente->text());
    // Paired with EnableControls after the loop, so the grid is refreshed once and not for each
    // row added. An early return in between would leave it switched off.
    cdsTrocas.DisableControls();
    cdsTrocas.EmptyDataSet();
    cdsComplementos.EmptyDataSet();
    int numero = 0;
    if (cab.GetItens())
        for (const auto& item : *cab.GetItens()) {
            // Numbers the items from 1 in reading order. The number becomes IdComp in the item row
            // and in its lot and serial rows, so the second item's lots all carry 2.
            ++numero;
            auto produto = lancamentotroca::BuscaProduto(*Conexao, item->Codprod);
            // The standard text stays when the code is "0000", when the product is not found, or
            // when the product does not list the item's code.
            std::string descGrade = "0000 - GRADE PADRÃO";
            if (plat::Trim(item->Codgrade) != "0000" && produto)
                for (const auto& [codigo, texto] : lancamentotroca::GradesProduto(*Conexao, *produto))
                    if (codigo == plat::Trim(item->Codgrade)) descGrade = texto;
            cdsTrocas.Append();
            auto f = [&](const char* n) { return cdsTrocas.FieldByName(n); };
            f("Id").AsInteger(item->Iditemtroca);
            f("Codprod").AsString(item->Codprod);
            f("Descricao").AsString(item->Descricao);
            f("Codgrade").AsString(item->Codgrade);
            f("DescGrade").AsString(descGrade);
            f("Iditemdocorigem").AsInteger(item->Iditemdocorigem);
            f("Unidade").AsString(item->Unidade);
            f("Tipodoctoorig").AsString(item->Tipodoctoorigem);
            f("Documentoorig").AsString(item->Coddoctoorigem);
            f("Codemporig").AsString(item->Codempresadoctoorigem);
            f("Qtdetroca").AsFloat(item->Quantidade);
            // Starts equal to Qtdetroca and keeps the recorded quantity, so a later change of the
            // line can be compared with what was stored.
            f("QtdTrocaOrigem").AsFloat(item->Quantidade);
            f("Valor").AsFloat(item->Valor);
            f("PrecoUnit").AsFloat(item->ValorUnitarioOriginal);
            f("Motivo").AsInteger(item->Motivo);
            f("DescMotivo").AsString(item->DescricaoMotivo);
            f("Justificativa").AsString(item->Justificativa);
            f("QtdeOriginal").AsFloat(item->QuantNoPedidoOriginal);
            f("Cliente").AsString(item->Codclienteorigem + " - " + item->NomeClienteOrigem);
            f("IdTroca").AsString(cab.Idtroca);
            f("DataTroca").AsString(lancamentotroca::TextoData(cab.Data));
            f("HoraTroca").AsString(cab.Hora);
            f("IdComp").AsInteger(numero);
            f("ClienteCredito").AsString(clienteCredito);
            // An item counts as having a source document only if both the type and the number are
            // filled; blanks count as empty.
            f("ComDoctoOrigem").AsBoolean(!plat::Trim(item->Tipodoctoorigem).empty() &&
                                          !plat::Trim(item->Coddoctoorigem).empty());
            // A product that is no longer found must not stop the loading, so the three flags then
            // fall back to "N".
            f("Fracionado").AsString(produto ? produto->Fracionado : "N");
            f("ControlaLote").AsString(produto ? produto->Controlelote : "N");
            f("ControlaSerie").AsString(produto ? produto->Controleserie : "N");
            f("Codpedido").AsString(item->Codpedido);
            f("Tipopedido").AsString(item->Tipodocto);
            cdsTrocas.Post();
            for (const auto& lote : item->Lotes()) {
                cdsComplementos.Append();
                cdsComplementos.FieldByName("Codprod").AsString(item->Codprod);
                cdsComplementos.FieldByName("Codgrade").AsString(item->Codgrade);
                cdsComplementos.FieldByName("Tipodocto").AsString(item->Tipodoctoorigem);
                cdsComplementos.FieldByName("Coddocto").AsString(item->Coddoctoorigem);
                cdsComplementos.FieldByName("Codlote").AsString(lote->Codlote);
                cdsComplementos.FieldByName("Qtdelote").AsFloat(lote->Quantidade);
                cdsComplementos.FieldByName("IdComp").AsInteger(numero);
                // Marks the row as a lot, the kind that also has a quantity.
                cdsComplementos.FieldByName("SerieLote").AsString("L");
                cdsComplementos.Post();
            }
            for (const auto& serie : item->Series()) {
                cdsComplementos.Append();
                cdsComplementos.FieldByName("Codprod").AsString(item->Codprod);
                cdsComplementos.FieldByName("Codgrade").AsString(item->Codgrade);
                cdsComplementos.FieldByName("Tipodocto").AsString(item->Tipodoctoorigem);
                cdsComplementos.FieldByName("Coddocto").AsString(item->Coddoctoorigem);
                cdsComplementos.FieldByName("Numserie").AsString(serie->Codserie);
                cdsComplementos.FieldByName("IdComp").AsInteger(numero);
                // Marks the row as a serial number; no quantity is stored for it.
                cdsComplementos.FieldByName("SerieLote").AsString("S");
                cdsComplementos.Post();
            }
        }
    // Keeps the last number used, 3 after three items, so that it is known which numbers are
    // taken.
    proximoId_ = numero;
    cdsTrocas.EnableControls();
    cdsTrocas.First();
    totalizaTroca();
    mudouLinhaTrocas();
    // An exchange read is no change of the clerk's.
    EdicaoRecomeca();
}

// ---------------------------------------------------------------- header fields

void TFrmLancamentoDeTrocas::vClienteCreditoExit() {
    // Validation comes first because the frame may pad the code or empty a refused one; the code
    // is read only after that.
    vClienteCredito->FValidaCliente();
    const std::string codigo = plat::Trim(vClienteCredito->Codigo());
    if (codigo.empty()) {
        mostraDica(0);
        return;
    }
    const std::string avulso = lancamentotroca::ValorParametro(*Conexao, "PARAFAT", "CLIENTEAV");
    // The shared way to refuse: tell the clerk, empty the code and put the focus back, so a
    // refused customer does not stay on the screen.
    auto recusa = [&](const char* texto) {
        TMessageUtil::alerta(texto);
        vClienteCredito->SetCodigo("");
        vClienteCredito->edCodCliente->setFocus();
    };
    // The parameter CLIENTEAV names the walk-in customer, who cannot be given a credit.
    if (lancamentotroca::EhClienteAvulso(codigo, avulso)) {
        recusa("Não é permitido informar cliente avulso.");
        return;
    }
    // The code is padded to eight digits for the lookup, "123" becoming "00000123".
    if (TClienteBO::get().clienteDesativado(StrZero(codigo, 8))) {
        recusa("Não é permitido informar cliente desativado.");
        return;
    }
    // A code that brought no name is not registered, and only then is registering a new customer
    // offered.
    btnCadClientes->setEnabled(vClienteCredito->edMostraCliente->text().isEmpty());
    mostraDica(0);
}

// Registers a customer and takes the new code into the frame. An empty answer, from a cancelled
// form or a refused access, changes nothing.
void TFrmLancamentoDeTrocas::btnCadClientesClick() {
    const std::string codigo = AbreCadastroCliente()();
    if (plat::Trim(codigo).empty()) return;
    UltimaTecla = 13;
    vClienteCredito->SetCodigo(codigo);
    UltimaTecla = 0;
    // The new code goes through the same checks as a typed one.
    vClienteCreditoExit();
    vProduto->edCodProd->setFocus();
}

// Lets the clerk pick one of the customer's recorded exchanges and opens it for consultation.
void TFrmLancamentoDeTrocas::btnConsClientesClick() {
    const std::string codigo = plat::Trim(vClienteCredito->Codigo());
    // Tested before the validation, because a blank code would make the frame open its customer
    // search instead of reporting the missing code.
    if (codigo.empty()) {
        TMessageUtil::alerta("Informe um cliente antes de usar essa funcionalidade.");
        vClienteCredito->edCodCliente->setFocus();
        return;
    }
    // Two tests, since the frame empties a code it refuses: the validation must succeed and a code
    // must still be there.
    if (!vClienteCredito->FValidaCliente() || plat::Trim(vClienteCredito->Codigo()).empty()) {
        TMessageUtil::alerta("Informe um cliente cadastrado antes de usar essa funcionalidade.");
        vClienteCredito->edCodCliente->setFocus();
        return;
    }
    auto cab = TFrmConsTrocaPorCliente::FConsultaTrocasCliente(vClienteCredito->Codigo());
    if (!cab) {
        vClienteCredito->edCodCliente->setFocus();
        return;
    }
    Troca = std::move(cab);
    edtIdTroca->setText(ToQString(Troca->Idtroca));
    // Mode and loaded flag are set before executaModo runs, so it goes past the request for a
    // number, checks the branch and ends in the consultation buttons.
    Modo = "C";
    TrocaCarregada = true;
    pnlModo->setText(ToQString("Consulta"));
    carregaTroca(*Troca);
    executaModo();
}

void TFrmLancamentoDeTrocas::edtIdTrocaExit() { buscaTrocaPeloNumero(); }

void TFrmLancamentoDeTrocas::edtDtTrocaExit() {
    // A mask without a single digit counts as empty and gets today's date, so the field is not
    // left blank.
    if (plat::OnlyDigits(edtDtTroca->Texto()).empty())
        edtDtTroca->SetValue(lancamentotroca::TextoData(plat::Date()));
    TDateTime data;
    if (!lancamentotroca::LeData(edtDtTroca->Texto(), data)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Data troca inválida.", "Alerta");
        // Cleared rather than kept, so the next exit without typing falls back to today's date.
        edtDtTroca->Clear();
        edtDtTroca->setFocus();
        return;
    }
    edtDtTroca->SetValue(lancamentotroca::TextoData(data));
    // The end of the document search follows the exchange date; the start of the search stays as
    // it was.
    edtDtFim->SetValue(lancamentotroca::TextoData(data));
}

// Runs after the page has changed. Going to the page with source documents while an item of the
// other page is being changed asks whether to throw that change away.
void TFrmLancamentoDeTrocas::tbsDocumentosChange() {
    // The button's caption serves as the flag for an item being changed, so a new wording has to
    // be carried into this comparison.
    if (tbsDocumentos->currentWidget() == ComDoctoOrigem &&
        FromQString(btnSelecionarItem->text()) == "Atualizar item") {
        if (plat::ConfirmDefaultNo("Existe um item sem documento de origem em alteração. \rDeseja descartar as alterações e "
                          "continuar?")) {
            limpaSemOrigem();
        } else {
            // Going back emits the page change again. That second pass finds the other page
            // current, so it does not ask twice; it just sets the focus and the hint.
            tbsDocumentos->setCurrentWidget(SemDoctoOrigem);
            vProdutoSemOrig->edCodProd->setFocus();
            return;
        }
    }
    if (tbsDocumentos->currentWidget() == SemDoctoOrigem) vProdutoSemOrig->edCodProd->setFocus();
    mostraDica(0);
}

// The state picks the hint first: customer missing, then no items yet, worded for the page on
// view. Modes 2, 3 and 4 and mode 6 then replace it. Any other number, such as the 0 used for a
// plain refresh, keeps the state's text, which is empty once there are customer and items.
void TFrmLancamentoDeTrocas::mostraDica(int modo) {
    std::string dica;
    if (plat::Trim(vClienteCredito->Codigo()).empty())
        dica = "Informe o cliente que receberá o crédito.";
    else if (cdsTrocas.IsEmpty())
        dica = tbsDocumentos->currentIndex() == 0
                   ? "Ao pesquisar e selecionar um pedido, clique duas vezes sobre um de seus itens para abrir a tela de "
                     "detalhamento de troca."
                   : "Inclua itens sem documento de origem informando seus dados e clicando em \"Selecionar Item\".";
    if (modo == 2 || modo == 3 || modo == 4) dica = "Informe o Número da Troca.";
    if (modo == 6) dica = "Pesquisa";
    pnlDica->setText(ToQString(dica));
}

// ---------------------------------------------------------------- placement

void TFrmLancamentoDeTrocas::ativaPreferencias() {
    // Creating this object is also what allows GravaPreferencias to write. A screen closed without
    // ever entering inclusion mode therefore leaves the file as it is.
    preferencias_ = std::make_unique<plat::TIniFile>(plat::BesideExe("LancamentoDeTrocas.ini"));
    auto& ini = *preferencias_;
    if (!ini.SectionExists(kSecao)) return;
    // 2 stands for maximised, the value GravaPreferencias writes; it writes 0 otherwise.
    if (ini.ReadInteger(kSecao, "WindowState", 0) == 2) setWindowState(Qt::WindowMaximized);
    chkNfe->setChecked(ini.ReadBool(kSecao, "chkNfe.Checked", false));
    chkPdv->setChecked(ini.ReadBool(kSecao, "chkPdv.Checked", false));
    chkEcf->setChecked(ini.ReadBool(kSecao, "chkEcf.Checked", false));
    chkOrs->setChecked(ini.ReadBool(kSecao, "chkOrs.Checked", false));
    // The number already in the field is the fallback, so the default from the settings survives
    // when the file has no entry.
    edtQtdeDoctos->SetValue(ini.ReadInteger(kSecao, "edtQtdeDoctos.Value", static_cast<int>(edtQtdeDoctos->Value())));
    const std::string ativo = ini.ReadString(kSecao, "ActiveControl", "");
    // A saved name may belong to a widget that is disabled or no longer exists; then the focus
    // stays where it is.
    if (!ativo.empty())
        if (auto* w = findChild<QWidget*>(ToQString(ativo)); w && w->isEnabled()) w->setFocus();
}

// Writes the counterpart of what ativaPreferencias reads, under the same keys. A key changed here
// must be changed there too.
void TFrmLancamentoDeTrocas::GravaPreferencias() {
    if (!preferencias_) return;
    auto& ini = *preferencias_;
    ini.WriteInteger(kSecao, "WindowState", isMaximized() ? 2 : 0);
    QWidget* foco = QApplication::focusWidget();
    // The focused widget is asked of the whole application and may belong to another window; its
    // name is stored only if it sits inside this screen, otherwise the entry is emptied.
    ini.WriteString(kSecao, "ActiveControl", foco && isAncestorOf(foco) ? FromQString(foco->objectName()) : "");
    ini.WriteBool(kSecao, "chkNfe.Checked", chkNfe->isChecked());
    ini.WriteBool(kSecao, "chkPdv.Checked", chkPdv->isChecked());
    ini.WriteBool(kSecao, "chkEcf.Checked", chkEcf->isChecked());
    ini.WriteBool(kSecao, "chkOrs.Checked", chkOrs->isChecked());
    ini.WriteInteger(kSecao, "edtQtdeDoctos.Value", static_cast<int>(edtQtdeDoctos->Value()));
}

// ---------------------------------------------------------------- side buttons

void TFrmLancamentoDeTrocas::btnConfigTrocaClick() {
    AbreConfiguracoes()(*this);
    // Read again whatever the dialog did, as it does not report back. FormShow relies on this when
    // it tests Parametros after calling this method.
    Parametros = TParamtrocasDao(*Conexao).buscar();
    if (Parametros) {
        tbsDocumentos->setTabVisible(1, Parametros->Permiteitemsemdoctoorigem > 0);
        reiniciaTela();
    } else {
        // Without settings nothing can be entered, so the screen is locked and only a top-level
        // user gets the settings button back.
        desabilitaTudo();
        btnConfigTroca->setEnabled(UsuarioMestre(UsuarioLogado));
    }
}

void TFrmLancamentoDeTrocas::btnMotivosTrocaClick() {
    // Refused only when both lookups answer "0"; a level other than that from one of them is
    // enough to open the form.
    if (NivelAcessoForm("FrmMotivosTrocas") == "0" && NivelAcessoCache("FrmMotivosTrocas") == "0") {
        TMessageUtil::alerta("Acesso não permitido ao cadastro de motivos de trocas.");
        return;
    }
    AbreMotivos()(*this);
    preencheMotivos(cmbMotivos);
    // The reason already typed keeps its description in the list read again.
    const int id = plat::StrToIntDef(plat::Trim(FromQString(edtCodMotivo->text())), -1);
    if (id >= 0) cmbMotivos->setCurrentIndex(cmbMotivos->findData(id));
    plat::db::Query q(*Conexao);
    // Counted directly instead of through existemMotivos, which would show its message again right
    // after the clerk left the form.
    q.SetSQL("Select Count(*) From Troca_Motivos");
    q.Open();
    if (q.Fields(0).AsInteger() > 0) {
        habilitaBotoesModo(true);
    } else {
        desabilitaTudo();
        btnMotivosTroca->setEnabled(true);
        btnMotivosTroca->setFocus();
    }
}

// Opens the help video of this routine. The start of the address is compared in lower case, so one
// written in capitals passes too, while the trimmed original is what gets opened. An empty address
// fails the test and ends in the alert.
void TFrmLancamentoDeTrocas::btnVideoTreiClick() {
    const std::string url = RetornaUrlVideo(*Conexao, "ULANCAMENTODETROCAS");
    const std::string minusculo = plat::LowerCase(plat::Trim(url));
    // Only a web address is opened, through the toolkit, never through a shell.
    if (minusculo.rfind("http://", 0) != 0 && minusculo.rfind("https://", 0) != 0) {
        TMessageUtil::alerta("Ocorreu um erro ao tentar abrir a URL do vídeo\rEndereço inválido: " + url);
        return;
    }
    if (!AbreUrl()(plat::Trim(url))) TMessageUtil::alerta("Ocorreu um erro ao tentar abrir a URL do vídeo\r" + url);
}

// ---------------------------------------------------------------- keys

bool TFrmLancamentoDeTrocas::FormKeyDown(QObject* alvo, int tecla, Qt::KeyboardModifiers mods) {
    // Answers true when the key is used up, so eventFilter does not pass it on, and false when the
    // widget should treat it itself.
    if (tecla == 13) {
        // Enter stays a line break in the justification and a press on a button.
        if (alvo == edtJustificativaSemOrig || qobject_cast<QPushButton*>(alvo)) return false;
        if (alvo == grdItensDocto) {
            selecionaItemDocumento(false);
            return true;
        }
        // Moving the focus sends the focus-out event inside this call, while UltimaTecla is still
        // 13, so the field's exit check runs at once. A refusing check can give the focus back to
        // the field.
        focusNextChild();
        return true;
    }
    // Esc works in two steps: with a mode open it cancels, and from the idle screen it leaves. A
    // disabled button ignores the click, but the key is used up all the same.
    if (tecla == 27) {
        if (!Modo.empty())
            btnCancelar->click();
        else
            btnSair->click();
        return true;
    }
    struct Atalho {
        int tecla;
        QPushButton* botao;
    };
    // Qt constants work here because CodigoTecla passes function keys through unchanged. The key
    // of a disabled button is swallowed, so a shortcut cannot get round the access level.
    const Atalho atalhos[] = {{Qt::Key_F2, btnIncluir},   {Qt::Key_F3, btnAlterar}, {Qt::Key_F4, btnExcluir},
                              {Qt::Key_F5, btnConsultar}, {Qt::Key_F6, btnListar},  {Qt::Key_F8, btnPesquisar}};
    for (const auto& a : atalhos)
        if (tecla == a.tecla) {
            if (a.botao->isEnabled()) a.botao->click();
            return true;
        }
    if (tecla == 46 && alvo == grdItensTroca) {
        // Ctrl+Delete is used up without deleting, so it neither removes the item nor reaches the
        // grid.
        if (mods & Qt::ControlModifier) return true;
        excluiItemTroca(true);
        return true;
    }
    // Both fields hold quantities that cannot be negative, so the sign is stopped before it is
    // typed.
    if ((alvo == edtQtdeDoctos || alvo == edtQtdeSemOrig) && tecla == Qt::Key_Minus) return true;
    // Two detours in the Tab order. With no documents found, the grids are empty and Tab goes from
    // the clear button straight to cancel; from the items grid it goes to OK, where a table view
    // would otherwise step from cell to cell.
    if (tecla == 9) {
        if (alvo == btnLimparComOrig && cdsCabec.IsEmpty()) {
            btnCancelar->setFocus();
            return true;
        }
        if (alvo == grdItensDocto) {
            btnOk->setFocus();
            return true;
        }
    }
    return false;
}

// Sees the keys and focus changes of the watched controls before they do. It notes the last key,
// offers it to FormKeyDown, and on a lost focus uses the noted key to decide whether the field's
// exit check runs. A field left with the mouse mostly goes unchecked here, and OK has to rely on
// its own validation.
bool TFrmLancamentoDeTrocas::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Stored before anything else, because FormKeyDown may move the focus and the exit checks
        // then read this value.
        UltimaTecla = CodigoTecla(k);
        // The reason code takes digits. Printable characters are dropped, while Backspace and the
        // like are not printable and get through, as does the keypad's decimal key.
        if (watched == edtCodMotivo && !k->text().isEmpty() && !k->text().at(0).isDigit() && k->text().at(0).isPrint() &&
            UltimaTecla != 110)
            return true;
        if (FormKeyDown(watched, UltimaTecla, k->modifiers())) return true;
        break;
    }
    case QEvent::KeyRelease:
        // Once the key is up, a later loss of focus is no longer due to it. Releases made by
        // auto-repeat are skipped, as the key is still held down.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) UltimaTecla = 0;
        break;
    case QEvent::FocusIn:
        // Entering the reasons with no code drops the list down on its first entry.
        if (watched == cmbMotivos && edtCodMotivo->text().trimmed().isEmpty() && cmbMotivos->count() > 0 &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(
                cmbMotivos,
                [this] {
                    // Runs after the focus change is finished; if the focus has moved on
                    // meanwhile, no list is opened. The test of the focus reason above keeps a
                    // list that is just closing from opening itself again.
                    if (!cmbMotivos->hasFocus()) return;
                    cmbMotivos->showPopup();
                    cmbMotivos->view()->setCurrentIndex(cmbMotivos->model()->index(0, 0));
                },
                Qt::QueuedConnection);
        break;
    case QEvent::FocusOut: {
        // Tab checks what it leaves as Enter does.
        const bool enter = UltimaTecla == 13 || UltimaTecla == 9;
        // Leaving the reasons without a choice leaves no code behind.
        if (watched == cmbMotivos && cmbMotivos->currentIndex() < 0 &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            edtCodMotivo->clear();
        if (watched == vClienteCredito->edCodCliente) {
            if (enter) {
                UltimaTecla = 0;  // spent here, so the frame does not validate again
                vClienteCreditoExit();
            } else {
                // Left with the mouse: the customer is not checked, only the hint is refreshed.
                mostraDica(0);
            }
        } else if (watched == vProdutoSemOrig->edCodProd && enter &&
                   (UltimaTecla == 13 || !plat::Trim(vProdutoSemOrig->Codigo()).empty())) {
            // The search an empty code opens is Enter's: Tab (and a page change) leave it empty.
            UltimaTecla = 0;
            vProdutoSemOrigExit();
        } else if (enter && watched == edtIdTroca) {
            UltimaTecla = 0;
            edtIdTrocaExit();
        } else if (enter && watched == edtDtTroca) {
            UltimaTecla = 0;
            edtDtTrocaExit();
        } else if (enter && watched == edtDtIni) {
            UltimaTecla = 0;
            validaDataInicial();
        } else if (enter && watched == edtDtFim) {
            UltimaTecla = 0;
            validaDataFinal();
        } else if (enter && watched == edtDocto) {
            edtDoctoExit();
        } else if (enter && watched == edtQtdeSemOrig) {
            UltimaTecla = 0;
            validaQuantidade();
        } else if (enter && watched == edtCodMotivo) {
            UltimaTecla = 0;
            validaMotivo(edtCodMotivo, cmbMotivos);
        } else if ((watched == cmbGrade && cmbGrade->isEnabled()) || (watched == cmbUnidade && cmbUnidade->isEnabled())) {
            // Unlike the fields above, these two lists are checked however they are left, by mouse
            // as well as by key, as long as they are enabled.
            verificaItemIncluido();
        }
        break;
    }
    default:
        break;
    }
    // A focus-out event goes on to the base class even after a check has run, so the field still
    // completes its own focus handling.
    return QDialog::eventFilter(watched, event);
}
