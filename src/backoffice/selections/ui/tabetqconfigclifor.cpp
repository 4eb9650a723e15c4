/*
 * Edits the label layouts of customers and suppliers: which table fields are printed, in what
 * order, with what measures and bar code, stored as rows of CONFIGETIQUETA. Opcao holds the mode
 * ("I" include, "A" alter, "C" consult, "E" delete); ExecutaOpcao starts a mode, CarregaEtiqueta
 * reads the layout whose code was given and finishes the step, and BtOkClick or Exclui writes to
 * the database. Fields travel between MostraCampos (available) and MostraImp (printed), and DaTela
 * turns the controls back into a layout record. Tag and the code box must be filled before the
 * first show, because FormShow reads them.
 */
#include "backoffice/selections/ui/tabetqconfigclifor.h"
#include "backoffice/selections/ui/selecoes_comum.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/ui/configcampoetiqueta.h"
#include "backoffice/selections/dmpesquisa.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using selecoes_ui::Aviso;

// The open dialog, or null. The constructor sets it and the destructor clears it, which is how
// ExecutaTabEtqConfigCliFor knows whether to build a new one.
TFTabEtqConfigCliFor* FTabEtqConfigCliFor = nullptr;

namespace {

// Used both for a new layout's defaults and by MascaraExit when the mask is left blank.
constexpr const char* kMascaraPadrao = "###,##0.00";

// Auto-default is turned off because a dialog's auto-default buttons answer Enter pressed in
// another control, while here FormKeyDown uses Enter to move to the next one.
QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, int x, int y, int w, const char* dica = nullptr) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setGeometry(x, y, w, 25);
    if (dica) b->setToolTip(ToQString(dica));
    return b;
}

QLabel* Rotulo(QWidget* pai, const char* texto, int x, int y, int w) {
    auto* l = new QLabel(ToQString(texto), pai);
    l->setGeometry(x, y, w, 18);
    return l;
}

TNumEdit* Numero(QWidget* pai, const char* nome, int decimais, int tamanho, int x, int y) {
    auto* e = new TNumEdit(pai);
    e->setObjectName(nome);
    e->SetDecimals(decimais);
    e->setMaxLength(tamanho);
    e->setGeometry(x, y, 60, 21);
    return e;
}

// A list that allows several selected rows and dragging to and from its twin. Drag events are
// delivered to the viewport, so it must accept drops too; eventFilter then handles them there
// instead of the list.
QListWidget* Lista(QWidget* pai, const char* nome, int x, int y) {
    auto* l = new QListWidget(pai);
    l->setObjectName(nome);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setGeometry(x, y, 250, 196);
    l->setDragEnabled(true);
    l->setAcceptDrops(true);
    l->viewport()->setAcceptDrops(true);
    l->setDragDropMode(QAbstractItemView::DragDrop);
    return l;
}

std::vector<std::string> Textos(const QListWidget* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->count(); ++i) out.push_back(FromQString(l->item(i)->text()));
    return out;
}

// Into its alphabetical place.
void InsereOrdenado(QListWidget* l, const QString& texto) {
    // Stops at the first entry that is not smaller, comparing by character code. In a sorted list
    // A, C the text B goes to row 1. In a printed list the user reordered to C, A it goes to row
    // 0, because C is already not smaller than B; the rest keeps its order.
    int i = 0;
    while (i < l->count() && l->item(i)->text() < texto) ++i;
    l->insertItem(i, texto);
}

// The part after the first dot: "CIDADES.UF" gives "UF". A text without a dot comes back whole.
std::string Nome(const std::string& entrada) {
    const size_t p = entrada.find('.');
    return p == std::string::npos ? entrada : entrada.substr(p + 1);
}

} // namespace

// Pairs of term and explanation, shown by the constructor one label per pair in this order. A pair
// with an empty explanation is shown as the term alone. The table is built once and handed out by
// reference.
const std::vector<std::pair<std::string, std::string>>& TFTabEtqConfigCliFor::TextosAjuda() {
    static const std::vector<std::pair<std::string, std::string>> t = {
        {"Margem Lateral ->", "É a distância em centímetros (CM) entre a margem esquerda e a etiqueta. Exemplo: 0,10."},
        {"Margem Superior->",
         "É a distância em centímetros (CM) entre a margem superior ( do topo da pagina), e o inicio da etiqueta para "
         "codigo de barras; e o final da primeira linha da etiqueta para texto. Exemplo: 0,50."},
        {"Largura ->", "É o tamanho da etiqueta em centímetros (CM) na horizontal. Exemplo: 2,85."},
        {"Altura ->", "É o tamanho da etiqueta em centímetros (CM) na vertical. Exemplo: 1,65."},
        {"Linhas ->", "É a quantidade de linhas de etiquetas que serão impressas em uma única página. Exemplo: 16."},
        {"Colunas ->", "É a quantidade de colunas de etiquetas que serão impressas em uma única página. Exemplo: 5."},
        {"Fonte ->", "É o tamanho dos textos visualizados na etiqueta, com exceção do código de barras. Exemplo: 7."},
        {"Máscara ->", "É a forma que será visualizado nos dados do tipo números reais na etiqueta. Exemplo: ##0.00"},
        {"Tamanho Máximo do Texto ->",
         "É o tamanho máximo, em caractere, de um texto na etiqueta. Evita que uma descrição ultrapasse o tamanho da "
         "etiqueta. Exemplo: 15."},
        {"Usa Código de Barras ? ->", "Permite configurar o código de barras para as etiquetas, caso estiver marcado"},
        {"Campo que receberá o código de barras ->",
         "Dentre os campos selecionados para ser impressos, você pode selecionar qual deles receberá o código de  "
         "barras."},
        {"Largura do Cód. Barra * ->",
         "É o tamanho na horizontal que o código de barras ocupará na etiqueta. Exemplo: 0,020."},
        {"Altura do Cód. Barra ->", "É o tamanho na vertical que o código de barras ocupará na etiqueta. Exemplo: 0,700."},
        {"(*) Não é centímetro", ""},
        {"Modelo ->", "É o tipo de código de barras que será utilizado na etiqueta."},
    };
    return t;
}

// Works on the given connection, or on DbMirvano's when it is null. The lists are not filled here:
// the table to describe depends on Tag, which is set after construction, so that waits for
// FormShow.
TFTabEtqConfigCliFor::TFTabEtqConfigCliFor(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()) {
    setObjectName("FTabEtqConfigCliFor");
    setWindowTitle(ToQString("Configuração de Etiquetas"));
    // Closing destroys the dialog, so it has to be created with new and must not be touched after
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(599, 372);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    GbEtiqueta = new QGroupBox(ToQString("Etiqueta"), this);
    GbEtiqueta->setObjectName("GbEtiqueta");
    GbEtiqueta->setGeometry(8, 2, 583, 46);
    Rotulo(GbEtiqueta, "Código", 8, 18, 40);
    CodEtiq = new QLineEdit(GbEtiqueta);
    CodEtiq->setObjectName("CodEtiq");
    // Three characters, the same width to which CarregaEtiqueta and Exclui pad the code.
    CodEtiq->setMaxLength(3);
    CodEtiq->setGeometry(52, 16, 40, 21);
    Rotulo(GbEtiqueta, "Nome", 110, 18, 36);
    NomeEtiq = new QLineEdit(GbEtiqueta);
    NomeEtiq->setObjectName("NomeEtiq");
    NomeEtiq->setMaxLength(15);
    NomeEtiq->setGeometry(150, 16, 150, 21);

    LbCampos = Rotulo(this, "Campos da tabela ", 8, 52, 250);
    LbCampos->setObjectName("LbCampos");
    MostraCampos = Lista(this, "MostraCampos", 8, 70);
    BtDir = Botao(this, "BtDir", ">", 264, 90, 36);
    BtDirTodos = Botao(this, "BtDirTodos", ">>", 264, 120, 36);
    BtEsq = Botao(this, "BtEsq", "<", 264, 150, 36);
    BtEsqTodos = Botao(this, "BtEsqTodos", "<<", 264, 180, 36);
    LbImp = Rotulo(this, "Campos que serão impressos na ordem", 306, 52, 250);
    LbImp->setObjectName("LbImp");
    MostraImp = Lista(this, "MostraImp", 306, 70);
    // With this policy a right click on the list offers the actions added to it, here
    // Configurarcampo1.
    MostraImp->setContextMenuPolicy(Qt::ActionsContextMenu);
    Configurarcampo1 = new QAction(ToQString("Configurar campo..."), MostraImp);
    Configurarcampo1->setObjectName("Configurarcampo1");
    MostraImp->addAction(Configurarcampo1);
    BtSobe = Botao(this, "BtSobe", "^", 562, 120, 28);
    BtDesce = Botao(this, "BtDesce", "v", 562, 150, 28);
    LbDica = Rotulo(this,
                    "Para configurar campo, clique no campo em que deseja configurar, depois clique com o botão "
                    "direito do mouse.",
                    8, 268, 583);
    LbDica->setObjectName("LbDica");
    LbDica->setWordWrap(true);
    LbDica->resize(583, 30);

    const int y = 300;
    BtInc = Botao(this, "BtInc", "Incluir", 8, y, 60, "Incluir");
    BtAlt = Botao(this, "BtAlt", "Alterar", 72, y, 60, "Alterar");
    BtExc = Botao(this, "BtExc", "Excluir", 136, y, 60, "Excluir");
    BtCons = Botao(this, "BtCons", "Consultar", 200, y, 60, "Consultar Etiqueta");
    BtPesq = Botao(this, "BtPesq", "Pesquisar", 264, y, 60, "Pesquisar Etiqueta");
    BtConfigurar = Botao(this, "BtConfigurar", "Configurar", 328, y, 66, "<Home> Configurar");
    BtOk = Botao(this, "BtOk", "OK", 398, y, 60, "OK");
    BtCancel = Botao(this, "BtCancel", "Cancelar", 462, y, 60, "Cancelar");
    BtSair = Botao(this, "BtSair", "Sair", 526, y, 60, "Sair");

    GbConfig = new QGroupBox(ToQString("Configuração da Etiqueta  "), this);
    GbConfig->setObjectName("GbConfig");
    GbConfig->setGeometry(8, 56, 583, 300);
    // The group is an overlay on top of the field lists. Without a filled background they would
    // show through it.
    GbConfig->setAutoFillBackground(true);
    int ly = 20;
    // Places one label and its control per call and steps 24 pixels down, so the order of the
    // calls is the order on screen: the first row is at 20, the second at 44, the ninth at 212.
    // This is why the fields are created at 0, 0.
    auto linha = [&](const char* texto, QWidget* w) {
        Rotulo(GbConfig, texto, 10, ly + 2, 170);
        w->move(185, ly);
        ly += 24;
    };
    MargemLateral = Numero(GbConfig, "MargemLateral", 2, 5, 0, 0);
    MargemSuperior = Numero(GbConfig, "MargemSuperior", 2, 5, 0, 0);
    Largura = Numero(GbConfig, "Largura", 3, 5, 0, 0);
    Altura = Numero(GbConfig, "Altura", 3, 5, 0, 0);
    Linha = Numero(GbConfig, "Linha", 0, 3, 0, 0);
    Coluna = Numero(GbConfig, "Coluna", 0, 3, 0, 0);
    Mascara = new QLineEdit(GbConfig);
    Mascara->setObjectName("Mascara");
    Mascara->setMaxLength(15);
    Mascara->resize(110, 21);
    Fonte = Numero(GbConfig, "Fonte", 0, 3, 0, 0);
    TamanhoTexto = Numero(GbConfig, "TamanhoTexto", 0, 3, 0, 0);
    linha("Margem Lateral", MargemLateral);
    linha("Margem Superior", MargemSuperior);
    linha("Largura", Largura);
    linha("Altura", Altura);
    linha("Linhas", Linha);
    linha("Colunas", Coluna);
    linha("Máscara", Mascara);
    linha("Fonte", Fonte);
    linha("Tamanho Máximo do Texto", TamanhoTexto);
    CkUsaCodBarra = new QCheckBox(ToQString("Usa Código de Barras ?"), GbConfig);
    CkUsaCodBarra->setObjectName("CkUsaCodBarra");
    CkUsaCodBarra->setGeometry(300, 20, 200, 20);
    GbCodigoBarra = new QGroupBox(ToQString("Configuração do Código de Barras "), GbConfig);
    GbCodigoBarra->setObjectName("GbCodigoBarra");
    GbCodigoBarra->setGeometry(290, 44, 285, 170);
    Rotulo(GbCodigoBarra, "Campo que receberá o código de barras", 8, 18, 260);
    CbCampos = new QComboBox(GbCodigoBarra);
    CbCampos->setObjectName("CbCampos");
    CbCampos->setGeometry(8, 38, 265, 22);
    Rotulo(GbCodigoBarra, "Modelo :", 8, 66, 60);
    Modelo = new QComboBox(GbCodigoBarra);
    Modelo->setObjectName("Modelo");
    Modelo->setGeometry(70, 64, 200, 22);
    // The position in this combo is the number stored in MODELO (0 for EAN, 1 for model 128).
    // Reordering the items would change the meaning of stored layouts.
    Modelo->addItem(ToQString("Código EAN"));
    Modelo->addItem(ToQString("Código Barra Modelo 128"));
    Rotulo(GbCodigoBarra, "Largura do Cód. Barra", 8, 94, 150);
    LarguraCodBarra = Numero(GbCodigoBarra, "LarguraCodBarra", 3, 5, 165, 92);
    Rotulo(GbCodigoBarra, "Altura do Cód. Barra", 8, 120, 150);
    AlturaCodBarra = Numero(GbCodigoBarra, "AlturaCodBarra", 3, 5, 165, 118);
    Rotulo(GbCodigoBarra, "(*) Não é centímetro", 8, 146, 150);
    // The toggled signal comes only when the check changes, so the starting state must be set by
    // hand to match the unchecked box.
    GbCodigoBarra->hide();
    BtOkConfig = Botao(GbConfig, "BtOkConfig", "&Ok", 300, 260, 80);
    BtAjuda = Botao(GbConfig, "BtAjuda", "&Ajuda", 390, 260, 80);
    GbConfig->hide();

    GbAjuda = new QGroupBox(ToQString("Ajuda "), this);
    GbAjuda->setObjectName("GbAjuda");
    GbAjuda->setAutoFillBackground(true);
    auto* ga = new QVBoxLayout(GbAjuda);
    auto* rolagem = new QScrollArea(GbAjuda);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* textos = new QWidget(rolagem);
    auto* gt = new QVBoxLayout(textos);
    for (const auto& [termo, texto] : TextosAjuda()) {
        auto* l = new QLabel(ToQString(texto.empty() ? termo : termo + " " + texto), textos);
        l->setWordWrap(true);
        gt->addWidget(l);
    }
    rolagem->setWidget(textos);
    ga->addWidget(rolagem);
    // The layout of GbAjuda positions this button, so the coordinates given here do not matter.
    BtVoltar = Botao(GbAjuda, "BtVoltar", "Voltar", 0, 0, 80);
    ga->addWidget(BtVoltar, 0, Qt::AlignRight);
    GbAjuda->hide();

    connect(BtDir, &QPushButton::clicked, this, [this] { BtDirClick(); });
    connect(BtDirTodos, &QPushButton::clicked, this, [this] { BtDirTodosClick(); });
    connect(BtEsq, &QPushButton::clicked, this, [this] { BtEsqClick(); });
    connect(BtEsqTodos, &QPushButton::clicked, this, [this] { BtEsqTodosClick(); });
    connect(BtSobe, &QPushButton::clicked, this, [this] { BtSobeClick(); });
    connect(BtDesce, &QPushButton::clicked, this, [this] { BtDesceClick(); });
    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtCons, &QPushButton::clicked, this, [this] { BtConsClick(); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { BtSairClick(); });
    connect(BtConfigurar, &QPushButton::clicked, this, [this] { BtConfigurarClick(); });
    connect(BtOkConfig, &QPushButton::clicked, this, [this] { BtOkConfigClick(); });
    connect(BtAjuda, &QPushButton::clicked, this, [this] { BtAjudaClick(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    connect(CkUsaCodBarra, &QCheckBox::toggled, this, [this] { CkUsaCodBarraClick(); });
    connect(Configurarcampo1, &QAction::triggered, this, [this] { Configurarcampo1Click(); });
    connect(MostraCampos, &QListWidget::itemDoubleClicked, this, [this] { MoveParaImp(false); });
    connect(MostraImp, &QListWidget::itemDoubleClicked, this, [this] { MoveParaCampos(false); });
    // Settings made while the code box is empty would be stored under no layout.
    connect(CodEtiq, &QLineEdit::textChanged, this,
            [this](const QString& t) { Configurarcampo1->setEnabled(!t.trimmed().isEmpty()); });
    // textChanged has not fired yet for the box that starts empty, so the action is disabled here
    // once.
    Configurarcampo1->setEnabled(false);
    plat::qt::FiltraControlesDaTela(this, this);
    // Drag and drop events arrive at the viewports, and eventFilter compares obj with them, so
    // they need the filter themselves.
    MostraCampos->viewport()->installEventFilter(this);
    MostraImp->viewport()->installEventFilter(this);
    installEventFilter(this);

    // Held as a function object so that it can be replaced. It returns the chosen code, or an
    // empty text when the search is not accepted, which BtPesqClick takes as no choice.
    PesquisaEtiqueta = [this](const std::string& tabela) {
        TFPesquisaEtiquetaProduto d(this, &con_);
        d.TabelaEtiqueta = tabela;
        return d.exec() == QDialog::Accepted ? d.CodEtiq() : std::string();
    };
    // Also replaceable. It receives the padded code and the full entry, such as "CIDADES.UF", and
    // runs the field's settings as a modal dialog with that entry appended to its title.
    ConfiguraCampo = [this](const std::string& codigo, const std::string& campo) {
        TFConfigCampoEtiqueta d(this, &con_);
        d.CodEtiqueta = codigo;
        d.edCampo->setText(ToQString(campo));
        d.setWindowTitle(d.windowTitle() + ToQString(campo));
        d.chbxQuebraLinha->show();
        d.lblExMascara->show();
        d.gbCodificacao->hide();
        d.exec();
    };

    // Needs every control built and the signals connected. The dialog starts idle, with editing,
    // BtOk and BtCancel disabled until a mode is chosen.
    ValoresPadrao();
    HabilitaEdicao(false);
    BtOk->setEnabled(false);
    BtCancel->setEnabled(false);
    VigiaEdicao(*this);
    FTabEtqConfigCliFor = this;
}

TFTabEtqConfigCliFor::~TFTabEtqConfigCliFor() {
    // Only the dialog that is registered clears the pointer; if another one has registered itself
    // since, its entry is left alone.
    if (FTabEtqConfigCliFor == this) FTabEtqConfigCliFor = nullptr;
}

// Tag 1 means suppliers ("F"); any other value means customers ("C"). The letter is what the
// TABELA column holds, so it separates the two sets of layouts.
std::string TFTabEtqConfigCliFor::Tabela() const { return Tag == 1 ? "F" : "C"; }
std::string TFTabEtqConfigCliFor::TabelaPrincipal() const { return TabelaPrincipalEtiqueta(Tabela()); }

void TFTabEtqConfigCliFor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can receive several show events in its life. Running FormShow again would reload
    // the layout over what is being edited.
    if (mostrado_) return;
    mostrado_ = true;
    FormShow();
}

// Names the edit in progress, or returns an empty text when there is none. In mode "A" an enabled
// code box means the user is still being asked which layout to alter, so nothing is open yet;
// CarregaEtiqueta locks the box once the layout is read.
std::string TFTabEtqConfigCliFor::EdicaoAberta() const {
    if (Opcao == "I") return "Inclusão";
    if (Opcao == "A" && !CodEtiq->isEnabled()) return "Alteração";
    return "";
}

void TFTabEtqConfigCliFor::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    LbCampos->setText(ToQString(Tag == 1 ? "Campos da tabela FORNECEDOR" : "Campos da tabela CLIENTE"));
    // A code filled in before the show opens that layout directly for alteration. Opcao has to be
    // set before CarregaEtiqueta, which chooses its last step by it.
    if (!CodEtiq->text().trimmed().isEmpty()) {
        Opcao = "A";
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtSair}) b->setEnabled(false);
        BtOk->setEnabled(true);
        BtCancel->setEnabled(true);
        CarregaEtiqueta();
    }
    PreencheCampos();
}

// Offers the columns of each table, read from the database's own catalogue, as "TABLE.COLUMN".
// Columns are left out when the table's exclusion list has their bare name or when MostraImp has
// the full entry. Call it after MostraImp and the exclusion lists are up to date, or a printed
// field would be offered again.
void TFTabEtqConfigCliFor::PreencheCampos() {
    MostraCampos->clear();
    std::vector<std::string> tabelas = TabelasEtiquetaCliFor(Tabela());
    const std::vector<std::string> impressos = CamposImpressos();
    for (const std::string& tabela : tabelas) {
        const auto& exclusao = tabela == "CIDADES" ? exclusaoCidades_ : exclusaoPrincipal_;
        plat::db::Query q(con_);
        q.SetSQL("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA "
                 "ORDER BY RDB$FIELD_NAME");
        q.ParamByName("TABELA").AsString(tabela);
        for (q.Open(); !q.Eof(); q.Next()) {
            // Catalogue names are fixed-width and come padded with blanks; untrimmed they would
            // match neither the exclusion list nor the entries.
            const std::string campo = plat::Trim(q.Fields(0).AsString());
            if (std::find(exclusao.begin(), exclusao.end(), campo) != exclusao.end()) continue;
            const std::string entrada = tabela + "." + campo;
            // A field already in the print list is not offered twice.
            if (std::find(impressos.begin(), impressos.end(), entrada) != impressos.end()) continue;
            MostraCampos->addItem(ToQString(entrada));
        }
    }
}

std::vector<std::string> TFTabEtqConfigCliFor::CamposImpressos() const { return Textos(MostraImp); }
std::vector<std::string> TFTabEtqConfigCliFor::CamposDisponiveis() const { return Textos(MostraCampos); }

// Resets everything but the code box, which callers clear when they need to. It empties the
// printed list and the exclusions, so a PreencheCampos that follows offers those fields again; in
// the opposite order they would stay missing.
void TFTabEtqConfigCliFor::ValoresPadrao() {
    NomeEtiq->clear();
    MostraImp->clear();
    exclusaoPrincipal_.clear();
    exclusaoCidades_.clear();
    MargemLateral->SetValue(1);
    MargemSuperior->SetValue(1);
    Largura->SetValue(7);
    Altura->SetValue(4);
    Linha->SetValue(5);
    Coluna->SetValue(1);
    Mascara->setText(kMascaraPadrao);
    Fonte->SetValue(10);
    TamanhoTexto->SetValue(35);
    // Unchecking fires the toggled signal if the box was checked, and that hides the bar code
    // group.
    CkUsaCodBarra->setChecked(false);
    LarguraCodBarra->clear();
    AlturaCodBarra->clear();
    CbCampos->clear();
    Modelo->setCurrentIndex(0);
}

// Switches the name, the lists, the buttons that act on them and the settings group, whose
// children follow it. Enabling leaves the code box as it is, since only the caller knows whether a
// code is still to be typed; disabling locks it too.
void TFTabEtqConfigCliFor::HabilitaEdicao(bool sim) {
    for (QWidget* w : std::initializer_list<QWidget*>{NomeEtiq, MostraCampos, MostraImp, BtDir, BtDirTodos, BtEsq,
                                                      BtEsqTodos, BtSobe, BtDesce, BtConfigurar, GbConfig})
        w->setEnabled(sim);
    if (!sim) CodEtiq->setEnabled(false);
}

// Counts just the layouts of the current table letter: with supplier layouts alone, the customer
// screen reports none.
bool TFTabEtqConfigCliFor::TemEtiquetas() {
    plat::db::Query q(con_);
    q.SetSQL("SELECT COUNT(*) FROM CONFIGETIQUETA WHERE TABELA = :PTABELA");
    q.ParamByName("PTABELA").AsString(Tabela());
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Reads the layout whose code is in the box, copies it to the controls and then completes the
// current mode: "A" opens it for editing, "C" shows it read-only, "E" goes on to delete it.
// Returns false, with a message and the focus back on the code, when the code is blank or not
// registered.
bool TFTabEtqConfigCliFor::CarregaEtiqueta() {
    if (CodEtiq->text().trimmed().isEmpty()) {
        Aviso("Código da etiqueta não pode ficar em branco !");
        CodEtiq->setFocus();
        return false;
    }
    const std::string digitado = plat::Trim(FromQString(CodEtiq->text()));
    bool existe = false;
    // Uses the shared data module when it exists, otherwise a temporary one on this dialog's
    // connection.
    if (FDMPesquisa) {
        existe = FDMPesquisa->existeEtiqueta(digitado, Tabela());
    } else {
        TFDMPesquisa dm(&con_);
        existe = dm.existeEtiqueta(digitado, Tabela());
    }
    if (!existe) {
        Aviso("Configuração de etiqueta não cadastrada !");
        CodEtiq->clear();
        CodEtiq->setEnabled(true);
        CodEtiq->setFocus();
        return false;
    }
    // Codes are keyed with three digits, so a typed 7 is looked up from here on, and shown, as
    // 007.
    const std::string codigo = StrZero(digitado, 3);
    CodEtiq->setText(ToQString(codigo));
    etiquetas::TConfigEtiqueta c;
    etiquetas::LeConfigEtiqueta(con_, codigo, c);
    NomeEtiq->setText(ToQString(plat::Trim(c.nome)));
    MostraImp->clear();
    exclusaoPrincipal_.clear();
    exclusaoCidades_.clear();
    const std::string principal = TabelaPrincipal();
    // The stored layout keeps its fields inside the command, so the printed list is rebuilt from
    // it. An entry containing the main table's name puts its bare column in exclusaoPrincipal_,
    // any other in exclusaoCidades_. PreencheCampos consults the same two lists, picking by table.
    for (const std::string& campo : CamposDoComandoCliFor(c.comando)) {
        MostraImp->addItem(ToQString(campo));
        (campo.find(principal) != std::string::npos ? exclusaoPrincipal_ : exclusaoCidades_).push_back(Nome(campo));
    }
    MargemLateral->SetValue(c.margemLateral);
    MargemSuperior->SetValue(c.margemSuperior);
    Largura->SetValue(c.largura);
    Altura->SetValue(c.altura);
    Linha->SetValue(c.linha);
    Coluna->SetValue(c.coluna);
    Mascara->setText(ToQString(plat::Trim(c.mascara)));
    Fonte->SetValue(c.fonte);
    TamanhoTexto->SetValue(c.tamanhoTexto);
    CkUsaCodBarra->setChecked(c.usaCodBarra);
    LarguraCodBarra->SetValue(c.larguraCodBarra);
    AlturaCodBarra->SetValue(c.alturaCodBarra);
    CbCampos->clear();
    // The combo must repeat the printed list in the same order, because the layout stores the bar
    // code field as a position in it.
    for (int i = 0; i < MostraImp->count(); ++i) CbCampos->addItem(MostraImp->item(i)->text());
    // A stored position outside the list selects nothing. With three printed fields, 2 picks the
    // third, while 5 or -1 gives -1.
    CbCampos->setCurrentIndex(c.campoUsaCodBarra >= 0 && c.campoUsaCodBarra < CbCampos->count() ? c.campoUsaCodBarra
                                                                                                : -1);
    Modelo->setCurrentIndex(c.modelo == 1 ? 1 : 0);
    PreencheCampos();
    if (Opcao == "A") {
        HabilitaEdicao(true);
        CodEtiq->setEnabled(false);
        // The layout read is no change of the clerk's.
        EdicaoRecomeca();
    } else if (Opcao == "C") {
        // The consulted layout stays read-only, but BtAlt and BtExc become available, and
        // Consultado tells ExecutaOpcao to act on it without asking for the code again.
        HabilitaEdicao(false);
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
        Consultado = true;
    } else if (Opcao == "E") {
        Exclui();
    }
    return true;
}

// Enters a mode from the idle state. The action buttons are locked until the step is finished or
// cancelled. Inclusion opens the editor at once; alteration and deletion first ask for a code,
// unless a consulted layout is already on screen; consultation always asks.
void TFTabEtqConfigCliFor::ExecutaOpcao(const std::string& opcao) {
    Opcao = opcao;
    EdicaoRecomeca();
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtSair}) b->setEnabled(false);
    BtCancel->setEnabled(true);
    if (opcao == "I") {
        // A new layout has no code to type: the box is emptied and locked, and BtOkClick assigns
        // the next free code when storing.
        CodEtiq->clear();
        ValoresPadrao();
        PreencheCampos();
        HabilitaEdicao(true);
        BtOk->setEnabled(true);
        CodEtiq->setEnabled(false);
        NomeEtiq->setFocus();
    } else if (opcao == "A") {
        if (Consultado) {
            HabilitaEdicao(true);
            BtOk->setEnabled(true);
            CodEtiq->setEnabled(false);
            NomeEtiq->setFocus();
        } else {
            // No layout is on screen yet. The editing controls are not enabled here;
            // CarregaEtiqueta does that when the code typed next is found.
            ValoresPadrao();
            PreencheCampos();
            BtOk->setEnabled(true);
            CodEtiq->setEnabled(true);
            CodEtiq->setFocus();
        }
    } else if (opcao == "E") {
        if (Consultado) {
            Exclui();
        } else {
            HabilitaEdicao(false);
            BtOk->setEnabled(true);
            NomeEtiq->setEnabled(true);
            CodEtiq->setEnabled(true);
            CodEtiq->setFocus();
        }
    } else if (opcao == "C") {
        ValoresPadrao();
        PreencheCampos();
        BtOk->setEnabled(false);
        CodEtiq->setEnabled(true);
        CodEtiq->setFocus();
        // Set before a layout has been read, but BtAlt and BtExc were disabled above and are
        // enabled again only when CarregaEtiqueta finds one.
        Consultado = true;
    }
}

// Returns to the idle state and drops what was on screen. The access level decides which buttons
// come back: "3" all of them, "2" all but BtExc, "1" only BtCons and BtPesq. With any other level
// BtSair alone remains.
void TFTabEtqConfigCliFor::Cancela() {
    Consultado = false;
    Opcao.clear();
    EdicaoRecomeca();
    BtOk->setEnabled(false);
    BtCancel->setEnabled(false);
    BtSair->setEnabled(true);
    const std::string nivel = NivelAcessoForm("FTabEtqConfigCliFor");
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq}) b->setEnabled(false);
    if (nivel == "3" || nivel == "2") {
        for (QPushButton* b : {BtInc, BtAlt, BtCons, BtPesq}) b->setEnabled(true);
        BtExc->setEnabled(nivel == "3");
        BtInc->setFocus();
    } else if (nivel == "1") {
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtPesq->setFocus();
    }
    CodEtiq->clear();
    // The defaults come before PreencheCampos because they empty the exclusions it filters by.
    ValoresPadrao();
    HabilitaEdicao(false);
    PreencheCampos();
}

// Moves the selected fields, or all of them, to the printed list. The items are collected first,
// because taking rows out while counting through them would shift the ones still to visit. An
// empty selection gives a warning, while "move all" on an empty list does nothing.
void TFTabEtqConfigCliFor::MoveParaImp(bool todos) {
    QList<QListWidgetItem*> itens;
    for (int i = 0; i < MostraCampos->count(); ++i)
        if (todos || MostraCampos->item(i)->isSelected()) itens << MostraCampos->item(i);
    if (itens.isEmpty()) {
        if (!todos) Aviso("Você tem de selecionar um item para poder incluir da Etiqueta !");
        return;
    }
    for (QListWidgetItem* it : itens) {
        InsereOrdenado(MostraImp, it->text());
        // takeItem gives up ownership of the item, so it has to be deleted here; only its text was
        // copied to the other list.
        delete MostraCampos->takeItem(MostraCampos->row(it));
    }
    EdicaoMuda();
}

// The reverse of MoveParaImp, with the same collecting first and the same deletion of taken items.
void TFTabEtqConfigCliFor::MoveParaCampos(bool todos) {
    QList<QListWidgetItem*> itens;
    for (int i = 0; i < MostraImp->count(); ++i)
        if (todos || MostraImp->item(i)->isSelected()) itens << MostraImp->item(i);
    if (itens.isEmpty()) {
        if (!todos) Aviso("Você tem de selecionar um item para poder excluir na Etiqueta !");
        return;
    }
    for (QListWidgetItem* it : itens) {
        InsereOrdenado(MostraCampos, it->text());
        delete MostraImp->takeItem(MostraImp->row(it));
    }
    EdicaoMuda();
}

void TFTabEtqConfigCliFor::BtDirClick() { MoveParaImp(false); }
void TFTabEtqConfigCliFor::BtDirTodosClick() { MoveParaImp(true); }
void TFTabEtqConfigCliFor::BtEsqClick() { MoveParaCampos(false); }
void TFTabEtqConfigCliFor::BtEsqTodosClick() { MoveParaCampos(true); }

// Moves the current field one place up (-1) or down (1) in the print order. The current item can
// be unselected, for example after a Ctrl click, and is then refused. At either end nothing
// happens.
void TFTabEtqConfigCliFor::MoveNaImp(int delta) {
    QListWidgetItem* it = MostraImp->currentItem();
    if (!it || !it->isSelected()) {
        Aviso("Você tem de selecionar um item para poder modificar a ordem dos campos na Etiqueta !");
        return;
    }
    const int linha = MostraImp->row(it);
    if ((delta < 0 && linha == 0) || (delta > 0 && linha == MostraImp->count() - 1)) return;
    QListWidgetItem* tirado = MostraImp->takeItem(linha);
    // With the item taken out the list is one shorter, so linha + delta is the final row: row 1 of
    // three moved down is inserted at 2, the end.
    MostraImp->insertItem(linha + delta, tirado);
    // Leaves just the moved item current and selected, so that pressing the button again carries
    // the same field further.
    MostraImp->clearSelection();
    MostraImp->setCurrentItem(tirado);
    tirado->setSelected(true);
    EdicaoMuda();
}

void TFTabEtqConfigCliFor::BtSobeClick() { MoveNaImp(-1); }
void TFTabEtqConfigCliFor::BtDesceClick() { MoveNaImp(1); }

// Acts on a drop by moving the source list's selected items. They land where InsereOrdenado puts
// them, not where the mouse was released. A drop inside the same list matches neither case and
// changes nothing; the order is changed with BtSobe and BtDesce.
void TFTabEtqConfigCliFor::SoltaEm(QListWidget* destino, QObject* origem) {
    if (destino == MostraImp && origem == MostraCampos) MoveParaImp(false);
    else if (destino == MostraCampos && origem == MostraImp) MoveParaCampos(false);
}

void TFTabEtqConfigCliFor::BtIncClick() { ExecutaOpcao("I"); }

void TFTabEtqConfigCliFor::BtAltClick() {
    // Without a layout for this table there is no code the user could give, so the mode is not
    // entered.
    if (!TemEtiquetas()) {
        Aviso("Não existe nenhum registro na tabela !");
        return;
    }
    ExecutaOpcao("A");
}

void TFTabEtqConfigCliFor::BtExcClick() {
    if (!TemEtiquetas()) {
        Aviso("Não existe nenhum registro na tabela !");
        return;
    }
    ExecutaOpcao("E");
}

void TFTabEtqConfigCliFor::BtConsClick() {
    if (!TemEtiquetas()) {
        Aviso("Não existe nenhum registro na tabela !");
        return;
    }
    ExecutaOpcao("C");
}

void TFTabEtqConfigCliFor::BtPesqClick() {
    const std::string codigo = PesquisaEtiqueta ? PesquisaEtiqueta(Tabela()) : std::string();
    if (codigo.empty()) return;
    CodEtiq->setText(ToQString(codigo));
    // A layout found by search is opened for alteration, so the mode must be set before
    // CarregaEtiqueta chooses its last step. Consultado is dropped because this is no
    // consultation.
    Opcao = "A";
    Consultado = false;
    CarregaEtiqueta();
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq}) b->setEnabled(false);
    BtOk->setEnabled(true);
    BtCancel->setEnabled(true);
    PreencheCampos();
}

void TFTabEtqConfigCliFor::BtCancelClick() { Cancela(); }
void TFTabEtqConfigCliFor::BtSairClick() { FechaPelaTela(*this); }

// Gathers the controls into a layout record, the counterpart of the copying in CarregaEtiqueta.
// The command is built from the printed list in its current order. During an inclusion codEtiq is
// empty here and BtOkClick fills it in.
etiquetas::TConfigEtiqueta TFTabEtqConfigCliFor::DaTela() const {
    etiquetas::TConfigEtiqueta c;
    c.codEtiq = plat::Trim(FromQString(CodEtiq->text()));
    c.nome = FromQString(NomeEtiq->text());
    c.comando = MontaComandoCliFor(CamposImpressos(), Tabela());
    c.margemLateral = MargemLateral->Value();
    c.margemSuperior = MargemSuperior->Value();
    c.largura = Largura->Value();
    c.altura = Altura->Value();
    c.linha = static_cast<int>(Linha->Value());
    c.coluna = static_cast<int>(Coluna->Value());
    c.mascara = FromQString(Mascara->text());
    c.fonte = static_cast<int>(Fonte->Value());
    c.tamanhoTexto = static_cast<int>(TamanhoTexto->Value());
    c.larguraCodBarra = LarguraCodBarra->Value();
    c.alturaCodBarra = AlturaCodBarra->Value();
    c.usaCodBarra = CkUsaCodBarra->isChecked();
    // -1 when no field is chosen; CarregaEtiqueta reads that back as no selection.
    c.campoUsaCodBarra = CbCampos->currentIndex();
    c.usaRotulo = false;
    c.rotulo.clear();
    c.modelo = Modelo->currentIndex() < 0 ? 0 : Modelo->currentIndex();
    c.tabela = Tabela();
    return c;
}

namespace {

// The columns a customer or supplier layout stores (the product-only flags stay empty).
void BindLayout(plat::db::Query& q, const etiquetas::TConfigEtiqueta& c) {
    // Binds the columns that the INSERT and the UPDATE have in common, so a column added here
    // needs its parameter in both statements. CODETIQ and TABELA are left to the callers: the
    // UPDATE uses the code as its key and does not touch TABELA.
    q.ParamByName("NOME").AsString(c.nome);
    q.ParamByName("COMANDO").AsString(c.comando);
    q.ParamByName("MARGEMLATERAL").AsFloat(c.margemLateral);
    q.ParamByName("MARGEMSUPERIOR").AsFloat(c.margemSuperior);
    q.ParamByName("LARGURA").AsFloat(c.largura);
    q.ParamByName("ALTURA").AsFloat(c.altura);
    q.ParamByName("LINHA").AsInteger(c.linha);
    q.ParamByName("COLUNA").AsInteger(c.coluna);
    q.ParamByName("MASCARA").AsString(c.mascara);
    q.ParamByName("FONTE").AsInteger(c.fonte);
    q.ParamByName("TAMANHOTEXTO").AsInteger(c.tamanhoTexto);
    q.ParamByName("LARGURACODBARRA").AsFloat(c.larguraCodBarra);
    q.ParamByName("ALTURACODBARRA").AsFloat(c.alturaCodBarra);
    q.ParamByName("USACODBARRA").AsString(c.usaCodBarra ? "S" : "N");
    q.ParamByName("CAMPOUSACODBARRA").AsInteger(c.campoUsaCodBarra);
    q.ParamByName("USAROTULO").AsString("N");
    q.ParamByName("ROTULO").AsString("");
    q.ParamByName("MODELO").AsInteger(c.modelo);
}

// Rewrites a stored layout by its code. The outcome of the UPDATE goes to ExigeRegistro together
// with the table and key, so callers keep this inside a try block and show the message.
void AlteraLayout(plat::db::Connection& con, const etiquetas::TConfigEtiqueta& c) {
    plat::db::Query q(con);
    q.SetSQL("UPDATE CONFIGETIQUETA SET NOME = :NOME, COMANDO = :COMANDO, MARGEMLATERAL = :MARGEMLATERAL, "
             "MARGEMSUPERIOR = :MARGEMSUPERIOR, LARGURA = :LARGURA, ALTURA = :ALTURA, LINHA = :LINHA, COLUNA = :COLUNA, "
             "MASCARA = :MASCARA, FONTE = :FONTE, TAMANHOTEXTO = :TAMANHOTEXTO, LARGURACODBARRA = :LARGURACODBARRA, "
             "ALTURACODBARRA = :ALTURACODBARRA, USACODBARRA = :USACODBARRA, CAMPOUSACODBARRA = :CAMPOUSACODBARRA, "
             "USAROTULO = :USAROTULO, ROTULO = :ROTULO, MODELO = :MODELO WHERE CODETIQ = :CODETIQ");
    BindLayout(q, c);
    q.ParamByName("CODETIQ").AsString(c.codEtiq);
    plat::db::ExigeRegistro(q.ExecSQL(), false, "CONFIGETIQUETA", "CODETIQ = " + c.codEtiq);
}

} // namespace

// Stores the layout and closes the screen. The printed list and the command are checked before any
// transaction starts, so a refusal leaves the dialog open with everything still in place.
void TFTabEtqConfigCliFor::BtOkClick() {
    if (MostraImp->count() == 0) {
        Aviso("Não existe nenhum campo selecionado para a Etiqueta !");
        return;
    }
    etiquetas::TConfigEtiqueta c = DaTela();
    // A command that does not open is not stored: the selections could not print from it.
    if (!etiquetas::TestaComando(con_, c.comando, CodEmpresaLogada)) {
        Aviso("Os campos selecionados não geram um comando correto.\rVerifique e tente novamente !");
        return;
    }
    // In the other modes there is nothing to store, so OK simply closes.
    if (Opcao != "I" && Opcao != "A") {
        FechaPelaTela(*this);
        return;
    }
    TBancoTela& db = DbMirvano();
    // Starts and ends a transaction only when none is open. Inside a caller's transaction the
    // commit or rollback is left to that caller.
    const bool propria = !db.InTransaction();
    try {
        if (propria) db.StartTransaction();
        if (Opcao == "I") {
            const std::string novo = etiquetas::ProximoCodigo(con_);
            if (NomeEtiq->text().trimmed().isEmpty()) {
                // The transaction was started before the name was checked, so it has to be ended
                // before going back to the screen.
                if (propria) db.Rollback();
                Aviso("Nome da etiqueta não pode ficar em branco !");
                NomeEtiq->setFocus();
                return;
            }
            c.codEtiq = novo;
            plat::db::Query q(con_);
            q.SetSQL("INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, COMANDO, MARGEMLATERAL, MARGEMSUPERIOR, LARGURA, ALTURA, "
                     "LINHA, COLUNA, MASCARA, FONTE, TAMANHOTEXTO, LARGURACODBARRA, ALTURACODBARRA, USACODBARRA, "
                     "CAMPOUSACODBARRA, USAROTULO, ROTULO, MODELO, TABELA) VALUES (:CODETIQ, :NOME, :COMANDO, "
                     ":MARGEMLATERAL, :MARGEMSUPERIOR, :LARGURA, :ALTURA, :LINHA, :COLUNA, :MASCARA, :FONTE, "
                     ":TAMANHOTEXTO, :LARGURACODBARRA, :ALTURACODBARRA, :USACODBARRA, :CAMPOUSACODBARRA, :USAROTULO, "
                     ":ROTULO, :MODELO, :TABELA)");
            BindLayout(q, c);
            q.ParamByName("CODETIQ").AsString(c.codEtiq);
            // The table letter is written at inclusion only; it is what makes the layout appear
            // among the customers' or the suppliers'.
            q.ParamByName("TABELA").AsString(c.tabela);
            q.ExecSQL();
        } else {
            AlteraLayout(con_, c);
        }
        if (propria) db.Commit();
    } catch (const std::exception& e) {
        if (propria) db.Rollback();
        Aviso(std::string("Atenção: Ocorreu um erro ao fazer a inclusão da etiqueta : \r") + e.what());
        // The dialog stays open with the user's edits, so OK can be tried again.
        return;
    }
    FechaPelaTela(*this);
}

// Deletes the layout in the code box after a confirmation that defaults to No. Declining changes
// nothing, on screen or in the tables.
void TFTabEtqConfigCliFor::Exclui() {
    if (!plat::ConfirmDefaultNo("Deseja excluir o registro ?")) return;
    const std::string codigo = StrZero(plat::Trim(FromQString(CodEtiq->text())), 3);
    CodEtiq->setText(ToQString(codigo));
    TBancoTela& db = DbMirvano();
    const bool propria = !db.InTransaction();
    try {
        if (propria) db.StartTransaction();
        plat::db::Query q(con_);
        // The per-field settings go first and the layout row after them, in one transaction, so a
        // failure in the second step does not leave a layout stripped of its settings.
        q.SetSQL("DELETE FROM CONFIGETIQUETACAMPOS\nWHERE CODETIQ = :PCODETIQ");
        q.ParamByName("PCODETIQ").AsString(codigo);
        q.ExecSQL();
        q.SetSQL(" DELETE FROM CONFIGETIQUETA \n WHERE CODETIQ = :PCODETIQ  ");
        q.ParamByName("PCODETIQ").AsString(codigo);
        plat::db::ExigeRegistro(q.ExecSQL(), true, "CONFIGETIQUETA", "CODETIQ = " + codigo);
        if (propria) db.Commit();
    } catch (const std::exception& e) {
        if (propria) db.Rollback();
        Aviso(std::string("Atenção: Ocorreu um erro ao tentar apagar o registro : \r") + e.what());
        return;
    }
    Consultado = false;
    // The deleted layout is cleared from the screen and the field list is offered whole again.
    CodEtiq->clear();
    ValoresPadrao();
    PreencheCampos();
}

void TFTabEtqConfigCliFor::BtConfigurarClick() {
    // Eight pixels below the label group: bottom() is 2 + 46 - 1 = 47, and 47 + 1 + 8 gives 56,
    // the position used in the constructor.
    GbConfig->move(GbEtiqueta->x(), GbEtiqueta->geometry().bottom() + 1 + 8);
    GbConfig->show();
    GbConfig->raise();
    // During an inclusion no stored layout has filled the combo, so it is rebuilt from the fields
    // chosen so far, starting at the first one, or at none if the list is empty. In an alteration
    // the choices read by CarregaEtiqueta are kept.
    if (Opcao == "I") {
        CbCampos->clear();
        for (int i = 0; i < MostraImp->count(); ++i) CbCampos->addItem(MostraImp->item(i)->text());
        CbCampos->setCurrentIndex(CbCampos->count() > 0 ? 0 : -1);
        Modelo->setCurrentIndex(0);
    }
    MargemLateral->setFocus();
}

void TFTabEtqConfigCliFor::BtOkConfigClick() {
    // Runs before DaTela so that a blank mask is stored as the default one.
    MascaraExit();
    GbConfig->hide();
    // An inclusion has no row yet: its OK stores the settings.
    if (MostraImp->count() == 0 || Opcao != "A") return;
    try {
        // An alteration writes its settings right here, without waiting for BtOk. DaTela takes the
        // whole screen, so the name and the printed fields are written along with them.
        AlteraLayout(con_, DaTela());
    } catch (const std::exception& e) {
        Aviso(std::string("Atenção: Ocorreu um erro ao fazer a inclusão da etiqueta : \r") + e.what());
    }
}

void TFTabEtqConfigCliFor::BtAjudaClick() {
    // Covers both groups: 46 + 300 + 12 is 358 pixels from the top, just past the settings group,
    // which ends at 56 + 300 = 356.
    GbAjuda->setGeometry(GbEtiqueta->x(), 0, GbEtiqueta->width(), GbEtiqueta->height() + GbConfig->height() + 12);
    GbAjuda->show();
    GbAjuda->raise();
}

void TFTabEtqConfigCliFor::BtVoltarClick() { GbAjuda->hide(); }

// Runs for the user's clicks and also when ValoresPadrao or CarregaEtiqueta changes the check.
void TFTabEtqConfigCliFor::CkUsaCodBarraClick() { GbCodigoBarra->setVisible(CkUsaCodBarra->isChecked()); }

void TFTabEtqConfigCliFor::MascaraExit() {
    if (Mascara->text().trimmed().isEmpty()) Mascara->setText(kMascaraPadrao);
}

void TFTabEtqConfigCliFor::Configurarcampo1Click() {
    QListWidgetItem* it = MostraImp->currentItem();
    const std::string codigo = plat::Trim(FromQString(CodEtiq->text()));
    // Field settings are kept under the layout's code, so without a code, as during an inclusion,
    // or without a current field there is nothing to open.
    if (!it || codigo.empty()) return;
    if (ConfiguraCampo) ConfiguraCampo(StrZero(codigo, 3), FromQString(it->text()));
}

// Handles the screen's shortcut keys; true means the key is used up and must not reach the
// control.
bool TFTabEtqConfigCliFor::FormKeyDown(QObject* obj, int tecla) {
    // Reports the key as handled even when the button is disabled, so a shortcut that is not
    // available now does nothing else either.
    auto aperta = [](QPushButton* b) {
        if (b->isEnabled()) b->click();
        return true;
    };
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the modes that ask for a code, Enter in its box looks the layout up. Elsewhere it
        // moves to the next control, except on a button, which receives the key itself.
        if (obj == CodEtiq && (Opcao == "A" || Opcao == "E" || Opcao == "C")) {
            CarregaEtiqueta();
            return true;
        }
        if (qobject_cast<QPushButton*>(obj)) return false;
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        Consultado = false;
        // Each Escape closes one layer: the help, then the settings, then the edit in progress,
        // and at last the screen. The key is consumed because QDialog would otherwise reject the
        // whole dialog at once.
        if (GbAjuda->isVisible()) GbAjuda->hide();
        else if (GbConfig->isVisible()) {
            MascaraExit();
            GbConfig->hide();
        } else if (BtCancel->isEnabled()) BtCancelClick();
        else FechaPelaTela(*this);
        return true;
    case Qt::Key_F2: return aperta(BtInc);
    case Qt::Key_F3: return aperta(BtAlt);
    case Qt::Key_F4: return aperta(BtExc);
    case Qt::Key_F5: return aperta(BtCons);
    case Qt::Key_F8: return aperta(BtPesq);
    case Qt::Key_Home:
        // In a text field Home keeps its usual job of moving the cursor to the start.
        if (qobject_cast<QLineEdit*>(obj)) return false;
        return aperta(BtConfigurar);
    default: return false;
    }
}

// Receives the events of the controls before they do. Returning true stops an event there;
// whatever is not handled goes on to QDialog.
bool TFTabEtqConfigCliFor::eventFilter(QObject* obj, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Holds the key that is down; the release sets it back to 0.
        UltimaTecla = k->key();
        // Tab looks the layout up as Enter does.
        if (obj == CodEtiq && plat::qt::TabAdiante(k) && (Opcao == "A" || Opcao == "E" || Opcao == "C")) {
            CarregaEtiqueta();
            return true;
        }
        if (FormKeyDown(obj, k->key())) return true;
        break;
    }
    case QEvent::KeyRelease: UltimaTecla = 0; break;
    case QEvent::FocusOut:
        // A blank mask is replaced as soon as the field is left. The event still goes on, since
        // the field needs it to finish losing the focus.
        if (obj == Mascara) MascaraExit();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The drag enter and move events both derive from QDropEvent, so one cast serves both.
        auto* d = static_cast<QDropEvent*>(event);
        QObject* origem = d->source();
        const bool entre = (obj == MostraImp->viewport() && origem == MostraCampos) ||
                           (obj == MostraCampos->viewport() && origem == MostraImp);
        if (obj == MostraImp->viewport() || obj == MostraCampos->viewport()) {
            // A drag is accepted only from one list to the other. Without this acceptance no drop
            // event would follow. Returning true for both viewports keeps the lists' own drag
            // handling out.
            if (entre) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(event);
        if (obj == MostraImp->viewport() || obj == MostraCampos->viewport()) {
            SoltaEm(obj == MostraImp->viewport() ? MostraImp : MostraCampos, d->source());
            // The move is ours: the list must not add copies of its own.
            d->setDropAction(Qt::IgnoreAction);
            // Ending the drag with no action also matters to the source list, which removes its
            // selected rows after a drag that ends as a move; SoltaEm has already moved them.
            d->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(obj, event);
}

// How the dialog is shown, returned by reference so it can be replaced. The default runs it
// modally; as it has WA_DeleteOnClose, exec destroys it on the way out and t must not be used
// afterwards.
std::function<void(TFTabEtqConfigCliFor&)>& MostraTabEtqConfigCliFor() {
    static std::function<void(TFTabEtqConfigCliFor&)> f = [](TFTabEtqConfigCliFor& t) { t.exec(); };
    return f;
}

// Opens the screen for a table (tag 1 for suppliers, otherwise customers), straight on a layout
// when codigo is not empty. An existing dialog is reused, and conexao then has no effect. Tag and
// the code are set before the show because FormShow picks the caption, the fields and the mode
// from them.
void ExecutaTabEtqConfigCliFor(int tag, const std::string& codigo, plat::db::Connection* conexao) {
    if (!FTabEtqConfigCliFor) new TFTabEtqConfigCliFor(nullptr, conexao);
    FTabEtqConfigCliFor->Tag = tag;
    FTabEtqConfigCliFor->CodEtiq->setText(ToQString(codigo));
    MostraTabEtqConfigCliFor()(*FTabEtqConfigCliFor);
}
