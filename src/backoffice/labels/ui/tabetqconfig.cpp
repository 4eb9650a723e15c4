/*
 * Creates, changes, deletes and shows label layouts: which fields are printed, in what order, and
 * the measures of the sheet. Opcao holds the mode ("I", "A", "E", "C", or empty at rest); the
 * command buttons set it and PExecutaOpcao locks or unlocks the controls for it. FLocalizaEtiqueta
 * reads a layout by its code and PMostraDados puts it on the screen. BtOkClick turns the list of
 * printed fields into a SQL command, tries it and stores the layout in a transaction. Keys reach
 * FormKeyDown through eventFilter. Opcao, RegistroEscolhido and UltimaTecla are static, shared
 * with callers such as the salesperson screen.
 */
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/labels/ui/etiquetas_comum.h"
#include "platform/qt/aolado.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/teclapresa.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/labels/ui/configcampoetiqueta.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using etiquetas_ui::Aviso;
using etiquetas_ui::Botao;

// The dialog built last, until it is destroyed; the destructor empties the pointer only if it
// still refers to that same dialog.
TFTabEtqConfig* FTabEtqConfig = nullptr;
// Being static, the mode outlives a dialog and the constructor does not reset it. A caller may set
// it before FLocalizaEtiqueta, as the salesperson screen does.
std::string TFTabEtqConfig::Opcao;
// True when change and delete may act on the layout already on the screen, without asking for a
// code first. Cancel and Escape set it back to false.
bool TFTabEtqConfig::RegistroEscolhido = false;
// 13 for either Enter, 27 for Escape, otherwise the Qt key code. This screen's filter sets it back
// to 0 when a key is released.
int TFTabEtqConfig::UltimaTecla = 0;

namespace {

TNumEdit* Numero(QWidget* pai, const char* nome, int decimais, int tamanho) {
    auto* e = new TNumEdit(pai);
    e->setObjectName(nome);
    e->SetDecimals(decimais);
    e->setMaxLength(tamanho);
    return e;
}

} // namespace

// Pairs of a term and its explanation, shown in this order. An empty term means the text stands
// alone, as the footnote does. The list is built once, so the reference returned stays valid.
const std::vector<std::pair<std::string, std::string>>& TFTabEtqConfig::TextosAjuda() {
    static const std::vector<std::pair<std::string, std::string>> t = {
        {"Margem Lateral ->", "É a distância em centímetros (CM) entre a margem esquerda e a etiqueta. Exemplo: 0,10."},
        {"Margem Superior ->", "É a distância em centímetros (CM) entre a margem superior e a etiqueta. Exemplo: 0,20."},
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
        {"", "(*) Não é centímetro"},
        {"Usa Rótulo ? ->",
         "É para identificar o campo impresso da forma que o usuário quiser. Exemplo: R$. E no campo de edição que "
         "aparece em frente, você irá informar o nome que o rótulo receberá. Obs: Os rótulos devem ser separados um do "
         "outro usando ponto-e-vírgula (;). Exemplo: Cód:;Descrição:;R$:"},
        {"Modelo ->", "É o tipo de código de barras que será utilizado na etiqueta."},
    };
    return t;
}

// Uses the caller's connection or else the program's own, held by reference only, so it has to
// outlive the dialog. The dialog starts at rest: the field lists are locked, and OK and Cancel are
// off.
TFTabEtqConfig::TFTabEtqConfig(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()) {
    setObjectName("FTabEtqConfig");
    setWindowTitle(ToQString("Configuração de Etiquetas"));
    auto* raiz = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    CodEtiq = new QLineEdit(this);
    CodEtiq->setObjectName("CodEtiq");
    CodEtiq->setMaxLength(3);
    NomeEtiq = new QLineEdit(this);
    NomeEtiq->setObjectName("NomeEtiq");
    NomeEtiq->setMaxLength(15);
    topo->addWidget(CodEtiq);
    topo->addWidget(NomeEtiq);
    raiz->addLayout(topo);

    GbTabelas = new QGroupBox(ToQString("Tabelas "), this);
    GbTabelas->setObjectName("Tabelas");
    auto* gt = new QGridLayout(GbTabelas);
    // The catalogue's captions; the location item follows PARATLM.
    loc_ = etiquetas::LeLocalizacao(con_);
    // Both location values are read once per dialog: loc_ serves the catalogue and FCampoNumerico,
    // this one serves MontaComando.
    locPorEmpresa_ = etiquetas::LocalizaProdutoPorEmpresa(con_);
    const auto cat = etiquetas::Catalogo(loc_);
    // A button's position in Tabelas equals its table's position in the catalogue; TabelasClick,
    // TabelaIndice and kIndiceVendedor depend on that.
    for (size_t i = 0; i < cat.size(); ++i) {
        auto* r = new QRadioButton(ToQString(cat[i].legenda), GbTabelas);
        r->setObjectName(QString("Tabelas%1").arg(i));
        // Three buttons to a row: the one at index 4 goes to row 1, column 1.
        gt->addWidget(r, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
        Tabelas.push_back(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { TabelasClick(static_cast<int>(i)); });
    }
    raiz->addWidget(GbTabelas);

    auto* listas = new QHBoxLayout;
    auto* esq = new QVBoxLayout;
    LbNota = new QLabel(this);
    LbNota->setObjectName("LbNota");
    MostraCampos = new QListWidget(this);
    MostraCampos->setObjectName("MostraCampos");
    esq->addWidget(LbNota);
    esq->addWidget(MostraCampos);
    auto* meio = new QVBoxLayout;
    BtDir = Botao(this, "BtDir", ">");
    BtEsq = Botao(this, "BtEsq", "<");
    SpinButton1Up = Botao(this, "SpinButton1Up", "^");
    SpinButton1Down = Botao(this, "SpinButton1Down", "v");
    BtExcluiTodos = Botao(this, "BtExcluiTodos", "<<", "Exclui Todos");
    BtConfigurar = Botao(this, "BtConfigurar", "Configurar", "<Home> Configurar");
    for (QPushButton* b : {BtDir, BtEsq, SpinButton1Up, SpinButton1Down, BtExcluiTodos, BtConfigurar}) meio->addWidget(b);
    auto* dir = new QVBoxLayout;
    auto* lbImp = new QLabel(ToQString("Campos que serão impressos na ordem"), this);
    lbImp->setObjectName("LbImp");
    MostraImp = new QListWidget(this);
    MostraImp->setObjectName("MostraImp");
    MostraImp->setToolTip(ToQString("Clique com o botão direito do mouse para configurar os campos."));
    // With this policy the list's own actions form its context menu, so the action added below
    // needs no menu code.
    MostraImp->setContextMenuPolicy(Qt::ActionsContextMenu);
    Configurarcampo1 = new QAction(ToQString("Configurar campo..."), MostraImp);
    Configurarcampo1->setObjectName("Configurarcampo1");
    Configurarcampo1->setEnabled(false);
    MostraImp->addAction(Configurarcampo1);
    connect(Configurarcampo1, &QAction::triggered, this, [this] { Configurarcampo1Click(); });
    dir->addWidget(lbImp);
    dir->addWidget(MostraImp);
    listas->addLayout(esq);
    listas->addLayout(meio);
    listas->addLayout(dir);
    raiz->addLayout(listas);
    lblDica = new QLabel(this);
    lblDica->setObjectName("lblDica");
    // The hint's lines are broken to the width the window has: shown, it never widens it.
    lblDica->setWordWrap(true);
    raiz->addWidget(lblDica);

    GbConfig = new QGroupBox(ToQString("Configuração da Etiqueta  "), this);
    GbConfig->setObjectName("GbConfig");
    auto* gc = new QGridLayout(GbConfig);
    MargemLateral = Numero(GbConfig, "MargemLateral", 2, 5);
    MargemSuperior = Numero(GbConfig, "MargemSuperior", 2, 5);
    Largura = Numero(GbConfig, "Largura", 3, 6);
    Altura = Numero(GbConfig, "Altura", 3, 6);
    Linha = Numero(GbConfig, "Linha", 0, 3);
    Coluna = Numero(GbConfig, "Coluna", 0, 3);
    Fonte = Numero(GbConfig, "Fonte", 0, 3);
    TamanhoTexto = Numero(GbConfig, "TamanhoTexto", 0, 3);
    Mascara = new QLineEdit(GbConfig);
    Mascara->setObjectName("Mascara");
    Mascara->setMaxLength(15);
    // `l` is the next free row. A label and its box share it, and adding the box advances it, so
    // the nine pairs below fill rows 0 to 8 and the next control starts at 9.
    int l = 0;
    for (auto [rotulo, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Margem Lateral", MargemLateral}, {"Margem Superior", MargemSuperior}, {"Largura", Largura},
             {"Altura", Altura}, {"Linhas", Linha}, {"Colunas", Coluna}, {"Fonte", Fonte}, {"Máscara", Mascara},
             {"Tamanho Máximo do Texto", TamanhoTexto}}) {
        gc->addWidget(new QLabel(ToQString(rotulo), GbConfig), l, 0);
        gc->addWidget(w, l++, 1);
    }
    CkUsaCodBarra = new QCheckBox(ToQString("Usa Código de Barras?"), GbConfig);
    CkUsaCodBarra->setObjectName("CkUsaCodBarra");
    gc->addWidget(CkUsaCodBarra, l++, 0, 1, 2);
    GbCodigoBarra = new QGroupBox(ToQString("Configuração do Código de Barras "), GbConfig);
    GbCodigoBarra->setObjectName("GbCodigoBarra");
    auto* gb = new QGridLayout(GbCodigoBarra);
    CbCampos = new QComboBox(GbCodigoBarra);
    CbCampos->setObjectName("CbCampos");
    LarguraCodBarra = Numero(GbCodigoBarra, "LarguraCodBarra", 3, 5);
    AlturaCodBarra = Numero(GbCodigoBarra, "AlturaCodBarra", 3, 5);
    Modelo = new QComboBox(GbCodigoBarra);
    Modelo->setObjectName("Modelo");
    // The position in this list is the value stored as the layout's model: 0 for the first item, 1
    // for the second. Changing the order would change the meaning of saved layouts.
    Modelo->addItem(ToQString("Código EAN"));
    Modelo->addItem(ToQString("Código Barra Modelo 128"));
    chbxNegrito = new QCheckBox(ToQString("Negrito"), GbCodigoBarra);
    chbxNegrito->setObjectName("chbxNegrito");
    chbxitalico = new QCheckBox(ToQString("Itálico"), GbCodigoBarra);
    chbxitalico->setObjectName("chbxitalico");
    gb->addWidget(CbCampos, 0, 0, 1, 2);
    gb->addWidget(LarguraCodBarra, 1, 0);
    gb->addWidget(AlturaCodBarra, 1, 1);
    gb->addWidget(Modelo, 2, 0, 1, 2);
    gb->addWidget(chbxNegrito, 3, 0);
    gb->addWidget(chbxitalico, 3, 1);
    gc->addWidget(GbCodigoBarra, l++, 0, 1, 2);
    CkUsaRotulo = new QCheckBox(ToQString("Usa Rótulo?"), GbConfig);
    CkUsaRotulo->setObjectName("CkUsaRotulo");
    Rotulo = new QLineEdit(GbConfig);
    Rotulo->setObjectName("Rotulo");
    Rotulo->setMaxLength(40);
    LbRotulo = new QLabel(ToQString("Separe os rótulos usando ponto-e-vírgula (;)"), GbConfig);
    LbRotulo->setObjectName("LbRotulo");
    cbxDecreto5903 = new QCheckBox(ToQString("Atender decreto 5.903"), GbConfig);
    cbxDecreto5903->setObjectName("cbxDecreto5903");
    gc->addWidget(CkUsaRotulo, l, 0);
    gc->addWidget(Rotulo, l++, 1);
    gc->addWidget(LbRotulo, l++, 0, 1, 2);
    gc->addWidget(cbxDecreto5903, l++, 0, 1, 2);
    BtOkConfig = Botao(GbConfig, "BtOkConfig", "&Ok");
    BtAjuda = Botao(GbConfig, "BtAjuda", "&Ajuda");
    gc->addWidget(BtOkConfig, l, 0);
    gc->addWidget(BtAjuda, l, 1);
    // The settings stay hidden until BtConfigurarClick; the barcode and caption parts inside them
    // follow their check boxes.
    GbConfig->hide();
    GbCodigoBarra->hide();
    Rotulo->hide();
    LbRotulo->hide();
    raiz->addWidget(GbConfig);

    GbAjuda = new QGroupBox(ToQString("Ajuda "), this);
    GbAjuda->setObjectName("GbAjuda");
    auto* ga = new QVBoxLayout(GbAjuda);
    // In the settings' place while it is read, its texts wrapped at the screen's width: the display
    // holds neither the two together nor the texts on one line each.
    for (const auto& [termo, texto] : TextosAjuda()) {
        auto* l = new QLabel(ToQString(termo.empty() ? texto : termo + " " + texto), GbAjuda);
        l->setWordWrap(true);
        ga->addWidget(l);
    }
    BtVoltar = Botao(GbAjuda, "BtVoltar", "Voltar");
    ga->addWidget(BtVoltar);
    GbAjuda->hide();
    raiz->addWidget(GbAjuda);

    auto* botoes = new QHBoxLayout;
    BtInc = Botao(this, "BtInc", "Incluir", "Incluir");
    BtAlt = Botao(this, "BtAlt", "Alterar", "Alterar");
    BtExc = Botao(this, "BtExc", "Excluir", "Excluir");
    BtCons = Botao(this, "BtCons", "Consultar", "Consultar Etiqueta");
    BtPesq = Botao(this, "BtPesq", "Pesquisar", "Pesquisar Etiqueta");
    BtOk = Botao(this, "BtOk", "OK", "OK");
    BtCancel = Botao(this, "BtCancel", "Cancelar", "Cancelar");
    BtSair = Botao(this, "BtSair", "&Sair", "Sair");
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtOk, BtCancel, BtSair}) botoes->addWidget(b);
    raiz->addLayout(botoes);

    // Settings made while the code box is empty would be stored under no layout.
    connect(CodEtiq, &QLineEdit::textChanged, this,
            [this](const QString& t) { Configurarcampo1->setEnabled(!t.isEmpty()); });
    connect(BtDir, &QPushButton::clicked, this, [this] { BtDirClick(); });
    connect(BtEsq, &QPushButton::clicked, this, [this] { BtEsqClick(); });
    connect(SpinButton1Up, &QPushButton::clicked, this, [this] { SpinButton1UpClick(); });
    connect(SpinButton1Down, &QPushButton::clicked, this, [this] { SpinButton1DownClick(); });
    connect(BtExcluiTodos, &QPushButton::clicked, this, [this] { BtExcluiTodosClick(); });
    connect(BtConfigurar, &QPushButton::clicked, this, [this] { BtConfigurarClick(); });
    connect(BtOkConfig, &QPushButton::clicked, this, [this] { BtOkConfigClick(); });
    connect(BtAjuda, &QPushButton::clicked, this, [this] { BtAjudaClick(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtCons, &QPushButton::clicked, this, [this] { BtConsClick(); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { BtSairClick(); });
    // `clicked` is not sent by setChecked, so code that sets these boxes calls the handlers itself
    // to bring the visible parts up to date.
    connect(CkUsaCodBarra, &QCheckBox::clicked, this, [this] { CkUsaCodBarraClick(); });
    connect(CkUsaRotulo, &QCheckBox::clicked, this, [this] { CkUsaRotuloClick(); });
    connect(cbxDecreto5903, &QCheckBox::clicked, this, [this] { CkUsaRotuloClick(); });
    connect(MostraCampos, &QListWidget::itemDoubleClicked, this, [this] { BtDirClick(); });
    connect(MostraImp, &QListWidget::itemDoubleClicked, this, [this] { BtEsqClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
    // The buttons between the lists act on the list the clerk is in, which has a key for each
    // (Insert, Delete, Ctrl+arrows) and the double click: Enter going on through the layout would
    // otherwise be caught by them and add or remove a field at each press.
    plat::qt::BotaoAoLadoPelaTela(BtDir, "Insert");
    plat::qt::BotaoAoLadoPelaTela(BtEsq, "Delete");
    plat::qt::BotaoAoLadoPelaTela(SpinButton1Up, "Ctrl+Up");
    plat::qt::BotaoAoLadoPelaTela(SpinButton1Down, "Ctrl+Down");
    plat::qt::BotaoAoLado(BtExcluiTodos, QKeySequence(Qt::ALT | Qt::Key_T));
    // Enter goes through the layout as the screen reads: code, name, table, the field names, the
    // printed fields, "Configurar" and its settings top to bottom, then the buttons.
    {
        std::vector<QWidget*> ordem = {CodEtiq, NomeEtiq};
        for (QRadioButton* r : Tabelas) ordem.push_back(r);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 MostraCampos, MostraImp, BtConfigurar, MargemLateral, MargemSuperior, Largura, Altura, Linha, Coluna,
                 Fonte, Mascara, TamanhoTexto, CkUsaCodBarra, CbCampos, LarguraCodBarra, AlturaCodBarra, Modelo,
                 chbxNegrito, chbxitalico, CkUsaRotulo, Rotulo, cbxDecreto5903, BtOkConfig, BtAjuda, BtVoltar, BtInc,
                 BtAlt, BtExc, BtCons, BtPesq, BtOk, BtCancel, BtSair})
            ordem.push_back(w);
        // Each call places the second widget right after the first, so the chain has to be built
        // from front to back.
        for (size_t i = 1; i < ordem.size(); ++i) setTabOrder(ordem[i - 1], ordem[i]);
    }

    // Held as a function so that the modal dialog can be replaced. An empty result means nothing
    // was chosen, and BtPesqClick then leaves the screen alone.
    PesquisaEtiqueta = [this](const std::string& tabela) {
        TFPesquisaEtiquetaProduto d(this, &con_);
        d.TabelaEtiqueta = tabela;
        return d.exec() == QDialog::Accepted ? d.CodEtiq() : std::string();
    };
    // The code and the field entry are set before exec because the dialog reads its stored row
    // when shown. The encoding group is offered for numeric fields only.
    ConfiguraCampo = [this](const std::string& codigo, const std::string& campo, bool numerico) {
        TFConfigCampoEtiqueta d(this, &con_);
        d.CodEtiqueta = codigo;
        d.edCampo->setText(ToQString(campo));
        d.setWindowTitle(d.windowTitle() + ToQString(campo));
        d.chbxQuebraLinha->show();
        d.gbCodificacao->setVisible(numerico);
        d.exec();
    };
    ContaEtiquetas();
    Tabelas[0]->setChecked(true);
    // setChecked sends no `clicked`, so the list of fields is filled by a direct call.
    TabelasClick(0);
    PCamposNaoEnabled();
    BtOk->setEnabled(false);
    BtCancel->setEnabled(false);
    VigiaEdicao(*this);
    FTabEtqConfig = this;
}

TFTabEtqConfig::~TFTabEtqConfig() {
    if (FTabEtqConfig == this) FTabEtqConfig = nullptr;
}

// Names the edit in progress, or "" when there is none. A change counts only once the code box is
// locked, that is, when a layout has been read; while the code is still being asked for, nothing
// has been edited.
std::string TFTabEtqConfig::EdicaoAberta() const {
    if (Opcao == "I") return "Inclusão";
    if (Opcao == "A" && !CodEtiq->isEnabled()) return "Alteração";
    return "";
}

// Only asks whether there is any layout, of whatever kind. The result makes change, delete and
// consult refuse to start on an empty table.
void TFTabEtqConfig::ContaEtiquetas() {
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODETIQ, NOME\nFROM CONFIGETIQUETA");
    q.Open();
    consultaVazia_ = q.Eof();
}

// The flag limits FormShow to the first showing, so that showing the dialog again does not
// register its use twice or switch the table the user had chosen.
void TFTabEtqConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// An empty kind becomes "P" here, at the first showing. A caller that wants another kind, or that
// searches before showing, sets TabelaEtiqueta beforehand.
void TFTabEtqConfig::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    if (TabelaEtiqueta.empty()) TabelaEtiqueta = "P";
    if (TabelaEtiqueta == "V") {
        Tabelas[etiquetas::kIndiceVendedor]->setChecked(true);
        TabelasClick(etiquetas::kIndiceVendedor);
    }
}

// Returns 0, the first table, when no button is checked.
int TFTabEtqConfig::TabelaIndice() const {
    for (size_t i = 0; i < Tabelas.size(); ++i)
        if (Tabelas[i]->isChecked()) return static_cast<int>(i);
    return 0;
}

// Fills the list of available fields and sets TabelaAtual, the prefix BtDirClick puts before a
// field's name. `indice` is a position in the catalogue and is not checked.
void TFTabEtqConfig::TabelasClick(int indice) {
    MostraCampos->clear();
    const auto cat = etiquetas::Catalogo(loc_);
    const auto& t = cat[static_cast<size_t>(indice)];
    TabelaAtual = t.tabela;
    for (const auto& c : etiquetas::CamposDaTabela(con_, t)) MostraCampos->addItem(ToQString(c.nome));
    LbNota->setText(ToQString("Campos da tabela " + t.legenda));
}

// A dialog of kind "V" may use only the salesperson table; another kind may use the others but not
// that one.
void TFTabEtqConfig::AplicaRestricoes() {
    const bool vend = TabelaEtiqueta == "V";
    for (size_t i = 0; i < Tabelas.size(); ++i) {
        const bool ehVend = static_cast<int>(i) == etiquetas::kIndiceVendedor;
        Tabelas[i]->setEnabled(vend ? ehVend : !ehVend);
    }
    // The only table allowed must also be the one checked, or the list would go on offering
    // another table's fields.
    if (vend && !Tabelas[etiquetas::kIndiceVendedor]->isChecked()) {
        Tabelas[etiquetas::kIndiceVendedor]->setChecked(true);
        TabelasClick(etiquetas::kIndiceVendedor);
    }
}

// Unlocks the code box too, so a caller with a layout already read locks it again afterwards. The
// restrictions come last, to limit the tables inside the group just enabled.
void TFTabEtqConfig::PCamposEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodEtiq, NomeEtiq, GbTabelas, MostraCampos, MostraImp, BtDir, BtEsq,
                                                      SpinButton1Up, SpinButton1Down, BtExcluiTodos, BtConfigurar})
        w->setEnabled(true);
    AplicaRestricoes();
}

// Covers the same controls as PCamposEnabled; one added to a single list would stay locked or
// unlocked when the mode changes.
void TFTabEtqConfig::PCamposNaoEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodEtiq, NomeEtiq, GbTabelas, MostraCampos, MostraImp, BtDir, BtEsq,
                                                      SpinButton1Up, SpinButton1Down, BtExcluiTodos, BtConfigurar})
        w->setEnabled(false);
}

// Emptying the code also disables Configurarcampo1, through the code box's textChanged connection.
void TFTabEtqConfig::PLimpaCampos() {
    CodEtiq->clear();
    NomeEtiq->clear();
    MostraImp->clear();
    for (TNumEdit* e : {MargemLateral, MargemSuperior, Largura, Altura, Linha, Coluna, Fonte, TamanhoTexto,
                        LarguraCodBarra, AlturaCodBarra})
        e->clear();
    CbCampos->clear();
    Mascara->setText("###,##0.00");
    for (QCheckBox* c : {CkUsaCodBarra, chbxNegrito, chbxitalico, cbxDecreto5903}) c->setChecked(false);
    // The check boxes were set by code, which sends no `clicked`, so the barcode group is hidden
    // by calling the handler.
    CkUsaCodBarraClick();
}

void TFTabEtqConfig::PValoresPadrao() {
    // The defaults of a new layout are those of a freshly constructed TConfigEtiqueta, so they are
    // changed in that type and not here.
    const etiquetas::TConfigEtiqueta d;
    MargemLateral->SetValue(d.margemLateral);
    MargemSuperior->SetValue(d.margemSuperior);
    Largura->SetValue(d.largura);
    Altura->SetValue(d.altura);
    Linha->SetValue(d.linha);
    Coluna->SetValue(d.coluna);
    Mascara->setText(ToQString(d.mascara));
    Fonte->SetValue(d.fonte);
    TamanhoTexto->SetValue(d.tamanhoTexto);
    LarguraCodBarra->SetValue(d.larguraCodBarra);
    AlturaCodBarra->SetValue(d.alturaCodBarra);
    CkUsaCodBarra->setChecked(false);
    CkUsaCodBarraClick();
    CbCampos->clear();
    Modelo->setCurrentIndex(0);
    CkUsaRotulo->setChecked(false);
    Rotulo->clear();
    CkUsaRotuloClick();
    LbRotulo->setText(QString());
}

// Puts a stored layout on the screen except for its code, which the caller already has in CodEtiq.
void TFTabEtqConfig::PMostraDados(const etiquetas::TConfigEtiqueta& c) {
    NomeEtiq->setText(ToQString(c.nome));
    MostraImp->clear();
    // LeComando turns the stored SQL back into the entries of the list, the reverse of what
    // MontaComando does when saving.
    for (const std::string& e : etiquetas::LeComando(c.comando)) MostraImp->addItem(ToQString(e));
    MargemLateral->SetValue(c.margemLateral);
    MargemSuperior->SetValue(c.margemSuperior);
    Largura->SetValue(c.largura);
    Altura->SetValue(c.altura);
    LarguraCodBarra->SetValue(c.larguraCodBarra);
    AlturaCodBarra->SetValue(c.alturaCodBarra);
    Linha->SetValue(c.linha);
    Coluna->SetValue(c.coluna);
    Fonte->SetValue(c.fonte);
    TamanhoTexto->SetValue(c.tamanhoTexto);
    Mascara->setText(ToQString(c.mascara));
    Rotulo->setText(ToQString(c.rotulo));
    CkUsaCodBarra->setChecked(c.usaCodBarra);
    chbxNegrito->setChecked(c.negritoCodBarra);
    chbxitalico->setChecked(c.italicoCodBarra);
    CkUsaRotulo->setChecked(c.usaRotulo);
    cbxDecreto5903->setChecked(c.atenderDecreto5903);
    // The handlers run after the boxes are set, since they show or hide the dependent parts by the
    // boxes' state.
    CkUsaCodBarraClick();
    CkUsaRotuloClick();
    // Comes after MostraImp is filled, because the barcode choices are the printed fields in their
    // print order and the stored index counts along them.
    CbCampos->clear();
    for (const std::string& e : CamposImpressos()) CbCampos->addItem(ToQString(e));
    // A stored model other than 1 is shown as the first item.
    Modelo->setCurrentIndex(c.modelo == 1 ? 1 : 0);
    // An index past the end leaves no selection: a stored 4 with three printed fields gives -1.
    CbCampos->setCurrentIndex(c.campoUsaCodBarra < CbCampos->count() ? c.campoUsaCodBarra : -1);
}

// The list's order is the print order, and each entry reads as table, dot, field.
std::vector<std::string> TFTabEtqConfig::CamposImpressos() const {
    std::vector<std::string> out;
    for (int i = 0; i < MostraImp->count(); ++i) out.push_back(FromQString(MostraImp->item(i)->text()));
    return out;
}

// Collects the screen into one record for storing. The kind comes from TabelaEtiqueta, not from
// the table button that is checked.
etiquetas::TConfigEtiqueta TFTabEtqConfig::DaTela() const {
    etiquetas::TConfigEtiqueta c;
    c.codEtiq = FromQString(CodEtiq->text());
    c.nome = plat::UpperCase(FromQString(NomeEtiq->text()));
    // This is the text MontaComando built last, not the list as it now stands, so MontaComando
    // must run before a save that includes the command.
    c.comando = ComandoEtiqueta;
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
    // The position in the list of printed fields, or -1 when none is chosen.
    c.campoUsaCodBarra = CbCampos->currentIndex();
    c.negritoCodBarra = chbxNegrito->isChecked();
    c.italicoCodBarra = chbxitalico->isChecked();
    c.usaRotulo = CkUsaRotulo->isChecked();
    c.rotulo = FromQString(Rotulo->text());
    c.modelo = Modelo->currentIndex() < 0 ? 0 : Modelo->currentIndex();
    c.tabela = TabelaEtiqueta;
    c.atenderDecreto5903 = cbxDecreto5903->isChecked();
    return c;
}

bool TFTabEtqConfig::FCampoNumerico(const std::string& entrada) { return etiquetas::FCampoNumerico(con_, entrada, loc_); }

// Builds the command from the printed fields in their order and tries it on the database for the
// company logged in. ComandoEtiqueta is replaced even when the test fails, so a caller must stop
// on false.
bool TFTabEtqConfig::MontaComando() {
    ComandoEtiqueta = etiquetas::MontaComando(CamposImpressos(), TabelaIndice() == etiquetas::kIndiceVendedor,
                                              locPorEmpresa_);
    if (!etiquetas::TestaComando(con_, ComandoEtiqueta, CodEmpresaLogada)) {
        Aviso(etiquetas::kComandoIncorreto);
        return false;
    }
    return true;
}

// Prepares the controls for the mode in Opcao, which must be set first. Change and delete have two
// paths: with a layout already chosen they act on it at once, otherwise they unlock the code box
// and wait for a code.
void TFTabEtqConfig::PExecutaOpcao() {
    EdicaoRecomeca();
    // While a mode is active the other commands and Sair are off; Cancel is the button that leads
    // back.
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtSair}) b->setEnabled(false);
    BtCancel->setEnabled(true);
    if (Opcao == "I") {
        PLimpaCampos();
        PCamposEnabled();
        BtOk->setEnabled(true);
        // The code is not typed in an inclusion: BtOkClick takes it from ProximoCodigo when
        // saving.
        CodEtiq->setEnabled(false);
        NomeEtiq->setFocus();
    } else if (Opcao == "A") {
        if (RegistroEscolhido) {
            PCamposEnabled();
            BtOk->setEnabled(true);
            CodEtiq->setEnabled(false);
            NomeEtiq->setEnabled(true);
            NomeEtiq->setFocus();
        } else {
            // Clears what may be left of another layout before a code is asked for;
            // FLocalizaEtiqueta unlocks the fields once the layout is read.
            PLimpaCampos();
            BtOk->setEnabled(true);
            CodEtiq->setEnabled(true);
            CodEtiq->setFocus();
        }
    } else if (Opcao == "E") {
        if (RegistroEscolhido) {
            // Goes straight to the confirmation, since the layout to delete is the one on the
            // screen.
            PExclui();
        } else {
            PCamposNaoEnabled();
            BtOk->setEnabled(true);
            NomeEtiq->setEnabled(true);
            CodEtiq->setEnabled(true);
            CodEtiq->setFocus();
        }
    } else if (Opcao == "C") {
        PLimpaCampos();
        // Consulting stores nothing, so OK is off; Enter or Tab in the code box starts the search.
        BtOk->setEnabled(false);
        CodEtiq->setEnabled(true);
        CodEtiq->setFocus();
    }
}

// Returns the buttons to rest according to the user's access level. It does not clear the fields;
// BtCancelClick does that afterwards.
void TFTabEtqConfig::HabilitaOpcao() {
    Opcao.clear();
    EdicaoRecomeca();
    BtOk->setEnabled(false);
    BtCancel->setEnabled(false);
    BtSair->setEnabled(true);
    const std::string nivel = NivelAcessoForm("FTabEtqConfig");
    // At level "0" the command buttons stay as they were, which after PExecutaOpcao means
    // disabled, and only Sair is available.
    if (nivel == "0") return;
    // Level "1" gets consult and search only. Level "2" adds include and change, and delete needs
    // "3" or "4".
    BtInc->setEnabled(nivel != "1");
    BtAlt->setEnabled(nivel != "1");
    BtExc->setEnabled(nivel == "3" || nivel == "4");
    BtCons->setEnabled(true);
    BtPesq->setEnabled(true);
    (nivel == "1" ? BtPesq : BtInc)->setFocus();
}

// Reads the layout whose code is in the box and then acts by the mode: "A" unlocks the fields, "C"
// locks them, "E" goes on to delete. Opcao must therefore be set before the call. True means the
// layout was found, even if the user then declines to delete it.
bool TFTabEtqConfig::FLocalizaEtiqueta() {
    if (CodEtiq->text().isEmpty()) {
        Aviso("Código da etiqueta não pode ficar em branco!");
        CodEtiq->setFocus();
        return false;
    }
    // The code is brought to its three-character form before the search, so a shorter one can be
    // typed.
    CodEtiq->setText(ToQString(StrZero(FromQString(CodEtiq->text()), 3)));
    const std::string codigo = FromQString(CodEtiq->text());
    etiquetas::TConfigEtiqueta c;
    // The search receives the dialog's kind along with the code.
    const bool achou = etiquetas::LeConfigEtiqueta(con_, codigo, c, TabelaEtiqueta);
    consultaVazia_ = !achou;
    if (!achou) {
        Aviso("Configuração de etiqueta não cadastrada!");
        CodEtiq->clear();
        CodEtiq->setFocus();
        return false;
    }
    PMostraDados(c);
    if (Opcao == "A") {
        PCamposEnabled();
        CodEtiq->setEnabled(false);
        // The layout read is no change of the clerk's.
        EdicaoRecomeca();
    } else if (Opcao == "C") {
        PCamposNaoEnabled();
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
        // Lets a change or delete that follows use the consulted layout without asking for its
        // code again.
        RegistroEscolhido = true;
    } else if (Opcao == "E") {
        PExclui();
    }
    return true;
}

// Searches only when the box was left by Enter, or by Tab, which the filter also turns into 13.
// The key is cleared before the search, whose messages and focus changes could otherwise bring it
// here a second time.
void TFTabEtqConfig::CodEtiqExit() {
    if (UltimaTecla == 13) {
        UltimaTecla = 0;
        FLocalizaEtiqueta();
    }
}

void TFTabEtqConfig::BtDirClick() {
    QListWidgetItem* it = MostraCampos->currentItem();
    // A list can have a current item that is not selected, so both conditions are tested.
    if (!it || !it->isSelected()) {
        Aviso("Você tem de selecionar um item para poder incluir da etiqueta!");
        return;
    }
    // The table is part of the entry, as in PRODUTO.ETQINFTXDIA, so fields of the same name in two
    // tables are different entries. The comparison that refuses repeats is exact.
    const std::string entrada = TabelaAtual + "." + FromQString(it->text());
    for (const std::string& e : CamposImpressos())
        if (e == entrada) {
            Aviso("O campo selecionado já foi inserido na impressão!");
            return;
        }
    MostraImp->addItem(ToQString(entrada));
    EdicaoMuda();
}

void TFTabEtqConfig::BtEsqClick() {
    QListWidgetItem* it = MostraImp->currentItem();
    if (!it || !it->isSelected()) {
        Aviso("Você tem de selecionar um item para poder excluir na etiqueta!");
        return;
    }
    // takeItem removes the item from the list and passes its ownership to the caller, hence the
    // delete.
    delete MostraImp->takeItem(MostraImp->row(it));
    EdicaoMuda();
}

// Moves the current entry one place, up for -1 and down for 1. With fewer than two entries there
// is nothing to reorder and no message is given.
void TFTabEtqConfig::Move(int delta) {
    if (MostraImp->count() < 2) return;
    QListWidgetItem* it = MostraImp->currentItem();
    const int linha = it ? MostraImp->row(it) : -1;
    // Tested before the selection, so that pressing on at either end does nothing instead of
    // showing the message.
    if (it && ((delta < 0 && linha == 0) || (delta > 0 && linha == MostraImp->count() - 1))) return;
    if (!it || !it->isSelected()) {
        Aviso("Você tem de selecionar um item para poder modificar a ordem dos campos na etiqueta!");
        return;
    }
    QListWidgetItem* tirado = MostraImp->takeItem(linha);
    // The target counts places after the removal: in A, B, C, moving B down takes it from 1,
    // leaving A, C, and inserts it at 2, giving A, C, B.
    MostraImp->insertItem(linha + delta, tirado);
    // Taking the item out ends its selection; it is restored so that the next press moves the same
    // entry.
    MostraImp->setCurrentItem(tirado);
    tirado->setSelected(true);
    EdicaoMuda();
}

void TFTabEtqConfig::SpinButton1UpClick() { Move(-1); }
void TFTabEtqConfig::SpinButton1DownClick() { Move(1); }

void TFTabEtqConfig::BtExcluiTodosClick() {
    if (MostraImp->count() == 0) {
        Aviso("Não existe nenhum campo selecionado para a etiqueta!");
        return;
    }
    MostraImp->clear();
    EdicaoMuda();
}

void TFTabEtqConfig::BtIncClick() {
    Opcao = "I";
    // Clears the fields, so it has to run before the default values are filled in.
    PExecutaOpcao();
    PValoresPadrao();
    AplicaRestricoes();
}

void TFTabEtqConfig::BtAltClick() {
    if (consultaVazia_) {
        Aviso("Não existe nenhum registro na tabela!");
        return;
    }
    AplicaRestricoes();
    Opcao = "A";
    PExecutaOpcao();
}

void TFTabEtqConfig::BtExcClick() {
    if (consultaVazia_) {
        Aviso("Não existe nenhum registro na tabela!");
        return;
    }
    Opcao = "E";
    PExecutaOpcao();
}

void TFTabEtqConfig::BtConsClick() {
    if (consultaVazia_) {
        Aviso("Não existe nenhum registro na tabela!");
        return;
    }
    Opcao = "C";
    PExecutaOpcao();
    RegistroEscolhido = true;
}

// Reads the chosen layout directly in change mode. Cancelling the search returns before Opcao or
// any field is altered.
void TFTabEtqConfig::BtPesqClick() {
    std::string codigo;
    if (PesquisaEtiqueta) codigo = PesquisaEtiqueta(TabelaEtiqueta);
    if (codigo.empty()) return;
    CodEtiq->setText(ToQString(codigo));
    Opcao = "A";
    FLocalizaEtiqueta();
    // PExecutaOpcao is not used here because, with no layout marked as chosen, it would clear the
    // code just found; the buttons are set here instead.
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq}) b->setEnabled(false);
    BtOk->setEnabled(true);
    BtCancel->setEnabled(true);
}

// Forgets the chosen layout as well, so that the next change or delete starts by asking for a
// code.
void TFTabEtqConfig::BtCancelClick() {
    RegistroEscolhido = false;
    HabilitaOpcao();
    PLimpaCampos();
    PCamposNaoEnabled();
}

void TFTabEtqConfig::BtSairClick() { FechaPelaTela(*this); }

// Checks the list, the decree's fields and the command before opening a transaction, then stores
// by the mode: "I" adds a row, "A" updates it. The dialog closes only when nothing was refused and
// nothing failed.
void TFTabEtqConfig::BtOkClick() {
    if (MostraImp->count() == 0) {
        Aviso("Não existe nenhum campo selecionado para a etiqueta!");
        return;
    }
    // With the decree box checked, four product fields must be among the printed ones. The
    // comparison ignores case, and the first one missing stops the save.
    if (cbxDecreto5903->isChecked()) {
        const auto campos = CamposImpressos();
        for (const char* exigido :
             {"PRODUTO.ETQINFPRECOBASE", "PRODUTO.ETQINFPRECOAPRAZO", "PRODUTO.ETQINFTXDIA", "PRODUTO.ETQINFTXMES"}) {
            bool tem = false;
            for (const std::string& e : campos) tem = tem || plat::SameText(e, exigido);
            if (!tem) {
                Aviso("Para atender ao Decreto 5.903 é necessário selecionar os campos:\rETQINFPRECOBASE, "
                      "ETQINFPRECOAPRAZO, ETQINFTXDIA E ETQINFTXMES.");
                MostraCampos->setFocus();
                return;
            }
        }
    }
    // Also fills ComandoEtiqueta, which DaTela reads below. A command the database refuses ends
    // here, before anything is written.
    if (!MontaComando()) return;
    TBancoTela& db = DbMirvano();
    // Only a transaction started here is committed or undone here. One already open belongs to the
    // caller, who decides its end.
    const bool propria = !db.InTransaction();
    try {
        if (propria) db.StartTransaction();
        if (Opcao == "I") {
            NovoCodigo = etiquetas::ProximoCodigo(con_);
            if (NomeEtiq->text().trimmed().isEmpty()) {
                Aviso("Nome da etiqueta não pode ficar em branco!");
                NomeEtiq->setFocus();
                // Ends the transaction opened above, so that the user can correct the name without
                // one left pending.
                if (propria) db.Rollback();
                return;
            }
            // The screen is copied before PExecutaOpcao, which in this mode clears the fields.
            auto c = DaTela();
            // The code box is locked and empty in an inclusion, so the new code replaces what
            // DaTela read from it.
            c.codEtiq = NovoCodigo;
            etiquetas::IncluiConfigEtiqueta(con_, c);
            PExecutaOpcao();
        } else if (Opcao == "A") {
            GravaComando = true;
            etiquetas::AlteraConfigEtiqueta(con_, DaTela(), GravaComando);
            PExecutaOpcao();
        }
        if (propria) db.Commit();
    } catch (const std::exception& e) {
        // The dialog stays open after an error, so the user can try again or cancel.
        if (propria) db.Rollback();
        Aviso(std::string("Atenção: Ocorreu um erro ao fazer a inclusão da etiqueta : \r") + e.what());
        return;
    }
    FechaPelaTela(*this);
}

// Asks first, with No as the default answer; declining changes nothing. The row is identified by
// its code and the dialog's kind.
void TFTabEtqConfig::PExclui() {
    if (!plat::ConfirmDefaultNo("Deseja excluir o registro?")) return;
    TBancoTela& db = DbMirvano();
    const bool propria = !db.InTransaction();
    try {
        if (propria) db.StartTransaction();
        etiquetas::ExcluiConfigEtiqueta(con_, FromQString(CodEtiq->text()), TabelaEtiqueta);
        if (propria) db.Commit();
        // Comes after the commit, so a failed delete leaves the layout on the screen.
        PLimpaCampos();
    } catch (const std::exception& e) {
        if (propria) db.Rollback();
        Aviso(std::string("Atenção: Ocorreu um erro ao tentar apagar o registro : \r") + e.what());
    }
}

void TFTabEtqConfig::BtConfigurarClick() {
    // The group is lifted from its place in the layout and laid over the window, with the table
    // buttons hidden while it is open.
    GbConfig->move(6, 79);
    GbConfig->show();
    GbConfig->raise();
    GbTabelas->hide();
    MargemLateral->setFocus();
    // In an inclusion the barcode choices are rebuilt from the fields listed so far and start at
    // the first. In a change they stay as PMostraDados loaded them, which keeps the stored choice.
    if (Opcao == "I") {
        CbCampos->clear();
        for (const std::string& e : CamposImpressos()) CbCampos->addItem(ToQString(e));
        CbCampos->setCurrentIndex(CbCampos->count() > 0 ? 0 : -1);
        Modelo->setCurrentIndex(0);
    }
}

void TFTabEtqConfig::BtOkConfigClick() {
    GbConfig->hide();
    GbTabelas->show();
    // The command is not rebuilt on this path, so ComandoEtiqueta may be empty or older than the
    // list; the write below therefore passes false, where BtOkClick passes true.
    GravaComando = false;
    // Written at once, on its own: in a change the settings are stored before the layout's OK (an
    // inclusion has no row yet; its OK stores them).
    if (Opcao == "A" && MostraImp->count() > 0) etiquetas::AlteraConfigEtiqueta(con_, DaTela(), false);
}

void TFTabEtqConfig::CkUsaCodBarraClick() { GbCodigoBarra->setVisible(CkUsaCodBarra->isChecked()); }

void TFTabEtqConfig::CkUsaRotuloClick() {
    Rotulo->setVisible(CkUsaRotulo->isChecked());
    LbRotulo->setVisible(CkUsaRotulo->isChecked());
}

// Called when the mask loses focus, so an erased mask returns to the default instead of staying
// empty.
void TFTabEtqConfig::MascaraExit() {
    if (Mascara->text().isEmpty()) Mascara->setText("###,##0.00");
}

void TFTabEtqConfig::BtAjudaClick() {
    GbConfig->hide();
    GbAjuda->show();
    BtVoltar->setFocus();
}

void TFTabEtqConfig::BtVoltarClick() {
    GbAjuda->hide();
    GbConfig->show();
    MargemLateral->setFocus();
}

// Works on the current entry of the printed fields. Whether that field is numeric decides if the
// dialog offers the encoding group.
void TFTabEtqConfig::Configurarcampo1Click() {
    QListWidgetItem* it = MostraImp->currentItem();
    if (!it || !Configurarcampo1->isEnabled()) return;
    const std::string campo = FromQString(it->text());
    if (ConfiguraCampo) ConfiguraCampo(FromQString(CodEtiq->text()), campo, FCampoNumerico(campo));
}

// Returns true when the key was used, and the filter then keeps it from the control. The two lists
// are handled first, because the arrows mean something different there than in the other controls.
bool TFTabEtqConfig::FormKeyDown(QObject* obj, int tecla, Qt::KeyboardModifiers mod) {
    // Answers true even for a disabled button, so its shortcut does nothing instead of passing on
    // to the control.
    auto aperta = [](QPushButton* b) {
        if (b->isEnabled()) b->click();
        return true;
    };
    // Compares the whole set of modifiers: Ctrl together with Shift does not count.
    const bool ctrl = mod == Qt::ControlModifier;
    if (obj == MostraCampos) {
        if (tecla == Qt::Key_Insert) return BtDirClick(), true;
        if (ctrl && tecla == Qt::Key_Right) return MostraImp->setFocus(), true;
    }
    if (obj == MostraImp) {
        if (tecla == Qt::Key_Delete) return BtEsqClick(), true;
        if (ctrl && tecla == Qt::Key_Up) return SpinButton1UpClick(), true;
        if (ctrl && tecla == Qt::Key_Down) return SpinButton1DownClick(), true;
        if (ctrl && tecla == Qt::Key_Left) return MostraCampos->setFocus(), true;
    }
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        UltimaTecla = 13;
        // Enter on a button presses it, as Space does ("Incluir" at rest, "Configurar", "OK").
        if (auto* b = qobject_cast<QPushButton*>(obj)) return aperta(b);
        if (obj == CodEtiq) {
            // Enter in the code box searches and does not move on; FLocalizaEtiqueta and the
            // methods it calls decide where the focus goes.
            CodEtiqExit();
            return true;
        }
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        // Escape goes back one step per press: from the help to the settings, from the settings to
        // the layout, from an active mode to rest, and only then out of the dialog.
        RegistroEscolhido = false;
        if (GbAjuda->isVisible()) BtVoltarClick();
        else if (GbConfig->isVisible()) GbConfig->hide();
        else if (BtCancel->isEnabled()) BtCancelClick();
        else FechaPelaTela(*this);
        return true;
    case Qt::Key_Up:
        // Inside a list Up belongs to the list and changes its row; elsewhere it goes back to the
        // previous control.
        if (obj == MostraCampos || obj == MostraImp) return false;
        focusPreviousChild();
        return true;
    // The function keys work from whichever control has the focus, but only while their button is
    // enabled.
    case Qt::Key_F2: return aperta(BtInc);
    case Qt::Key_F3: return aperta(BtAlt);
    case Qt::Key_F4: return aperta(BtExc);
    case Qt::Key_F5: return aperta(BtCons);
    case Qt::Key_F8: return aperta(BtPesq);
    case Qt::Key_F12: return aperta(BtOk);
    default: return false;
    }
}

// Sees the controls' events before they do. Key presses go to FormKeyDown, and focus changes show
// or hide the hint for the lists and complete an empty mask.
bool TFTabEtqConfig::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Stored before the key is handled, because CodEtiqExit reads it during that handling.
        UltimaTecla = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? 13
                      : k->key() == Qt::Key_Escape                             ? 27
                                                                               : k->key();
        // A held Enter acts once, where it went down: its repeats do not run on through the layout.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && plat::qt::TeclaRepetida(k)) return true;
        if (obj == CodEtiq && plat::qt::TabAdiante(k)) {
            // Tab out of the code box is treated as Enter, so the layout is read either way. The
            // event is consumed so that Tab does not also move the focus the search has set.
            UltimaTecla = 13;
            CodEtiqExit();
            return true;
        }
        if (FormKeyDown(obj, k->key(), k->modifiers())) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        // Forgets the key once it is up, so a later exit from the code box is not taken for one
        // made with Enter.
        UltimaTecla = 0;
    } else if (event->type() == QEvent::FocusIn && (obj == MostraCampos || obj == MostraImp)) {
        // The entry the list marks as it is entered is the one Insert or Delete takes: the view would
        // put its frame on the first entry without selecting it, and the key would be refused until
        // an arrow moved.
        auto* lista = static_cast<QListWidget*>(obj);
        if (lista->count() > 0) {
            if (!lista->currentItem()) lista->setCurrentRow(0);
            lista->currentItem()->setSelected(true);
        }
        // Its carriage returns end its lines.
        lblDica->setText((obj == MostraCampos
                              ? ToQString("Tecle Insert para incluir o campo na impressão. \r\"Ctrl + (Seta Direita ou "
                                          "Esquerda)\" \r para navegar pelos vizualizadores.")
                              : ToQString("Tecle Delete para excluir o campo da impressão.\r\"Ctrl + (Seta para cima ou "
                                          "para baixo) \" \r troca ordem dos campos."))
                             .replace(QLatin1Char('\r'), QLatin1Char('\n')));
        lblDica->show();
    } else if (event->type() == QEvent::FocusOut) {
        if (obj == MostraCampos || obj == MostraImp) lblDica->hide();
        if (obj == Mascara) MascaraExit();
    }
    return QDialog::eventFilter(obj, event);
}
