// The customer selection's form: controls, modes, keys, clearing, creation and closing.
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrocl_comum.h"

#include <QAbstractItemView>
#include <QAction>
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "backoffice/customers/ui/vizinhos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/data/dataset.h"
#include "platform/data/lookup.h"
#include "platform/format/format.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/listasuspensa.h"
#include "platform/qt/edits.h"
#include "platform/qt/ordenagrid.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/stringgrid.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/selections/ui/configvendas.h"
#include "backoffice/selections/ui/filtrocl_dados.h"
#include "backoffice/selections/ui/selestatus.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using filtrocl::Rotulo;

// The one open form, reused by Abre. The constructor sets it; closing clears it as well as the
// destructor, since with WA_DeleteOnClose the object may outlive its close for a moment.
TFFiltroCl* FFiltroCl = nullptr;

namespace {

QLineEdit* Edit(const char* nome, int maximo, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    // A maximum of 0 means no limit of our own: the box keeps Qt's default length.
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

plat::qt::LookupCombo* Lista(const char* nome, QWidget* pai) {
    auto* c = new plat::qt::LookupCombo(pai);
    c->setObjectName(nome);
    return c;
}

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

std::string TextoDigitado(const QLineEdit* e) { return FromQString(e->text()); }

// A range row of "Seleção" spans 418 pixels from the left of the code box (104 on the form). In
// the numeric order the name box starts at 194 (328 wide) beside the code; otherwise it takes the
// whole row.
constexpr int kLarguraFaixa = 418;
constexpr int kLarguraCodigo = 85;
// The name box starts at 90, five pixels after the 85 wide code box, and 90 + 328 = 418 ends
// exactly at the width of the row. Changing one of these numbers means changing the others.
constexpr int kNomeNumerica = 194 - 104, kLarguraNomeNumerica = 328;

// Tells whether the drop-down is on screen at this moment; a null combo counts as closed.
bool ListaAberta(QComboBox* c) { return c && c->view() && c->view()->isVisible(); }

}  // namespace

// ---- hooks ---------------------------------------------------------------------------------------

std::function<std::string()>& TFFiltroCl::PerguntaImpressao() {
    // Each of these hooks hands out a reference to a static function. Assigning to it replaces the
    // behaviour for the whole program, not for one form, until it is assigned again.
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

std::function<bool(const std::string&)>& TFFiltroCl::AbreArquivo() {
    static std::function<bool(const std::string&)> f = [](const std::string& caminho) {
        // The path is taken as text in the system's 8-bit encoding. False comes back when the
        // desktop could not open the file.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(caminho.c_str())));
    };
    return f;
}

std::function<void()>& TFFiltroCl::ProcessaMensagens() {
    static std::function<void()> f = [] { QApplication::processEvents(); };
    return f;
}

std::function<std::pair<std::string, std::string>()>& TFFiltroCl::PesquisaCliente() {
    static std::function<std::pair<std::string, std::string>()> f = []() -> std::pair<std::string, std::string> {
        // A customer search is already open: answer with an empty pair instead of opening a second
        // one over the same global pointer.
        if (FPesqCliente) return {};
        FPesqCliente = new TFPesqCliente();
        TFPesqCliente* tela = FPesqCliente;
        tela->exec();
        delete tela;
        FPesqCliente = nullptr;
        // The search leaves its answer in two globals. They are copied and then emptied, so that a
        // later search closed without a choice cannot return this customer again.
        std::pair<std::string, std::string> r{CodClientePesq, NomeClientePesq};
        CodClientePesq.clear();
        NomeClientePesq.clear();
        return r;
    };
    return f;
}

std::function<bool(TFFiltroCl&)>& TFFiltroCl::ConfiguraColunas() {
    // The settings free themselves when they close: made by the one routine both selections use,
    // never on this stack.
    static std::function<bool(TFFiltroCl&)> f = [](TFFiltroCl& tela) {
        ExecutaConfigVendas(tela.VarCorel(), &tela);
        // True means the settings were shown, not that something changed; BtConfigurarClick sets
        // ColunasConfiguradas on it.
        return true;
    };
    return f;
}

std::function<std::string(plat::db::Connection&, const std::string&)>& TFFiltroCl::SelecionaStatus() {
    static std::function<std::string(plat::db::Connection&, const std::string&)> f =
        [](plat::db::Connection& con, const std::string& atual) {
            TFSeleStatus dlg(nullptr);
            return dlg.PSelecionaStatus(con, atual);
        };
    return f;
}

std::function<std::string(const std::string&)>& TFFiltroCl::SelecionaGrupos() {
    static std::function<std::string(const std::string&)> f = [](const std::string& atual) { return atual; };
    return f;
}

std::function<void(const std::string&, const std::string&)>& TFFiltroCl::RegistraUso() {
    static std::function<void(const std::string&, const std::string&)> f =
        [](const std::string& rotina, const std::string& titulo) { RegistraUsoRotina(rotina, titulo); };
    return f;
}

// ---- creation ------------------------------------------------------------------------------------

TFFiltroCl::TFFiltroCl(QWidget* parent, plat::db::Connection* conexao)
    : QWidget(parent), con_(conexao ? *conexao : TConexao::get().getConexao()), d_(std::make_unique<Dados>(con_)) {
    setObjectName("FFiltroCl");
    setWindowTitle(ToQString("Seleção de Clientes"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The order matters: AbreTabelas binds lists that CriaControles has made, and the connections
    // come after both, so that filling the lists at opening does not run the handlers.
    CriaControles();
    AbreTabelas();
    ConectaEventos();
    ConectaEtiquetas();
    ConectaCartas();
    plat::qt::FiltraControlesDaTela(this, this);
    edtQuantRegImp->setText("0");
    ggEmail->hide();
    FFiltroCl = this;
}

TFFiltroCl::~TFFiltroCl() {
    if (FFiltroCl == this) FFiltroCl = nullptr;
    // The lookup lists watch row sets this screen owns (and the letters' and labels' lists), which
    // go before the child widgets do: the lists let go of them first. LookupCombo has no meta-object
    // of its own, so findChildren cannot tell it from a plain combo.
    for (QComboBox* q : findChildren<QComboBox*>())
        if (auto* c = dynamic_cast<plat::qt::LookupCombo*>(q)) c->SetBinding(plat::LookupBinding{});
    // The table belongs to d_ and goes with this form, so a global pointer to it must not stay
    // behind. A pointer that has moved on to another table is left alone.
    if (TabVarCorel == d_->varcorel.get()) TabVarCorel = nullptr;
}

// Both references point into d_ and hold only while the form exists.
plat::db::TSimpleDataSet& TFFiltroCl::QrSelecao() { return *d_->selecao; }
TTabelaVarCorel& TFFiltroCl::VarCorel() { return *d_->varcorel; }

void TFFiltroCl::CriaControles() {
    auto* raiz = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Another page only past the check of the field it would hide, run as Tab runs it.
    plat::qt::GuardaPaginas(PageControl1, [this] {
        if (QWidget* campo = plat::qt::CampoDaPagina(PageControl1)) {
            // FormKeyDown returns true for Tab when the field's check refuses the value; the guard
            // then answers false and the page does not change.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            if (FormKeyDown(campo, &tab)) return false;
        }
        return plat::qt::SaiParaAbas(PageControl1);
    });
    tsDadosCliente = new QWidget;
    tsDadosCliente->setObjectName("tsDadosCliente");
    tsDadosCartas = new QWidget;
    tsDadosCartas->setObjectName("tsDadosCartas");
    tsDocsSelecionados = new QWidget;
    tsDocsSelecionados->setObjectName("tsDocsSelecionados");
    PageControl1->addTab(tsDadosCliente, "Dados Cliente");
    PageControl1->addTab(tsDadosCartas, "Dados para Cartas");
    PageControl1->addTab(tsDocsSelecionados, ToQString("Docs. Selecionados"));
    // The pages are taller than a 1366 x 768 display: they scroll inside the window, the buttons
    // below them stay on view.
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName("RolagemFiltro");
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setFocusPolicy(Qt::NoFocus);
    // The scroll area becomes the owner of the tab widget. The pages are filled afterwards, before
    // the window size is worked out from their hints further down.
    rolagem->setWidget(PageControl1);
    raiz->addWidget(rolagem, 1);
    CriaAbaDadosCliente();
    CriaAbaCartas();
    CriaAbaDocs();

    auto* botoes = new QHBoxLayout;
    BtOk = Botao("BtOk", "&Ok", this);
    BtConfigurar = Botao("BtConfigurar", "&Configurar", this);
    BtLimpar = Botao("BtLimpar", "Li&mpar", this);
    BtSair = Botao("BtSair", "&Sair", this);
    botoes->addStretch();
    for (QPushButton* b : {BtOk, BtConfigurar, BtLimpar, BtSair}) botoes->addWidget(b);
    raiz->addLayout(botoes);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setTextVisible(false);
    // With a range of 0 to 0, AvancaProgresso has nothing to add to the bar until a run sets a
    // maximum.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    Painel1 = new QLabel(StatusBar1);
    Painel1->setObjectName("Painel1");
    StatusBar1->addWidget(ProgressBar1, 1);
    StatusBar1->addWidget(Painel1, 2);
    raiz->addWidget(StatusBar1);
    // Opens at the whole content's size, as far as the display holds it.
    QSize tamanho = sizeHint() + (PageControl1->sizeHint() - rolagem->sizeHint()).expandedTo(QSize(0, 0));
    // The sum above adds just what the pages need beyond the scroll area's own hint. With a window
    // hint of 600 x 500, pages of 700 x 900 and a scroll area of 500 x 400, it gives 800 x 1000; a
    // display with 1366 x 728 free then cuts that to 800 x 728.
    if (const QScreen* tela = screen()) tamanho = tamanho.boundedTo(tela->availableGeometry().size());
    resize(tamanho);
    // The pages take the height of the page on view only: a page of grids ("Visualização", "Docs.
    // Selecionados") fits the window with the row of buttons and counts under its grid on view,
    // not at the foot of the tallest page of filters.
    auto soAPaginaNaVista = [this] {
        // The tab widget asks its pages for their size, and a page with the Ignored policy counts
        // as nothing, so the current page alone decides.
        for (int i = 0; i < PageControl1->count(); ++i) {
            const bool naVista = i == PageControl1->currentIndex();
            PageControl1->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                                   naVista ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        PageControl1->updateGeometry();
    };
    // Run once by hand, because the page on view at opening was set before the signal below is
    // connected.
    soAPaginaNaVista();
    connect(PageControl1, &QTabWidget::currentChanged, this, soAPaginaNaVista);
}

void TFFiltroCl::CriaAbaDadosCliente() {
    QWidget* p = tsDadosCliente;
    auto* l = new QVBoxLayout(p);
    // The position of the items carries meaning: rgOrdemClick treats index 0 as the numeric order
    // and shows the code boxes for it, while other indexes use the name boxes. New items must not
    // go before the first.
    rgOrdem = new TRadioGroup("(*) Selecionar / Ordenar por",
                              {"&Numérica", "&Alfabética", "&Endereço", "Nome &Fantasia", "C&idades"}, 5, p);
    rgOrdem->setObjectName("rgOrdem");
    rgOrdem->SetItemIndex(0);
    l->addWidget(rgOrdem);

    gbSelecao = new QGroupBox(ToQString("Seleção"), p);
    gbSelecao->setObjectName("gbSelecao");
    auto* g = new QGridLayout(gbSelecao);
    int linha = 0;
    // Adds one row to the grid: label, box and, when given, a second control beside it. It moves
    // the shared row counter on by itself, so the order of the calls is the order on screen. The
    // label is returned for those rows whose label is hidden or disabled later.
    auto par = [&](const char* nomeRotulo, const char* rotulo, QWidget* a, QWidget* b = nullptr) {
        QLabel* r = Rotulo(nomeRotulo, rotulo, gbSelecao);
        g->addWidget(r, linha, 0);
        g->addWidget(a, linha, 1);
        if (b) g->addWidget(b, linha, 2);
        ++linha;
        return r;
    };
    edtCodClienteInic = Edit("edtCodClienteInic", 8, gbSelecao);
    edtCodClienteFim = Edit("edtCodClienteFim", 8, gbSelecao);
    edtNomeClienteInic = Edit("edtNomeClienteInic", 0, gbSelecao);
    edtNomeClienteFim = Edit("edtNomeClienteFim", 0, gbSelecao);
    // The form opens in the numeric order, where the range is typed as codes; rgOrdemClick enables
    // the name boxes for the other orders.
    edtNomeClienteInic->setEnabled(false);
    edtNomeClienteFim->setEnabled(false);
    {
        // The code and name boxes of a range row are placed by hand: the name box moves over the
        // hidden code box outside the numeric order (rgOrdemClick).
        auto faixa = [&](QLineEdit* codigo, QLineEdit* nome) {
            // The holder has a fixed size and no layout of its own, since a layout would undo the
            // positions that rgOrdemClick sets by hand.
            auto* h = new QWidget(gbSelecao);
            const int altura = nome->sizeHint().height();
            h->setFixedSize(kLarguraFaixa, altura);
            codigo->setParent(h);
            nome->setParent(h);
            codigo->setGeometry(0, 0, kLarguraCodigo, altura);
            nome->setGeometry(kNomeNumerica, 0, kLarguraNomeNumerica, altura);
            return h;
        };
        lbValorInicial = par("lbValorInicial", "Valor Inicial", faixa(edtCodClienteInic, edtNomeClienteInic));
        lbValorFinal = par("lbValorFinal", "Valor Final", faixa(edtCodClienteFim, edtNomeClienteFim));
    }
    Pessoa_FJ = Edit("Pessoa_FJ", 1, gbSelecao);
    cbPessoa = new QComboBox(gbSelecao);
    cbPessoa->setObjectName("cbPessoa");
    cbPessoa->addItem(ToQString("Física"));
    cbPessoa->addItem(ToQString("Jurídica"));
    // No entry chosen means no person type. Index 0 stands for "F" and 1 for "J"; the handlers in
    // ConectaEventos depend on this order of the two items.
    cbPessoa->setCurrentIndex(-1);
    par("lbPessoa", "Tipo Pessoa", Pessoa_FJ, cbPessoa);
    CodEmpresa = Edit("CodEmpresa", 2, gbSelecao);
    MostraEmpresa = Lista("MostraEmpresa", gbSelecao);
    lbEmpresa = par("lbEmpresa", "Empresa", CodEmpresa, MostraEmpresa);
    CodPraca = Edit("CodPraca", 4, gbSelecao);
    MostraPraca = Lista("MostraPraca", gbSelecao);
    par("lbPraca", "Praça Trabalho", CodPraca, MostraPraca);
    Estado = Edit("Estado", 2, gbSelecao);
    lbEstado = par("lbEstado", "Estado", Estado);
    CodCidade = Edit("CodCidade", 5, gbSelecao);
    MostraCidade = Lista("MostraCidade", gbSelecao);
    lbCidade = par("lbCidade", "Cidade", CodCidade, MostraCidade);
    Bairro = Edit("Bairro", 30, gbSelecao);
    par("lbBairro", "Bairro", Bairro);
    CodClasCli = Edit("CodClasCli", 3, gbSelecao);
    MostraStatus = Lista("MostraStatus", gbSelecao);
    BtStatus = Botao("BtStatus", "...", gbSelecao);
    BtStatus->setToolTip(ToQString("Seleciona vários status"));
    // Beside the status list, by click and key: Enter through the filters never opens the choice.
    plat::qt::BotaoAoLado(BtStatus, QKeySequence(Qt::ALT | Qt::Key_L));
    {
        auto* h = new QWidget(gbSelecao);
        auto* hl = new QHBoxLayout(h);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(MostraStatus);
        hl->addWidget(BtStatus);
        par("lbStatus", "Status", CodClasCli, h);
    }
    CodSegmento = Edit("CodSegmento", 3, gbSelecao);
    MostraSegmento = Lista("MostraSegmento", gbSelecao);
    par("lbSegmento", "Segmento", CodSegmento, MostraSegmento);
    CodVendedor = Edit("CodVendedor", 4, gbSelecao);
    MostraVendedor = Lista("MostraVendedor", gbSelecao);
    par("lbVendedor", "Vendedor", CodVendedor, MostraVendedor);
    CodTranspt = Edit("CodTranspt", 4, gbSelecao);
    MostraTransportadora = Lista("MostraTransportadora", gbSelecao);
    par("lbTransportadora", "Transportadora", CodTranspt, MostraTransportadora);
    CodRota = Edit("CodRota", 5, gbSelecao);
    MostraRota = Lista("MostraRota", gbSelecao);
    par("lbRota", "Rota", CodRota, MostraRota);
    CodFormaPgto = Edit("CodFormaPgto", 2, gbSelecao);
    MostraFormaPgto = Lista("MostraFormaPgto", gbSelecao);
    par("lbFormaPgto", "Forma de Pgto", CodFormaPgto, MostraFormaPgto);
    CodPrazo = Edit("CodPrazo", 3, gbSelecao);
    MostraPrazo = Lista("MostraPrazo", gbSelecao);
    par("lbPrazo", "Prazo de Pgto", CodPrazo, MostraPrazo);
    CodResponsavel = Edit("CodResponsavel", 4, gbSelecao);
    MostraResponsavel = Lista("MostraResponsavel", gbSelecao);
    lbResponsavel = par("lbResponsavel", "Responsável", CodResponsavel, MostraResponsavel);
    edtAniverInic = new plat::qt::MaskedEdit("!99/99;1;_", gbSelecao);
    edtAniverInic->setObjectName("edtAniverInic");
    edtAniverFim = new plat::qt::MaskedEdit("!99/99;1;_", gbSelecao);
    edtAniverFim->setObjectName("edtAniverFim");
    par("lbAniversario", "Dia/Mês de Aniversário", edtAniverInic, edtAniverFim);
    edtVendaInic = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbSelecao);
    edtVendaInic->setObjectName("edtVendaInic");
    edtVendaFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbSelecao);
    edtVendaFim->setObjectName("edtVendaFim");
    par("lbPeriodoVendas", "Período de Vendas:", edtVendaInic, edtVendaFim);
    l->addWidget(gbSelecao);

    auto* opcoes = new QHBoxLayout;
    rgAtivos = new TRadioGroup("", {"Ativos", "Inativos", "Ambos"}, 1, p);
    rgAtivos->setObjectName("rgAtivos");
    // These opening choices appear in three places: here, in PLimpaTela, which restores them, and
    // in TelaVazia, which compares against them. A changed default has to be changed in all three.
    rgAtivos->SetItemIndex(0);
    rgBloqueados = new TRadioGroup("", {"Bloqueados", "Não-Bloq.", "Ambos"}, 1, p);
    rgBloqueados->setObjectName("rgBloqueados");
    rgBloqueados->SetItemIndex(1);
    rgOrdemImpressao = new TRadioGroup("Ordem de Impressão (*)", {"Campo selecionado", "Mês/Dia (Aniversário)", "CEP"}, 1, p);
    rgOrdemImpressao->setObjectName("rgOrdemImpressao");
    rgOrdemImpressao->SetItemIndex(0);
    rgRelatorio = new TRadioGroup("Relatório", {"Total", "Tabulado", "Parcial", "Personalizado"}, 1, p);
    rgRelatorio->setObjectName("rgRelatorio");
    rgRelatorio->SetItemIndex(1);
    for (QWidget* w : std::initializer_list<QWidget*>{rgAtivos, rgBloqueados, rgOrdemImpressao, rgRelatorio})
        opcoes->addWidget(w);
    l->addLayout(opcoes);

    gbEtiqueta = new QGroupBox("", p);
    gbEtiqueta->setObjectName("gbEtiqueta");
    {
        auto* h = new QHBoxLayout(gbEtiqueta);
        edtCodEtiqueta = Edit("edtCodEtiqueta", 3, gbEtiqueta);
        MostraEtiqueta = Lista("MostraEtiqueta", gbEtiqueta);
        h->addWidget(Rotulo("lbCodEtiqueta", "Código", gbEtiqueta));
        h->addWidget(edtCodEtiqueta);
        h->addWidget(Rotulo("lbNomeEtiqueta", "Nome Etiqueta", gbEtiqueta));
        h->addWidget(MostraEtiqueta);
    }
    l->addWidget(gbEtiqueta);

    chkCobrancaAberto = new QCheckBox(ToQString("Somente cobranças em aberto em determinado período"), p);
    chkCobrancaAberto->setObjectName("chkCobrancaAberto");
    gbPeriodoCobranca = new QGroupBox(ToQString("Período de cobrança"), p);
    gbPeriodoCobranca->setObjectName("gbPeriodoCobranca");
    // Follows chkCobrancaAberto, which starts unchecked; ConectaEventos ties the two together.
    gbPeriodoCobranca->setEnabled(false);
    {
        auto* h = new QHBoxLayout(gbPeriodoCobranca);
        edtCobrancaInic = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbPeriodoCobranca);
        edtCobrancaInic->setObjectName("edtCobrancaInic");
        edtCobrancaFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", gbPeriodoCobranca);
        edtCobrancaFim->setObjectName("edtCobrancaFim");
        h->addWidget(Rotulo("lbEmAberto", "Em aberto:", gbPeriodoCobranca));
        h->addWidget(edtCobrancaInic);
        h->addWidget(Rotulo("lbA", " a ", gbPeriodoCobranca));
        h->addWidget(edtCobrancaFim);
    }
    l->addWidget(chkCobrancaAberto);
    l->addWidget(gbPeriodoCobranca);

    gbContatos = new QGroupBox("Contatos", p);
    gbContatos->setObjectName("gbContatos");
    {
        auto* h = new QHBoxLayout(gbContatos);
        cbDepartamento = new QComboBox(gbContatos);
        cbDepartamento->setObjectName("cbDepartamento");
        h->addWidget(Rotulo("lbDepartamento", "Departamento", gbContatos));
        h->addWidget(cbDepartamento);
    }
    l->addWidget(gbContatos);

    gbGrupos = new QGroupBox("&Grupos de Produtos", p);
    gbGrupos->setObjectName("gbGrupos");
    {
        auto* h = new QHBoxLayout(gbGrupos);
        rbUmGrupo = new QRadioButton("Contendo pelo menos &um dos grupos", gbGrupos);
        rbUmGrupo->setObjectName("rbUmGrupo");
        rbUmGrupo->setChecked(true);
        rbTodosGrupos = new QRadioButton("Contendo &todos os grupos escolhidos", gbGrupos);
        rbTodosGrupos->setObjectName("rbTodosGrupos");
        BtEscolherGrupos = Botao("BtEscolherGrupos", "Escolher Grupos", gbGrupos);
        h->addWidget(rbUmGrupo);
        h->addWidget(rbTodosGrupos);
        h->addWidget(BtEscolherGrupos);
    }
    l->addWidget(gbGrupos);

    chkExcel = new QCheckBox("Exportar para o Excel", p);
    chkExcel->setObjectName("chkExcel");
    l->addWidget(chkExcel);

    GridVendas = new QTableWidget(p);
    GridVendas->setObjectName("GridVendas");
    GridVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridVendas->horizontalHeader()->setSectionsMovable(true);
    // Whether this grid is visible also steers the keys: while it is, Escape clears the screen
    // instead of closing the form.
    GridVendas->hide();
    l->addWidget(GridVendas);
}

void TFFiltroCl::CriaAbaDocs() {
    QWidget* p = tsDocsSelecionados;
    auto* l = new QVBoxLayout(p);
    // Column 0 of both grids holds the mark that chkTodosClientesClick writes, and row 0 holds the
    // titles, so data starts at row 1.
    GridEtiq = new plat::qt::StringGrid({"Marcar", "Código", "Nome", "Qtd"}, p);
    GridEtiq->setObjectName("GridEtiq");
    GridDocs = new plat::qt::StringGrid({"Marcar", "Codigo", "Cliente", "Bairro", "Cidade", "Cep", "Dt. Aniver."}, p);
    GridDocs->setObjectName("GridDocs");
    l->addWidget(GridEtiq);
    l->addWidget(GridDocs);
    auto* h = new QHBoxLayout;
    chkTodosClientes = new QCheckBox("Todos os Clientes", p);
    chkTodosClientes->setObjectName("chkTodosClientes");
    // These controls have no use before there is a result; BtOkClick enables them and PLimpaTela
    // disables them again.
    chkTodosClientes->setEnabled(false);
    BtImprimir = Botao("BtImprimir", "&Imprimir", p);
    BtImprimir->setEnabled(false);
    BtCancelar = Botao("BtCancelar", "&Cancelar", p);
    BtCancelar->setEnabled(false);
    lbTotalGeral = Rotulo("lbTotalGeral", "Total Geral", p);
    edtTotalGeral = Edit("edtTotalGeral", 0, p);
    edtTotalGeral->setReadOnly(true);
    edtTotalGeral->setEnabled(false);
    edtTotalGeral->setText("0,00");
    auto* lbReg = Rotulo("lbRegistrosImpressao", "Registros Para Impressão:", p);
    edtQuantRegImp = Rotulo("edtQuantRegImp", "0", p);
    chkEnviarEmail = new QCheckBox("Enviar cartas por e-mail", p);
    chkEnviarEmail->setObjectName("chkEnviarEmail");
    BtInclusaoManual = Botao("BtInclusaoManual", "Inclusão Manual", p);
    ggEmail = new QProgressBar(p);
    ggEmail->setObjectName("ggEmail");
    for (QWidget* w : std::initializer_list<QWidget*>{chkTodosClientes, BtImprimir, BtCancelar, lbTotalGeral,
                                                      edtTotalGeral, lbReg, edtQuantRegImp, chkEnviarEmail,
                                                      BtInclusaoManual, ggEmail})
        h->addWidget(w);
    l->addLayout(h);
    pmOrdenar = new QMenu(this);
    pmOrdenar->setObjectName("pmOrdenar");
    QAction* ordenar = pmOrdenar->addAction("Ordenar por ");
    ordenar->setObjectName("mnOrdenar");
    connect(ordenar, &QAction::triggered, this, [this] { PopupOrdenarClick(); });
    connect(pmOrdenar, &QMenu::aboutToShow, this, [this, ordenar] {
        // The menu text is made at the moment the menu opens, from the title in row 0 of the
        // current column. With no current column it shows the first title, and PopupOrdenarClick
        // then does nothing.
        const int c = std::max(0, GridDocs->Col());
        ordenar->setText(ToQString("Ordenar por " + GridDocs->Cells(c, 0)));
    });
    for (plat::qt::StringGrid* g : {GridEtiq, GridDocs}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& pos) { pmOrdenar->popup(g->viewport()->mapToGlobal(pos)); });
    }
}

void TFFiltroCl::AbreTabelas() {
    // The row sets must be open before the lists below are bound to them and filled.
    d_->Abre();
    auto liga = [](plat::qt::LookupCombo* c, plat::RowSet* rs, const char* chave, const char* lista) {
        // A null row set leaves its list unbound; the responsible people's table can be missing in
        // this way.
        if (!rs) return;
        plat::LookupBinding b;
        b.listSource = rs;
        b.keyField = chave;
        b.listField = lista;
        c->SetBinding(b);
    };
    liga(MostraEmpresa, d_->empresas.get(), "CODEMPRESA", "NOMEEMPRESA");
    liga(MostraPraca, d_->pracas.get(), "CODPRACA", "DESCRICAO");
    liga(MostraCidade, d_->cidades.get(), "CODCIDADE", "CIDADEESTADO");
    liga(MostraStatus, d_->status.get(), "CODCLASCLI", "DESCRICAO");
    liga(MostraSegmento, d_->segmentos.get(), "CODSEGMENTO", "DESCRICAO");
    liga(MostraVendedor, d_->vendedores.get(), "CODVENDEDOR", "NOME");
    liga(MostraTransportadora, d_->transportadoras.get(), "CODTRANSPT", "NOME");
    liga(MostraRota, d_->rotas.get(), "CODROTA", "NOMEROTA");
    liga(MostraFormaPgto, d_->formas.get(), "CODIGO", "DESCRICAO");
    liga(MostraPrazo, d_->prazos.get(), "CODPRAZO", "DESCRICAO");
    liga(MostraResponsavel, d_->responsaveis.get(), "CODRESPONSAVEL", "NOME");
    for (plat::qt::LookupCombo* c : {MostraEmpresa, MostraPraca, MostraCidade, MostraStatus, MostraSegmento,
                                     MostraVendedor, MostraTransportadora, MostraRota, MostraFormaPgto, MostraPrazo,
                                     MostraResponsavel})
        c->SetKeyValue(plat::Variant(std::string()));
    // Without the responsible people's table the field has nothing to offer or to check.
    const bool responsavel = d_->responsaveis != nullptr;
    lbResponsavel->setVisible(responsavel);
    CodResponsavel->setVisible(responsavel);
    MostraResponsavel->setVisible(responsavel);
    // The first entry is blank and stands for no department; PLimpaTela goes back to it by index
    // 0.
    cbDepartamento->addItem("");
    for (const std::string& dep : d_->departamentos) cbDepartamento->addItem(ToQString(dep));
    ClienteAV = d_->clienteAV;
    NomeFormVarCorel = "FFILTROCL";
    try {
        CarregaPadraoVarCorel(*d_->varcorel);
    } catch (const std::exception&) {
        // A database without listing columns: the listing says so when it runs.
    }
    // The company filter is offered only when this setting is "S". The controls exist in either
    // case, so other code may use them without a test for null, and TelaVazia passes over them
    // while hidden.
    const bool empresa = d_->codClienteEmp == "S";
    lbEmpresa->setVisible(empresa);
    CodEmpresa->setVisible(empresa);
    MostraEmpresa->setVisible(empresa);
}

// ---- modes ---------------------------------------------------------------------------------------

void InstalaSelecaoClientes() {
    // Code that opens the customer selection goes through this function object and needs no
    // knowledge of the form. It has to be installed before the first such call.
    TSelecaoClientes::Executa() = [](int modo, QWidget* dono) { TFFiltroCl::Abre(modo, dono); };
}

// There is at most one form: if one is open, no second is made and PExecuta switches it to the
// requested mode.
void TFFiltroCl::Abre(int modo, QWidget* dono) {
    if (!FFiltroCl) {
        // "P&rocura" has the application as owner, the others none: either way a child window of
        // the main window when there is one.
        (void)dono;
        auto* tela = new TFFiltroCl(nullptr);
        if (TMenuPrin* m = TMenuPrin::Instancia()) {
            m->MostraFilha(tela);
            // Centred on the main window's client area below its tool bar and top panel (halves
            // truncated toward zero).
            const int clienteLarg = m->MDI->width(), clienteAlt = m->MDI->height() + m->ToolBar1->height();
            const int barraLarg = m->ToolBar1->width(), barraAlt = m->ToolBar1->height();
            // Take a client area 1000 wide and 640 high with the tool bar included, a tool bar of
            // 1000 x 40, a panel 30 high and a form of 800 x 500. Left is 0 + 100 = 100 and top is
            // 300 - 230 - 35 = 35. A form larger than the area would give negative values, which
            // the move below raises to 0 so that the title bar stays in reach.
            const int left = (clienteLarg - barraLarg) / 2 - (tela->width() - barraLarg) / 2;
            const int top = (clienteAlt - barraAlt) / 2 - (tela->height() - barraAlt) / 2 -
                            (barraAlt + m->Panel1->height()) / 2;
            if (auto* filha = qobject_cast<QMdiSubWindow*>(tela->parentWidget()))
                filha->move(std::max(0, left), std::max(0, top));
        }
    }
    // Runs for a new form and for one already open. Called from here, the letters tab stays hidden
    // and the documents tab shows in the label mode alone.
    FFiltroCl->PExecuta(modo, 0, FFiltroCl->tsDadosCliente, false, modo == mdEtiquetas);
}

void TFFiltroCl::PExecuta(int modo, int posicaoDadosCliente, QWidget* abaAtiva, bool mostraCartas, bool mostraDocs) {
    // The mode is stored first because PreparaModo and the click handlers read it from tag_.
    tag_ = modo;
    auto mostraAba = [this](QWidget* aba, bool visivel) {
        const int i = PageControl1->indexOf(aba);
        if (i >= 0) PageControl1->setTabVisible(i, visivel);
    };
    mostraAba(tsDadosCartas, mostraCartas);
    mostraAba(tsDocsSelecionados, mostraDocs);
    const int atual = PageControl1->indexOf(tsDadosCliente);
    // The page moves only to a valid position that differs from its present one. removeTab takes
    // the tab away but does not delete the page, so the same widget goes in again with its
    // contents.
    if (atual >= 0 && posicaoDadosCliente >= 0 && posicaoDadosCliente < PageControl1->count() &&
        atual != posicaoDadosCliente) {
        PageControl1->removeTab(atual);
        PageControl1->insertTab(posicaoDadosCliente, tsDadosCliente, "Dados Cliente");
    }
    chkEnviarEmail->setVisible(mostraCartas);
    BtConfigEmail->setVisible(mostraCartas);
    PreparaModo();
    // Comes after the tab has been moved and the mode prepared, since both can change which page
    // is current.
    if (abaAtiva) PageControl1->setCurrentWidget(abaAtiva);
    TrazParaFrente(this);
}

void TFFiltroCl::PreparaModo() {
    // "Relatório" is made again with the mode's items.
    auto refazRelatorio = [this](const std::vector<std::string>& itens, int indice) {
        // Replaces the whole group, because the modes differ in the number and order of the report
        // items.
        auto* novo = new TRadioGroup("Relatório", itens, 1, rgRelatorio->parentWidget());
        novo->setObjectName("rgRelatorio");
        if (QLayout* l = rgRelatorio->parentWidget()->layout()) {
            // replaceWidget returns the layout item of the old widget and leaves it to the caller
            // to delete. The new group takes the same place in the row.
            if (QLayoutItem* it = l->replaceWidget(rgRelatorio, novo)) delete it;
            else if (auto* h = rgRelatorio->parentWidget()->findChild<QHBoxLayout*>()) h->replaceWidget(rgRelatorio, novo);
        }
        // The old group is deleted on the spot, so this must not be reached from one of its own
        // clicks.
        delete rgRelatorio;
        rgRelatorio = novo;
        rgRelatorio->SetItemIndex(indice);
        // The click handler and the event filters belonged to the old group and went with it;
        // without these lines the new one would ignore the mode rules and the form's keys.
        rgRelatorio->onClick = [this](int) { rgRelatorioClick(); };
        rgRelatorio->installEventFilter(this);
        plat::qt::FiltraControlesDaTela(rgRelatorio, this);
    };
    // Everything that some mode hides is shown first, and each case below then hides what it does
    // not use. In this way an open form that changes mode keeps nothing hidden from the mode
    // before.
    for (QWidget* w : std::initializer_list<QWidget*>{rgRelatorio, gbEtiqueta, BtConfigurar, chkExcel, rgOrdemImpressao})
        w->show();
    for (int i = 0; i < rgOrdem->Count(); ++i) rgOrdem->Botao(i)->show();
    // The open-collection period belongs to the label mode; the documents tab has its own title.
    chkCobrancaAberto->hide();
    gbPeriodoCobranca->hide();
    GridDocs->show();
    PageControl1->setTabText(PageControl1->indexOf(tsDocsSelecionados), ToQString("Docs. Selecionados"));
    switch (tag_) {
    case mdCartas:
        setWindowTitle(ToQString("Seleção para cartas"));
        // The Pos values are the indexes of the report items in the current mode. A value of 100
        // or more marks a report the mode does not have: no index reaches it, so comparisons with
        // it are false.
        PosTotal = 0, PosTabulado = 1, PosParcial = 2, PosPersonalizado = 3;
        rgRelatorio->SetItemIndex(1);
        for (QWidget* w : std::initializer_list<QWidget*>{rgRelatorio, gbEtiqueta, BtConfigurar, chkExcel}) w->hide();
        rgOrdem->SetItemIndex(0);
        rgOrdem->Botao(0)->setText("Numerica");
        // Only the numeric order is left to choose in this mode.
        for (int i = 1; i < rgOrdem->Count(); ++i) rgOrdem->Botao(i)->hide();
        break;
    case mdPesquisa:
        PosTotal = 100, PosTabulado = 101, PosParcial = 102, PosPersonalizado = 103;
        // With nothing chosen and all four positions out of reach, rgRelatorioClick finds no
        // tabulated report and disables the export box.
        rgRelatorio->SetItemIndex(-1);
        for (QWidget* w : std::initializer_list<QWidget*>{rgRelatorio, gbEtiqueta, rgOrdemImpressao, chkExcel, BtConfigurar})
            w->hide();
        break;
    case mdListagem:
        refazRelatorio({"Total", "Tabulado", "Parcial"}, 1);
        PosTotal = 0, PosTabulado = 1, PosParcial = 2, PosPersonalizado = 100;
        gbEtiqueta->hide();
        break;
    case mdEtiquetas:
        refazRelatorio({"Tabulado", "Personalizado"}, 0);
        // The two items come in a different order from the other modes, Tabulado at 0 and
        // Personalizado at 1, which is why code compares with the Pos values and not with fixed
        // numbers.
        PosTabulado = 0, PosPersonalizado = 1, PosTotal = 100, PosParcial = 101;
        chkExcel->hide();
        GridDocs->hide();
        chkCobrancaAberto->show();
        gbPeriodoCobranca->show();
        PageControl1->setTabText(PageControl1->indexOf(tsDocsSelecionados), ToQString("Visualização"));
        break;
    default:
        break;
    }
    // Called directly so that the export box, the settings button and the label box match the
    // chosen report before the user touches the group.
    rgRelatorioClick();
}

void TFFiltroCl::rgRelatorioClick() {
    const int i = rgRelatorio->ItemIndex();
    // A change of report always drops the export choice, and only the tabulated report lets the
    // user tick it again.
    chkExcel->setChecked(false);
    chkExcel->setEnabled(i == PosTabulado);
    if (tag_ == mdListagem) BtConfigurar->setVisible(i == PosTabulado);
    // In the label mode, index 1 (Personalizado) enables the label code and shows the settings
    // button, which then opens the label's settings. Going back to index 0 empties the code and
    // its list, so a label picked earlier cannot take part in a tabulated run.
    if (tag_ == mdEtiquetas) {
        const bool personalizado = i == PosPersonalizado;
        BtConfigurar->setVisible(personalizado);
        gbEtiqueta->setEnabled(personalizado);
        if (!personalizado) {
            edtCodEtiqueta->clear();
            MostraEtiqueta->SetKeyValue(plat::Variant(std::string()));
        } else if (isVisible()) {
            // Focus is set only on a visible form; during preparation for the first show there is
            // nothing on screen to receive it.
            edtCodEtiqueta->setFocus();
        }
    }
}

void TFFiltroCl::rgOrdemClick() {
    const bool numerica = rgOrdem->ItemIndex() == 0;
    // The same boxes hold a range of another kind after the change, so limits typed for the
    // previous order are dropped.
    for (QLineEdit* e : {edtCodClienteInic, edtCodClienteFim, edtNomeClienteInic, edtNomeClienteFim}) e->clear();
    edtCodClienteInic->setVisible(numerica);
    edtCodClienteFim->setVisible(numerica);
    edtCodClienteInic->setEnabled(numerica);
    edtCodClienteFim->setEnabled(numerica);
    edtNomeClienteInic->setEnabled(!numerica);
    edtNomeClienteFim->setEnabled(!numerica);
    for (QLineEdit* e : {edtNomeClienteInic, edtNomeClienteFim}) {
        const int altura = e->parentWidget()->height();
        // In the numeric order the name box goes back beside the code, at 90 and 328 wide; in the
        // others it covers the place of the hidden code box, from 0 with the full 418.
        if (numerica) e->setGeometry(kNomeNumerica, 0, kLarguraNomeNumerica, altura);
        else e->setGeometry(0, 0, kLarguraFaixa, altura);
    }
}

// ---- events --------------------------------------------------------------------------------------

void TFFiltroCl::ConectaEventos() {
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { BtSairClick(); });
    connect(BtLimpar, &QPushButton::clicked, this, [this] { BtLimparClick(); });
    connect(BtConfigurar, &QPushButton::clicked, this, [this] { BtConfigurarClick(); });
    connect(BtStatus, &QPushButton::clicked, this, [this] { BtStatusClick(); });
    connect(BtEscolherGrupos, &QPushButton::clicked, this, [this] { BtEscolherGruposClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(chkTodosClientes, &QCheckBox::clicked, this, [this] { chkTodosClientesClick(); });
    connect(BtImprimir, &QPushButton::clicked, this, [this] {
        // One button serves two modes, told apart at the time of the click; in the other modes it
        // does nothing.
        if (tag_ == mdEtiquetas) PImprimirEtiquetasClick();
        else if (tag_ == mdCartas) PImprimirCartasClick();
    });
    connect(BtInclusaoManual, &QPushButton::clicked, this, [this] { PIncluiDocumentos(); });
    connect(BtConfigEmail, &QPushButton::clicked, this, [this] { PConfiguraEmail(); });
    rgRelatorio->onClick = [this](int) { rgRelatorioClick(); };
    rgOrdem->onClick = [this](int) { rgOrdemClick(); };
    connect(chkCobrancaAberto, &QCheckBox::toggled, gbPeriodoCobranca, &QWidget::setEnabled);
    // The person-type letter and its list stay in step both ways.
    connect(Pessoa_FJ, &QLineEdit::textEdited, this, [this](const QString& t) {
        const std::string l = plat::UpperCase(FromQString(t));
        if (FromQString(t) != l) Pessoa_FJ->setText(ToQString(l));
        QSignalBlocker b(cbPessoa);
        cbPessoa->setCurrentIndex(l == "F" ? 0 : l == "J" ? 1 : -1);
    });
    // activated comes from a pick by the user, not from setCurrentIndex, so the two handlers do
    // not call each other in a circle.
    connect(cbPessoa, &QComboBox::activated, this, [this](int i) { Pessoa_FJ->setText(i == 0 ? "F" : i == 1 ? "J" : ""); });
    // Upper case where the field asks for it.
    for (QLineEdit* e : {edtCodClienteInic, edtCodClienteFim, edtNomeClienteInic, edtNomeClienteFim, Estado, Bairro}) {
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const QString u = ToQString(plat::UpperCase(FromQString(t)));
            if (u != t) {
                // setText moves the cursor to the end. Typing x between A and B gives "AxB" with
                // the cursor at 2; after the change to "AXB" it would stand at 3, so 2 is put back
                // and typing goes on in the right place.
                const int pos = e->cursorPosition();
                e->setText(u);
                e->setCursorPosition(pos);
            }
        });
    }
    // Emptying a code box empties its name box.
    connect(edtCodClienteInic, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) edtNomeClienteInic->clear();
    });
    connect(edtCodClienteFim, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) edtNomeClienteFim->clear();
    });
    // Picking a row of a lookup writes its key into the code; a click outside its dropped list only
    // closes it, and the focus goes where the clerk clicked.
    auto liga = [this](QLineEdit* codigo, plat::qt::LookupCombo* lista) {
        // The code box is what the checks read, so a pick in the list is carried over to it at
        // once.
        connect(lista, &QComboBox::activated, this, [codigo, lista] {
            codigo->setText(ToQString(plat::Trim(lista->KeyValue().AsString())));
        });
        new plat::qt::FechamentoLista(lista, nullptr, codigo);
    };
    liga(CodEmpresa, MostraEmpresa);
    liga(CodPraca, MostraPraca);
    liga(CodCidade, MostraCidade);
    liga(CodClasCli, MostraStatus);
    liga(CodSegmento, MostraSegmento);
    liga(CodVendedor, MostraVendedor);
    liga(CodTranspt, MostraTransportadora);
    liga(CodRota, MostraRota);
    liga(CodFormaPgto, MostraFormaPgto);
    liga(CodPrazo, MostraPrazo);
    liga(CodResponsavel, MostraResponsavel);
    // A work area replaces state and city.
    connect(CodPraca, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Blanks alone count as no work area, and state and city stay open to typing.
        const bool livre = t.trimmed().isEmpty();
        for (QWidget* w : std::initializer_list<QWidget*>{lbEstado, Estado, lbCidade, CodCidade, MostraCidade})
            w->setEnabled(livre);
        // Disabling is not enough: values typed earlier would remain in the boxes, so they are
        // emptied as well. Emptying the work area later enables the fields again but does not
        // bring those values back.
        if (!livre) {
            Estado->clear();
            CodCidade->clear();
            MostraCidade->SetKeyValue(plat::Variant(std::string()));
        }
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        QWidget* aba = PageControl1->currentWidget();
        if (aba == tsDadosCliente) {
            if (rgOrdem->isEnabled() && rgOrdem->isVisible() && rgOrdem->ItemIndex() >= 0)
                rgOrdem->Botao(rgOrdem->ItemIndex())->setFocus();
        } else if (aba == tsDocsSelecionados) {
            // The label mode hides GridDocs, and the focus then goes to the label grid. A grid
            // that is hidden or disabled is passed over.
            if (GridDocs->isEnabled() && GridDocs->isVisible()) GridDocs->setFocus();
            else if (GridEtiq->isEnabled() && GridEtiq->isVisible()) GridEtiq->setFocus();
        }
    });
}

void TFFiltroCl::BtOkClick() {
    // A refused filter ends here, before the cursor, the buttons or the running mark are touched.
    if (!FValidaFiltros()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    edtTotalGeral->setText("0,00");
    for (QWidget* w : std::initializer_list<QWidget*>{chkTodosClientes, BtImprimir, BtCancelar, edtTotalGeral})
        w->setEnabled(true);
    // While this is 1, closeEvent refuses to close the form, so the object cannot go away under a
    // run that lets the application process events.
    Executando = 1;
    try {
        switch (tag_) {
        case mdCartas: PSelecionaCartas(); break;
        case mdPesquisa: PConsulta(); break;
        case mdListagem: PListagem(); break;
        case mdEtiquetas: PSelecionaEtiquetas(); break;
        default: break;
        }
    } catch (const std::exception& e) {
        // A database error reaches the user; the screen stays with its filters.
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    // Each override cursor needs its own restore. The catch above lets a failed run arrive here
    // too, so the wait cursor and the running mark do not stay on.
    QApplication::restoreOverrideCursor();
    Executando = 0;
}

void TFFiltroCl::BtSairClick() {
    // The same mark is set when the user cancels a run with Escape. If a run is still going,
    // closeEvent ignores the close below and the form stays open, already cleared.
    MarcaCancela = "Exit";
    PLimpaTela();
    close();
}

void TFFiltroCl::BtLimparClick() {
    PLimpaTela();
    MarcaCancela = "Exit";
    // After the common clearing, each mode returns to the place where its work starts: letters to
    // the letter code, search and listing to the first order option. The label mode gets nothing
    // more here; BtCancelarClick sets its page and focus itself.
    if (tag_ == mdCartas) {
        PageControl1->setCurrentWidget(tsDadosCartas);
        edtCodCarta->setFocus();
    } else if (tag_ == mdPesquisa || tag_ == mdListagem) {
        BtConfigurar->setEnabled(true);
        PageControl1->setCurrentWidget(tsDadosCliente);
        rgOrdem->SetItemIndex(0);
        // Called directly so that the code and name boxes are arranged for the numeric order just
        // set.
        rgOrdemClick();
        rgOrdem->Botao(0)->setFocus();
    }
}

void TFFiltroCl::BtConfigurarClick() {
    // The button has two meanings: for customised labels it opens the label's settings, in the
    // remaining cases the columns of the listing.
    if (tag_ == mdEtiquetas && rgRelatorio->ItemIndex() == PosPersonalizado) {
        PConfiguraEtiqueta();
        return;
    }
    if (ConfiguraColunas()(*this)) ColunasConfiguradas = true;
    if (PageControl1->currentWidget() == tsDadosCartas) edtCodCarta->setFocus();
    else if (rgOrdem->ItemIndex() >= 0) rgOrdem->Botao(rgOrdem->ItemIndex())->setFocus();
}

// The current choice goes in and the returned one replaces it, so the dialog can start from what
// was chosen before.
void TFFiltroCl::BtStatusClick() { StatusSelecionados = SelecionaStatus()(con_, StatusSelecionados); }

void TFFiltroCl::BtEscolherGruposClick() {
    GruposSelecionados = SelecionaGrupos()(GruposSelecionados);
    ListaGrupos.clear();
    std::string atual;
    // The added "/" closes the last entry, so the text needs no separator at its end. Blank parts
    // are skipped: "01/ 07//" gives the two entries "01" and "07".
    for (char c : GruposSelecionados + "/") {
        if (c == '/') {
            if (!plat::Trim(atual).empty()) ListaGrupos.push_back(plat::Trim(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
}

void TFFiltroCl::chkTodosClientesClick() {
    edtTotalGeral->setText("0,00");
    QuantMarcados = 0;
    // Works on the grid the user sees: the documents grid, or the label grid when the documents
    // one is not visible.
    plat::qt::StringGrid* g = GridDocs->isVisible() ? GridDocs : GridEtiq;
    const bool marca = chkTodosClientes->isChecked();
    double total = 0;
    for (int r = 1; r < g->RowCount(); ++r) {
        // A grid without data can still have a blank row, and a row without a code must not be
        // marked or counted.
        if (g == GridDocs && plat::Trim(g->Cells(1, r)).empty()) continue;
        g->SetCells(0, r, marca ? "*" : "");
        if (!marca) continue;
        ++QuantMarcados;
        // Collection letters add each marked row's amount.
        if (g == GridDocs && g->ColCount() == 8) {
            double v = 0;
            // The dots between thousands are removed before the conversion, so "1.234,50" is read
            // as "1234,50". Text that is not a number adds nothing and raises no error.
            if (plat::TryStrToFloat(plat::ReplaceAll(g->Cells(6, r), ".", ""), v)) total += v;
        }
    }
    if (!marca) QuantMarcados = 0;
    // With a total of zero the box keeps the "0,00" written at the start.
    if (total != 0) edtTotalGeral->setText(ToQString(plat::FormatFloat("#,##0.00", total)));
    edtQuantRegImp->setText(ToQString(std::to_string(QuantMarcados)));
}

void TFFiltroCl::BtCancelarClick() {
    // Clears everything through the normal route; the loop after it then cuts the label grid down
    // to the title row and one more row.
    BtLimparClick();
    while (GridEtiq->RowCount() > 2) GridEtiq->ExcluiLinha(GridEtiq->RowCount() - 1);
    edtTotalGeral->setText("0,00");
    BtOk->setEnabled(true);
    // The label mode has no letters page to go back to, so it returns to the customer filters.
    if (tag_ == mdEtiquetas) {
        PageControl1->setCurrentWidget(tsDadosCliente);
        if (rgOrdem->ItemIndex() >= 0) rgOrdem->Botao(rgOrdem->ItemIndex())->setFocus();
    } else {
        PageControl1->setCurrentWidget(tsDadosCartas);
        edtCodCarta->setFocus();
    }
}

void TFFiltroCl::PopupOrdenarClick() {
    const int c = GridDocs->Col();
    if (c < 0) return;
    // Collection letters sort their dates as dates and the amount as a number.
    int tipo = plat::qt::ogTexto;
    // In this letter type columns 3 and 7 hold dates and column 6 the amount, the same column that
    // chkTodosClientesClick adds up. Compared as text, "10" would come before "9", and dates would
    // be ordered by day.
    if (rgTipoCarta->ItemIndex() == 1) {
        if (c == 3 || c == 7) tipo = plat::qt::ogData;
        else if (c == 6) tipo = plat::qt::ogNumero;
    }
    OrdenaGrid(*GridDocs, c, GridDocs->ColCount(), tipo);
}

// ---- clearing ------------------------------------------------------------------------------------

void TFFiltroCl::PLimpaTela() {
    // The query is closed and its command emptied first, so no result of the old filters remains
    // behind a cleared screen.
    d_->selecao->Close();
    d_->selecao->SetCommandText("");
    edtQuantRegImp->setText("0");
    // The search covers edit boxes on all pages, so a new filter field is cleared without being
    // named here. Masked boxes have a Clear of their own. Clearing also fires textChanged:
    // emptying CodPraca enables state and city again.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (e == edtTotalGeral) continue;
        if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(e)) m->Clear();
        else e->clear();
    }
    edtTotalGeral->setText("0,00");
    StatusSelecionados.clear();
    GruposSelecionados.clear();
    ListaGrupos.clear();
    ColunasConfiguradas = false;
    rbUmGrupo->setChecked(true);
    for (QCheckBox* c : {chkTodasFiliais, chkTodosClientes, chkExcel, chkCobrancaAberto}) c->setChecked(false);
    for (QRadioButton* r : {rbModoTexto, rbModoGrafico}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so the rule is
        // lifted for a moment to leave both buttons clear.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    GridDocs->Limpa();
    GridEtiq->Limpa();
    GradeVendas = TGradeConsulta{};
    GridVendas->clear();
    GridVendas->setRowCount(0);
    GridVendas->setColumnCount(0);
    GridVendas->hide();
    // Also drops the mark of a run in progress, so the next Escape does not ask about cancelling.
    ResetaProgresso();
    rgOrdemImpressao->SetItemIndex(0);
    QuantMarcados = 0;
    rgTipoCarta->SetItemIndex(0);
    // The documents grid's columns and the letters tab's controls follow the letter type.
    PTipoCartaClick();
    rgBloqueados->SetItemIndex(1);
    rgAtivos->SetItemIndex(0);
    gbGrupos->show();
    gbSelecao->show();
    rgOrdem->show();
    BtOk->setEnabled(true);
    BtConfigurar->setEnabled(true);
    // Back to the state before a run. BtOkClick enables the first four again; the remaining ones
    // belong to the letters page.
    for (QWidget* w : std::initializer_list<QWidget*>{chkTodosClientes, BtImprimir, BtCancelar, edtTotalGeral,
                                                      rgOrdenarDocs, edtVencInic, edtVencFim, edtEmissaoInic,
                                                      edtEmissaoFim, chkTodasFiliais})
        w->setEnabled(false);
    cbDepartamento->setCurrentIndex(0);
    for (QComboBox* q : findChildren<QComboBox*>())
        if (auto* c = dynamic_cast<plat::qt::LookupCombo*>(q)) c->SetKeyValue(plat::Variant(std::string()));
    // This is a plain combo, which the loop above passes over, so it is reset separately.
    cbPessoa->setCurrentIndex(-1);
    // Below 100 the mode has a tabulated report to return to; in the search mode the value is 101
    // and the group is left alone.
    if (PageControl1->currentWidget() == tsDadosCliente && PosTabulado < 100) rgRelatorio->SetItemIndex(PosTabulado);
    ggEmail->hide();
    SetStatus("");
}

bool TFFiltroCl::TelaVazia() const {
    // Only boxes that would show on the current page count. Those hidden by the mode, and those on
    // another tab page, are passed over whatever they contain.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (e == edtTotalGeral || !e->isVisibleTo(const_cast<TFFiltroCl*>(this))) continue;
        if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(e)) {
            // The text of a masked box can contain the separators of its mask even when nothing
            // was typed, so only the digits decide.
            if (!plat::Trim(plat::OnlyDigits(m->Texto())).empty()) return false;
        } else if (!plat::Trim(FromQString(e->text())).empty()) {
            return false;
        }
    }
    // Compares the option groups with their opening choices; one that differs is enough for the
    // screen to count as filled.
    return rgOrdem->ItemIndex() == 0 && rgRelatorio->ItemIndex() == 1 && rgOrdemImpressao->ItemIndex() == 0 &&
           rgAtivos->ItemIndex() == 0 && rgBloqueados->ItemIndex() == 1 && rbUmGrupo->isChecked() &&
           !chkExcel->isChecked() && !chkCobrancaAberto->isChecked();
}

// The city list shows the typed state's cities only.
void TFFiltroCl::FiltraCidades() {
    if (!d_->cidades) return;
    // The list must be refilled after the filter changes, otherwise it would go on showing the
    // earlier cities. Without a city table there is nothing to do.
    plat::ApplyTextFilter(*d_->cidades, "ESTADO", plat::UpperCase(plat::Trim(FromQString(Estado->text()))));
    MostraCidade->Refill();
}

void TFFiltroCl::EntraListaComEnter(QComboBox* lista) {
    // An open list stays as it is, and a hidden or disabled one is not opened.
    if (ListaAberta(lista) || !lista->isVisible() || !lista->isEnabled()) return;
    if (lista == cbPessoa) {
        cbPessoa->showPopup();
        // The highlight moves down and then up once, within the list.
        const int ultimo = cbPessoa->count() - 1;
        // With the two entries of this list the result is row 0 in all cases: from -1 the sum
        // gives 0 - 1, raised to 0; from 0 it gives 1 - 1; from 1 it is limited to 1 and then
        // reduced to 0. The bounds keep the row valid for other list lengths as well.
        const int linha = std::max(0, std::min(cbPessoa->currentIndex() + 1, ultimo) - 1);
        if (ultimo >= 0) cbPessoa->view()->setCurrentIndex(cbPessoa->model()->index(linha, cbPessoa->modelColumn()));
        return;
    }
    const std::vector<std::pair<QComboBox*, QLineEdit*>> pares{
        {MostraEmpresa, CodEmpresa},        {MostraPraca, CodPraca},       {MostraCidade, CodCidade},
        {MostraStatus, CodClasCli},         {MostraSegmento, CodSegmento}, {MostraVendedor, CodVendedor},
        {MostraTransportadora, CodTranspt}, {MostraRota, CodRota},         {MostraFormaPgto, CodFormaPgto},
        {MostraPrazo, CodPrazo},            {MostraResponsavel, CodResponsavel}};
    for (const auto& [l, codigo] : pares) {
        if (l != lista) continue;
        if (lista == MostraCidade) {
            const std::string uf = plat::UpperCase(plat::Trim(TextoDigitado(Estado)));
            // A typed state has to exist before its cities are offered. An unknown one is reported
            // on the state field and the list does not open; with no state typed, the check is
            // skipped.
            if (!uf.empty() && Estado->isEnabled()) {
                Estado->setText(ToQString(uf));
                plat::db::Query q(con_);
                q.SetSQL("Select 1 From Estados Where Estado = :P0");
                q.ParamByName("P0").AsString(uf);
                q.Open();
                if (q.Eof()) {
                    FalhaCampo(Estado, "Estado não está cadastrado.", true);
                    return;
                }
            }
            FiltraCidades();
            // Emptying the code here makes the test further down succeed, so the city list drops
            // whenever it is entered with Enter, even if a city had been chosen.
            CodCidade->clear();
            if (d_->cidades) {
                // The index changes the order of the rows, and the list has to be filled again to
                // show it.
                d_->cidades->SetIndexName("Cidades2");
                MostraCidade->Refill();
            }
            MostraCidade->SetKeyValue(plat::Variant(std::string()));
        }
        // A code already typed means the choice has been made, and the list stays closed.
        if (plat::Trim(TextoDigitado(codigo)).empty()) plat::qt::DesceLista(lista);
        return;
    }
}

// ---- progress ------------------------------------------------------------------------------------

void TFFiltroCl::AvancaProgresso() {
    // The bar stops at its maximum, so a run with more steps than expected does no harm to it.
    if (ProgressBar1->value() < ProgressBar1->maximum()) ProgressBar1->setValue(ProgressBar1->value() + 1);
    // From the first step on, Escape asks whether the run should be cancelled, until
    // ResetaProgresso takes the mark away.
    processando_ = true;
}

void TFFiltroCl::ResetaProgresso() {
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    processando_ = false;
}

void TFFiltroCl::SetStatus(const std::string& texto) { Painel1->setText(ToQString(texto)); }

// ---- keys ----------------------------------------------------------------------------------------

bool TFFiltroCl::eventFilter(QObject* obj, QEvent* event) {
    // A combo box gets the focus back with the popup reason when its list closes, and the window's
    // focus comes back with its activation: only a focus that Enter brought from another control
    // counts as entering the list.
    if (event->type() == QEvent::FocusIn && (ultimaTecla_ == Qt::Key_Return || ultimaTecla_ == Qt::Key_Enter) &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        if (auto* c = qobject_cast<QComboBox*>(obj)) EntraListaComEnter(c);
    }
    if (event->type() == QEvent::KeyRelease) {
        // Forgetting the key on release limits the rule above to focus changes that happen while
        // Enter is held down. A later mouse click into a list then does not open it as if Enter
        // had brought the focus.
        ultimaTecla_ = 0;
        return QWidget::eventFilter(obj, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Stored before FormKeyDown runs, because that call can move the focus, and the resulting
        // FocusIn comes back to this filter before the call returns.
        ultimaTecla_ = k->key();
        if (FormKeyDown(obj, k)) return true;
    }
    return QWidget::eventFilter(obj, event);
}

// Returns true when the key has been dealt with and the control must not see it, and false to let
// it go on. The order of the blocks is the order of precedence among the keys.
bool TFFiltroCl::FormKeyDown(QObject* obj, QKeyEvent* k) {
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // The focus of a grid can sit in a child widget such as its viewport or a cell editor, so
    // children count as the grid.
    auto naGrade = [&](QWidget* g) {
        auto* w = qobject_cast<QWidget*>(obj);
        return w && (w == g || g->isAncestorOf(w));
    };
    // Fields whose step after Enter is simply the next control. The six fields with a fixed next
    // field, from the code range to the city, are handled one by one below and are added to this
    // list for Tab.
    const std::vector<std::pair<QObject*, bool (TFFiltroCl::*)()>> checagens{
        {CodEmpresa, &TFFiltroCl::FValidaEmpresa},      {CodClasCli, &TFFiltroCl::FValidaStatus},
        {CodSegmento, &TFFiltroCl::FValidaSegmento},    {CodVendedor, &TFFiltroCl::FValidaVendedor},
        {CodTranspt, &TFFiltroCl::FValidaTransportadora}, {CodRota, &TFFiltroCl::FValidaRota},
        {CodFormaPgto, &TFFiltroCl::FValidaFormaPgto},  {CodPrazo, &TFFiltroCl::FValidaPrazo},
        {CodResponsavel, &TFFiltroCl::FValidaResponsavel}, {edtAniverInic, &TFFiltroCl::FValidaAniversarioInicial},
        {edtAniverFim, &TFFiltroCl::FValidaAniversarioFinal}, {edtCobrancaFim, &TFFiltroCl::FValidaCobranca},
        {edtVendaInic, &TFFiltroCl::FValidaVendaInicial}, {edtVendaFim, &TFFiltroCl::FValidaVendaFinal}};
    if (plat::qt::TabAdiante(k) && !naGrade(GridDocs) && !naGrade(GridEtiq)) {
        // Tab runs the check Enter runs on the field it leaves (a refusal keeps the focus there)
        // and then moves on in its own order.
        std::vector<std::pair<QObject*, bool (TFFiltroCl::*)()>> todas{
            {edtCodClienteInic, &TFFiltroCl::FValidaCodigoInicial}, {edtCodClienteFim, &TFFiltroCl::FValidaCodigoFinal},
            {Pessoa_FJ, &TFFiltroCl::FValidaPessoa}, {CodPraca, &TFFiltroCl::FValidaPraca},
            {Estado, &TFFiltroCl::FValidaEstado}, {CodCidade, &TFFiltroCl::FValidaCidade}};
        todas.insert(todas.end(), checagens.begin(), checagens.end());
        // The city check comes next and is to find the list already narrowed to the typed state.
        if (obj == CodCidade) FiltraCidades();
        // A refused check gives true, the key is swallowed and the focus stays. An accepted one
        // gives false, and Qt moves the focus in its normal tab order.
        for (const auto& [campo, checa] : todas)
            if (obj == campo) return !(this->*checa)();
        return false;
    }
    if (enter) {
        // The grids receive Enter themselves.
        if (naGrade(GridDocs) || naGrade(GridEtiq)) return false;
        if (auto* b = qobject_cast<QPushButton*>(obj)) {
            // Needed because the buttons are made without auto-default: Enter on a focused button
            // would otherwise do nothing.
            b->click();
            return true;
        }
        // Code fields: the check runs with Enter; a refusal keeps the focus.
        auto proximo = [this](QWidget* w) {
            if (w && w->isVisible() && w->isEnabled()) w->setFocus();
            else focusNextChild();
        };
        if (obj == edtCodClienteInic) {
            if (!FValidaCodigoInicial()) return true;
            proximo(edtCodClienteFim);
            return true;
        }
        if (obj == edtCodClienteFim) {
            if (!FValidaCodigoFinal()) return true;
            proximo(Pessoa_FJ);
            return true;
        }
        if (obj == Pessoa_FJ) {
            if (!FValidaPessoa()) return true;
            proximo(CodPraca);
            return true;
        }
        if (obj == CodPraca) {
            if (!FValidaPraca()) return true;
            // A work area disables state and city, so the path then goes on at the status code;
            // without one it continues at the state.
            proximo(plat::Trim(TextoDigitado(CodPraca)).empty() ? static_cast<QWidget*>(Estado) : CodClasCli);
            return true;
        }
        if (obj == Estado) {
            if (!FValidaEstado()) return true;
            proximo(CodCidade);
            return true;
        }
        if (obj == CodCidade) {
            FiltraCidades();
            if (!FValidaCidade()) return true;
            proximo(Bairro);
            return true;
        }
        // A lookup entered with Enter while its code is empty drops its list down.
        const std::vector<std::pair<plat::qt::LookupCombo*, QLineEdit*>> pares{
            {MostraEmpresa, CodEmpresa},       {MostraPraca, CodPraca},         {MostraCidade, CodCidade},
            {MostraStatus, CodClasCli},        {MostraSegmento, CodSegmento},   {MostraVendedor, CodVendedor},
            {MostraTransportadora, CodTranspt}, {MostraRota, CodRota},          {MostraFormaPgto, CodFormaPgto},
            {MostraPrazo, CodPrazo},           {MostraResponsavel, CodResponsavel}};
        for (const auto& [lista, codigo] : pares) {
            if (obj != lista) continue;
            // The first Enter on a list without a code opens it. Once there is a code or the list
            // is open, Enter takes the marked row instead, in the lines below.
            if (plat::Trim(TextoDigitado(codigo)).empty() && !ListaAberta(lista)) {
                if (lista == MostraCidade) FiltraCidades();
                plat::qt::DesceLista(lista);
                return true;
            }
            codigo->setText(ToQString(plat::Trim(lista->KeyValue().AsString())));
            // The focus goes to the code before its check runs, so a refusal leaves the user in
            // the box to be corrected and an acceptance moves on from there.
            codigo->setFocus();
            QKeyEvent enterCodigo(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Runs the same steps as Enter typed in the code box. The call goes only one level
            // deep, because the code box is not one of the lists.
            return FormKeyDown(codigo, &enterCodigo);
        }
        for (const auto& [campo, checa] : checagens) {
            if (obj == campo) {
                if (!(this->*checa)()) return true;
                break;
            }
        }
        // Controls without a check come here directly, and those in the table come here once their
        // check has passed.
        focusNextChild();
        return true;
    }
    if (k->key() == Qt::Key_Up) {
        // A key the control ignores comes here again from each of its parents: the control with the
        // focus decides.
        QWidget* w = qobject_cast<QWidget*>(obj);
        if (QWidget* foco = QApplication::focusWidget(); w && foco && w->isAncestorOf(foco)) w = foco;
        // An open list needs Up to move its own highlight, so the key is left to it.
        for (QComboBox* c : findChildren<QComboBox*>())
            if (ListaAberta(c)) return false;
        auto dentro = [w](QWidget* area) { return w && (w == area || area->isAncestorOf(w)); };
        // In these grids and in the collection period, Up keeps its ordinary effect; elsewhere it
        // goes back one control.
        if (dentro(GridVendas) || dentro(GridEtiq) || dentro(GridDocs) || dentro(gbPeriodoCobranca)) return false;
        focusPreviousChild();
        // The control that had the focus gets the clear key (code 12) in place of Up, which none
        // of them acts on.
        if (w) {
            QKeyEvent limpa(QEvent::KeyPress, Qt::Key_Clear, k->modifiers());
            QCoreApplication::sendEvent(w, &limpa);
        }
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        // Escape undoes one thing at a time, from the innermost outwards: the listing on screen
        // first, then the documents grid, an open list, a run in progress and at last the filters.
        if (GridVendas->isVisible()) {
            PLimpaTela();
            return true;
        }
        // Leaving the documents grid drops the documents found and the marks set on them, as
        // "&Cancelar" does.
        if (naGrade(GridDocs)) {
            BtCancelarClick();
            BtLimparClick();
            return true;
        }
        // Escape in an open list gives up the choice altogether: the list closes, its code is
        // emptied and the focus returns to the code box.
        if (ListaAberta(cbPessoa)) {
            cbPessoa->hidePopup();
            Pessoa_FJ->clear();
            Pessoa_FJ->setFocus();
            return true;
        }
        const std::vector<std::pair<plat::qt::LookupCombo*, QLineEdit*>> listas{
            {MostraPraca, CodPraca},           {MostraCidade, CodCidade},     {MostraStatus, CodClasCli},
            {MostraSegmento, CodSegmento},     {MostraVendedor, CodVendedor}, {MostraTransportadora, CodTranspt},
            {MostraResponsavel, CodResponsavel}};
        for (const auto& [lista, codigo] : listas) {
            if (ListaAberta(lista)) {
                lista->hidePopup();
                codigo->clear();
                codigo->setFocus();
                return true;
            }
        }
        // During a run nothing is dropped without the question. After a "no" the run goes on, and
        // the key is consumed in both cases so that it cannot reach the closing step below.
        if (processando_) {
            if (plat::Confirm("Deseja cancelar o processamento?")) {
                MarcaCancela = "Exit";
                PLimpaTela();
            }
            return true;
        }
        MarcaCancela = "Exit";
        // Filters that are still filled are cleared and the form stays open; it closes right away
        // only if there was nothing to lose.
        if (TelaVazia()) close();
        else PLimpaTela();
        return true;
    }
    return false;
}

// ---- showing and closing ---------------------------------------------------------------------------

void TFFiltroCl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show event records a use, under the title the window has at that moment.
    RegistraUso()("FFiltroCl", FromQString(windowTitle()));
}

void TFFiltroCl::closeEvent(QCloseEvent* event) {
    // Never while "&Ok" or a manual inclusion runs.
    if (Executando == 1) {
        event->ignore();
        return;
    }
    // The form is deleted only after this event, so the query is closed and both global pointers
    // are released here already. A call to Abre in between then makes a new form instead of using
    // the one that is going away. The destructor repeats the pointer part for a form deleted
    // without being closed.
    d_->selecao->Close();
    if (TabVarCorel == d_->varcorel.get()) TabVarCorel = nullptr;
    if (FFiltroCl == this) FFiltroCl = nullptr;
    event->accept();
}
