/*
 * Runs the product search dialog: it turns the typed text and filters into a query, shows the rows
 * in a grid and hands the chosen product back through globals. Enter drives it: eventFilter stores
 * the key in TeclaPesqProduto and moves the focus, and the focus-out handlers read that key to
 * search (leaving the text box) or to accept the row (leaving the grid). PPesquisaProd replaces
 * resultado_, MontaGrade builds a model over it, and PAtualizaDetalhes fills the panels for the
 * current row. The model refers to resultado_, so grid helper and model go before the row set is
 * replaced. Closing goes through done and FormClose.
 */
#include "search-print/search/ui/pesqproduto.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <optional>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/edits.h"
#include "platform/qt/escolhaaomexer.h"
#include "platform/qt/qttext.h"
#include "search-print/search/ui/pesquisa_comum.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/detalhesproduto.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/pesqprodutosql.h"
#include "search-print/search/produtodao.h"
#include "search-print/search/ui/carregaimagem.h"
#include "search-print/search/ui/confpesq.h"
#include "search-print/search/ui/localproduto.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFPesqProduto* FPesqProduto = nullptr;

namespace {
// Each letter stands for the ProcuraPor entry at the same position and is what the ini file
// stores, so 'F' is index 2 and 'C' index 3. Reordering either list alone would make saved choices
// select another mode.
const char* const kLetras = "NRFCOESD";

using pesquisaui::Botao;

// The label belongs to pai, which deletes it, so callers may keep or drop the returned pointer.
QLabel* Rotulo(const char* nome, const std::string& texto, QWidget* pai) {
    auto* l = new QLabel(ToQString(texto), pai);
    l->setObjectName(nome);
    return l;
}

using pesquisaui::Billmod;

// The first image of the screen's list: a small green tag.
QPixmap IconePromocao() {
    // Drawn on the first call and kept, because a QPixmap needs a running application and the cell
    // hook asks for the icon again each time a promotional row is painted.
    static QPixmap p = [] {
        QPixmap m(12, 12);
        m.fill(Qt::transparent);
        QPainter pintor(&m);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setBrush(QColor(0, 150, 60));
        pintor.setPen(Qt::NoPen);
        pintor.drawEllipse(1, 1, 10, 10);
        return m;
    }();
    return p;
}
} // namespace

// Hands out a reference to one shared function, so other code can assign its own way of opening
// the configuration. PesquisaClick calls it when it is set and otherwise opens TFConfPesq itself.
std::function<void()>& TFPesqProduto::AbreConfPesq() {
    static std::function<void()> f;
    return f;
}

// Uses the connection passed in, or the shared one when conexao is null. resultado_ starts as a
// row set without fields, and the other methods take FieldCount() == 0 to mean that no search has
// run. The widgets must exist before FormCreate, which loads the saved settings into them.
TFPesqProduto::TFPesqProduto(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()), resultado_(std::make_unique<plat::RowSet>()) {
    setObjectName("FPesqProduto");
    veSegundaFilial_ =
        EmpresaVeSegundaFilial(NomeClienteConfigurado("PESQPRODUTOESTSEGUNDAFILIAL"), NomeEmpresaConfigurada);
    setWindowTitle("Pesquisa de Produtos");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* painel = new QGridLayout();
    raiz->addLayout(painel);
    auto* dica = Rotulo("lblDica", "Digite parte ou  descrição/referência completa a ser pesquisada", this);
    EdtDescProd = new QLineEdit(this);
    EdtDescProd->setObjectName("EdtDescProd");
    plat::qt::Maiusculas(EdtDescProd);
    painel->addWidget(dica, 0, 0, 1, 2);
    painel->addWidget(EdtDescProd, 1, 0, 1, 2);
    Ordenar = new TRadioGroup("Ordernar por", {}, 2, this);
    Ordenar->setObjectName("Ordenar");
    // The position in this list is the number PPesquisaProd sends as e.ordenar and FormClose
    // saves, so the order of the entries is part of the contract with the SQL builder. FormCreate
    // may append one more entry.
    for (const char* i : {"Código", "Descrição", "Descrição 2", "Descrição 3", "Referência", "Ref.Fabricante", "NCM"})
        Ordenar->AddItem(i);
    ProcuraPor = new TRadioGroup("Procurar por", {}, 2, this);
    ProcuraPor->setObjectName("ProcuraPor");
    // Positions matter here as well: kLetras maps the first eight to letters, PPesquisaProd passes
    // the index on as e.procuraPor, and index 1 is the mode tied to the bar code check.
    for (const char* i : {"No&me", "&Referência", "Ref. Fa&bricante", "&Contendo", "R&eferência do Fornecedor",
                          "&Descrição 2 ", "Descr&ição 3", "C&ontendo, em todas as descrições", "&NCM"})
        ProcuraPor->AddItem(i);
    painel->addWidget(Ordenar, 2, 0);
    painel->addWidget(ProcuraPor, 2, 1);
    painel->addWidget(Rotulo("lblAplicacao", "Selecione a aplicação a ser pesquisada", this), 3, 0, 1, 2);
    edAplicacao = new QLineEdit(this);
    edAplicacao->setObjectName("edAplicacao");
    edAplicacao->setMaxLength(6);
    cbbMostraAplic = new plat::qt::LookupCombo(this);
    cbbMostraAplic->setObjectName("cbbMostraAplic");
    painel->addWidget(edAplicacao, 4, 0);
    painel->addWidget(cbbMostraAplic, 4, 1);
    rdgProdDesativados = new TRadioGroup(" Produtos ativos", {"Sim", "Não", "Ambos"}, 3, this);
    rdgProdDesativados->setObjectName("rdgProdDesativados");
    rdgProdBloqueados = new TRadioGroup(" Produtos bloqueados", {"Sim", "Não", "Ambos"}, 3, this);
    rdgProdBloqueados->setObjectName("rdgProdBloqueados");
    rdgProdDesativados->hide();
    rdgProdBloqueados->hide();
    rdgProdComEstoque = new TRadioGroup(" Produtos com estoque ",
                                        {"Todos", "Apenas positivo", "Apenas negativo", "Negativo e zerado", "Exceto zerados"},
                                        5, this);
    rdgProdComEstoque->setObjectName("rdgProdComEstoque");
    rdgProdComEstoque->SetItemIndex(0);
    painel->addWidget(rdgProdComEstoque, 5, 0, 1, 2);

    auto* meio = new QHBoxLayout();
    DbGridPesquisaProd = new QTableView(this);
    DbGridPesquisaProd->setObjectName("DbGridPesquisaProd");
    DbGridPesquisaProd->setContextMenuPolicy(Qt::CustomContextMenu);
    GridAplic = new QTableWidget(this);
    GridAplic->setObjectName("GridAplic");
    GridAplic->setColumnCount(1);
    GridAplic->horizontalHeader()->hide();
    GridAplic->verticalHeader()->hide();
    GridAplic->hide();
    meio->addWidget(DbGridPesquisaProd, 3);
    meio->addWidget(GridAplic, 1);
    raiz->addLayout(meio, 1);

    auto* detalhes = new QHBoxLayout();
    Imagem1 = new QLabel(this);
    Imagem1->setObjectName("Imagem1");
    Imagem1->setAlignment(Qt::AlignCenter);
    Imagem1->setFixedSize(120, 90);
    lbEstoque1 = Rotulo("lbEstoque1", "Estoque:", this);
    LbEstoque = Rotulo("LbEstoque", "", this);
    LbGrade1 = Rotulo("LbGrade1", "Grade:", this);
    LbGrade = Rotulo("LbGrade", "", this);
    LbEstSegundaFilial = Rotulo("LbEstSegundaFilial", "", this);
    for (QWidget* w : {static_cast<QWidget*>(Imagem1), static_cast<QWidget*>(lbEstoque1), static_cast<QWidget*>(LbEstoque),
                       static_cast<QWidget*>(LbGrade1), static_cast<QWidget*>(LbGrade), static_cast<QWidget*>(LbEstSegundaFilial)})
        detalhes->addWidget(w);
    // These four labels show only while the grid has the focus; DbGridPesquisaProdEnter and
    // DbGridPesquisaProdExit toggle them.
    for (QWidget* w : {static_cast<QWidget*>(lbEstoque1), static_cast<QWidget*>(LbEstoque), static_cast<QWidget*>(LbGrade1),
                       static_cast<QWidget*>(LbGrade)})
        w->hide();
    gpbLegenda = new QGroupBox(" Legenda ", this);
    gpbLegenda->setObjectName("gpbLegenda");
    auto* leg = new QHBoxLayout(gpbLegenda);
    struct Amostra { const char* nome; const char* texto; QColor cor; };
    // The colours repeat the ones CorLinha returns, so a change in one place has to be made in the
    // other or the legend stops matching the rows.
    for (const Amostra& a : {Amostra{"shpPromocional", "Promocional", QColor(184, 235, 204)},
                             Amostra{"shpSimilar", "Similar", QColor(255, 255, 0)},
                             Amostra{"shpSimilarPromocional", "Similar/Promocional", QColor(174, 255, 255)},
                             Amostra{"shpBloqueado", "Bloqueado/Desativado", QColor(211, 211, 211)}}) {
        auto* cor = new QLabel(gpbLegenda);
        cor->setObjectName(a.nome);
        cor->setFixedSize(14, 14);
        cor->setStyleSheet(QString("background-color: %1").arg(a.cor.name()));
        // Skipping the three letters of "shp" gives the caption's object name: "shpSimilar"
        // becomes "lbSimilar".
        auto* texto = Rotulo((std::string("lb") + (a.nome + 3)).c_str(), a.texto, gpbLegenda);
        leg->addWidget(cor);
        leg->addWidget(texto);
        if (std::string(a.nome) == "shpBloqueado") {
            cor->hide();
            texto->hide();
        }
    }
    detalhes->addWidget(gpbLegenda);
    raiz->addLayout(detalhes);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* lp = new QHBoxLayout(Panel1);
    dbgEstoqueFiliais = new QTableView(Panel1);
    dbgEstoqueFiliais->setObjectName("dbgEstoqueFiliais");
    dbgLotes = new QTableView(Panel1);
    dbgLotes->setObjectName("dbgLotes");
    lp->addWidget(dbgEstoqueFiliais);
    lp->addWidget(dbgLotes);
    // Both tables and their panel stay hidden until FormActivate finds a parameter that asks for
    // branch stock or lots. PAtualizaDetalhes later tests the visibility of dbgLotes to decide
    // whether to read lots at all.
    dbgEstoqueFiliais->hide();
    dbgLotes->hide();
    Panel1->hide();
    raiz->addWidget(Panel1);

    auto* botoes = new QHBoxLayout();
    BtNovaConsulta = Botao("BtNovaConsulta", "&Limpar", this);
    BitBtn2 = Botao("BitBtn2", "&Finalizar", this);
    BtSair = Botao("BtSair", "&Sair", this);
    BtProdSim = Botao("BtProdSim", "S&imilares", this);
    BtVoltar = Botao("BtVoltar", "&Voltar", this);
    btnMultiplasLocalizacoes = Botao("btnMultiplasLocalizacoes", "Visualizar localizações", this);
    for (QPushButton* b : {BtProdSim, BtVoltar, btnMultiplasLocalizacoes, BtNovaConsulta, BitBtn2, BtSair}) botoes->addWidget(b);
    BtProdSim->hide();
    BtVoltar->hide();
    btnMultiplasLocalizacoes->hide();
    raiz->addLayout(botoes);

    // Tab order of the search panel, then the grid.
    setTabOrder(EdtDescProd, Ordenar);
    setTabOrder(Ordenar, ProcuraPor);
    setTabOrder(ProcuraPor, edAplicacao);
    setTabOrder(edAplicacao, cbbMostraAplic);
    setTabOrder(cbbMostraAplic, rdgProdComEstoque);
    setTabOrder(rdgProdComEstoque, DbGridPesquisaProd);

    connect(BtNovaConsulta, &QPushButton::clicked, this, [this] { BtNovaConsultaClick(); });
    // Passes on the pending key instead of a fixed one; after a plain mouse click that is 0, which
    // Fecha treats as accepted because it is not 27.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        TextoPesqProduto = FromQString(EdtDescProd->text());
        Fecha(TeclaPesqProduto);
    });
    connect(BtSair, &QPushButton::clicked, this, [this] {
        TextoPesqProduto = FromQString(EdtDescProd->text());
        Fecha(27);
    });
    connect(BtProdSim, &QPushButton::clicked, this, [this] { BtProdSimClick(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    connect(btnMultiplasLocalizacoes, &QPushButton::clicked, this, [this] {
        std::string cod = CampoAtual("CODPROD");
        if (cod.empty()) return;
        try {
            TFrmLocalProduto::exibeLocalizacoes(CodEmpresaLogada, cod);
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
        // Puts the cursor back on the product whose locations were shown, using the code read
        // before the other window opened.
        if (resultado_->FieldCount()) resultado_->Locate("CODPROD", plat::Variant(cod));
        DbGridPesquisaProd->setFocus();
    });
    connect(DbGridPesquisaProd, &QTableView::doubleClicked, this, [this] {
        TextoPesqProduto = FromQString(EdtDescProd->text());
        Fecha(13);
    });
    connect(DbGridPesquisaProd, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        QAction* a = menu.addAction("Configurar Pesquisa");
        a->setObjectName("Pesquisa");
        if (menu.exec(DbGridPesquisaProd->viewport()->mapToGlobal(p)) == a) PesquisaClick();
    });
    // Clears the search when one of the first two modes is picked by a key other than the up and
    // down arrows. With no key pending, as in a mouse click, the mode changes and the current
    // result stays.
    ProcuraPor->onClick = [this](int i) {
        if (TeclaPesqProduto != 0 && TeclaPesqProduto != Qt::Key_Up && TeclaPesqProduto != Qt::Key_Down && (i == 0 || i == 1))
            BtNovaConsultaClick();
    };
    // The picture belongs to the row found with the earlier text, so any change of the text
    // removes it, including changes made by code.
    connect(EdtDescProd, &QLineEdit::textChanged, this, [this] { Imagem1->clear(); });
    // The field and the combo follow each other. textChanged also fires for text set by code,
    // while activated fires only on a user's choice, so the key set here does not come back as
    // another change of the field.
    connect(edAplicacao, &QLineEdit::textChanged, this, [this] {
        cbbMostraAplic->SetKeyValue(plat::Variant(StrZero(FromQString(edAplicacao->text()), 6)));
    });
    connect(cbbMostraAplic, QOverload<int>::of(&QComboBox::activated), this, [this] {
        edAplicacao->setText(ToQString(cbbMostraAplic->KeyValue().AsString()));
    });
    FormCreate();
    // The form sees keys before its controls.
    plat::qt::FiltraControlesDaTela(this, this);
    escolha_ = new plat::qt::EscolhaAoMexer(this, {EdtDescProd, DbGridPesquisaProd});
}

TFPesqProduto::~TFPesqProduto() {
    // Clears the global only if it still points to this object, so that a newer instance
    // registered there is left alone.
    if (FPesqProduto == this) FPesqProduto = nullptr;
    // The combo listens to the applications list, which goes before the child widgets do.
    delete cbbMostraAplic;
    // The grid helper was built on the model and goes first, the same order as everywhere else the
    // two are dropped.
    grade_.reset();
    modelo_.reset();
}

// Restores the last settings from the ini file, checking each index before use, then loads the
// parameters and the applications list. It also empties the two result globals, so a cancelled
// search leaves no product from an earlier one behind.
void TFPesqProduto::FormCreate() {
    plat::TIniFile ini = Billmod();
    std::string letra = ini.ReadString("FPesqProduto", "ProcurarProdutoPor", "N");
    // Anything but exactly one known letter falls back to index 0. For example "O" is found at
    // position 4 and selects "C&ontendo, em todas as descrições" only if the list is counted by
    // kLetras, where 'O' follows 'C'.
    auto p = letra.size() == 1 ? std::string(kLetras).find(letra[0]) : std::string::npos;
    ProcuraPor->SetItemIndex(p == std::string::npos ? 0 : static_cast<int>(p));
    resize(ini.ReadInteger("FPesqProduto", "Width", 930), ini.ReadInteger("FPesqProduto", "Height", 476));
    CodProdutoPesq.clear();
    DescricaoProdutoPesq.clear();
    par_ = LeParametrosPesquisa(con_, CodEmpresaLogada);
    EdtDescProd->setText(ToQString(TextoPesqProduto));
    // Read once here and kept for the life of the dialog; PPesquisaProd uses this value even
    // though it reads the other parameters again for each search.
    modoEmpresa_ = par_.ModoEmpresa();
    // A configured free field becomes one more sort entry with its first letter in upper case and
    // the rest in lower case, so "COR" reads "Cor". The check for empty also keeps substr(1)
    // within range.
    if (!par_.campoLivreProd1.empty())
        Ordenar->AddItem(plat::AnsiUpperCase(par_.campoLivreProd1.substr(0, 1)) + plat::AnsiLowerCase(par_.campoLivreProd1.substr(1)));
    int ordem = ini.ReadInteger("FPesqProduto", "Ordenar", 0);
    // Checked after the free field is added, because index 7 is valid only when that entry exists.
    // A saved 7 without the field falls back to 0.
    Ordenar->SetItemIndex(ordem >= 0 && ordem < Ordenar->Count() ? ordem : 0);
    int estoque = ini.ReadInteger("FPesqProduto", "Estoque", 0);
    rdgProdComEstoque->SetItemIndex(estoque >= 0 && estoque < 5 ? estoque : 0);
    // Maps "0" and "1" to themselves and any other text to 2, "Ambos", so a damaged setting does
    // not narrow the choice.
    auto tres = [](const std::string& v) { return v == "0" ? 0 : v == "1" ? 1 : 2; };
    rdgProdBloqueados->SetItemIndex(tres(ini.ReadString("FPesqProduto", "ProdutosBloqueados", "2")));
    rdgProdDesativados->SetItemIndex(tres(ini.ReadString("FPesqProduto", "ProdutosAtivos", "2")));
    ListaAplicacoes(con_, aplicacoes_);
    // The combo listens to aplicacoes_, so that list has to outlive it; the destructor deletes the
    // combo by hand for this reason.
    cbbMostraAplic->SetBinding({&aplicacoes_, "CODAPLIC", "APLICACAO"});
    edAplicacao->setText("000000");
    edAplicacao->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edAplicacao));
}

// Gives the name under which the column configuration is stored. The product search caller gets
// "PRODUTO"; otherwise one of the three known names is kept and any other value left in the global
// becomes "COMBOPRODUTO".
std::string TFPesqProduto::ChaveBusca() const {
    if (TProgramasChamadores::PesquisaProduto()) return "PRODUTO";
    if (TabelaConfPesquisa != "COMBOPRODUTO" && TabelaConfPesquisa != "COMBOPRODUTOPDV" && TabelaConfPesquisa != "CONSULTAPRODUTO")
        return "COMBOPRODUTO";
    return TabelaConfPesquisa;
}

void TFPesqProduto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    // escolha_ is told of each showing before FormActivate moves the focus; FormClose later asks
    // it whether a row may be taken as chosen.
    escolha_->Abriu();
    Panel1->hide();
    FormActivate();
}

// Activation returns after each message box or child window, so FormActivate runs many times in
// the life of the dialog. The fechando_ test keeps it from rebuilding the grid while the dialog
// closes.
void TFPesqProduto::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !fechando_) FormActivate();
}

// Reloads the column configuration and rebuilds the grid over the rows already found, without
// searching again. As it runs on each activation, its steps must bear repeating.
void TFPesqProduto::FormActivate() {
    DefineTabelaConfPesquisa(ChaveBusca());
    try {
        TConfPesquisaDao(con_).PAjustaCampoLocalizacao(TabelaConfPesquisa, par_.contEstoqueLocal);
    } catch (const std::exception& e) {
        // A failure here only warns: the columns are still read and the grid is still built
        // afterwards.
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Erro ao atualizar os campos da tabela " + TabelaConfPesquisa + "!\r" + e.what());
    }
    bool ok = false;
    colunas_ = MontaColunasPesquisa(con_, TabelaConfPesquisa, &ok);
    MontaGrade();
    EdtDescProd->setFocus();
    if (par_.estoqueTodasFiliais == "S" || par_.estoqueFiliais == "S") {
        Panel1->show();
        dbgEstoqueFiliais->show();
    }
    if (par_.controleLote == "S") {
        Panel1->show();
        dbgLotes->show();
    }
    // Created once, since this method repeats, and released in FormClose.
    if (!roda_) roda_ = std::make_unique<plat::qt::WheelFilter>(plat::qt::WheelFilter::Mode::ToKeys);
    // When sales go by bar code only, the listed modes are disabled and index 1 is selected, the
    // mode for which EdtDescProdExit first looks the product up by reference.
    if (par_.venderSomenteCodBarra == "S") {
        for (int i : {0, 2, 3, 4, 5, 6, 7}) ProcuraPor->Botao(i)->setEnabled(false);
        ProcuraPor->SetItemIndex(1);
    }
}

// Builds columns, model and grid helper for the current resultado_. Configured columns missing
// from the result are left out; a result without fields leaves the grid with no model. It can be
// called again at will, because it drops the old helper first and replaces the model.
void TFPesqProduto::MontaGrade() {
    // The helper goes before the model it was built on is replaced below.
    grade_.reset();
    std::vector<plat::qt::GridColumn> cols;
    plat::TIniFile ini = Billmod();
    for (const auto& c : colunas_) {
        if (resultado_->FieldCount() && !resultado_->FindField(c.campo)) continue;  // the query lacks it
        plat::qt::GridColumn g;
        g.field = c.campo;
        g.caption = c.titulo;
        g.hidden = c.oculta;
        if (resultado_->FieldCount() == 0) continue;
        cols.push_back(g);
    }
    if (resultado_->FieldCount() == 0) {
        modelo_.reset();
        DbGridPesquisaProd->setModel(nullptr);
        return;
    }
    // Free-field captions and value display.
    std::map<std::string, std::string> rotulos = LeRotulosCamposLivres(con_);
    std::optional<TConfPesquisa> conf = TConfPesquisaDao(con_).Le(TabelaConfPesquisa);
    int n = conf ? conf->decimais : 2;
    // If none of the configured columns is in the result, every field of the query gets a column
    // under its own name, so the clerk still sees the rows.
    if (cols.empty())
        for (int i = 0; i < resultado_->FieldCount(); ++i) cols.push_back({resultado_->FieldDefs(i).name});
    for (auto& g : cols) {
        // A free-field title wins over the configured caption; an empty one leaves the caption as
        // it was.
        std::string t = TituloCampoLivre(g.field, rotulos, "Prod");
        if (!t.empty()) g.caption = t;
        int f = resultado_->FieldIndex(g.field);
        auto tipo = resultado_->FieldDefs(f).type;
        if (tipo == plat::FieldType::Float || tipo == plat::FieldType::Currency) {
            g.mask = MascaraDecimais(n);
            // A mask that ends in the decimal point, as one without decimals may, loses it so that
            // whole numbers do not show a trailing point.
            if (g.mask.back() == '.') g.mask.pop_back();
        }
    }
    const int larguraData = DbGridPesquisaProd->fontMetrics().horizontalAdvance(" 99/99/9999 ");
    for (size_t i = 0; i < cols.size(); ++i) {
        // Widths are stored by position and not by field, so after a change of the column set a
        // column takes the width saved for its place. 80 applies when nothing is saved.
        cols[i].width = ini.ReadInteger("DbGridPesquisaProd", "DbPesqProdCol" + std::to_string(i), 80);
        // AjustaLarguraCamposData: every date column as wide as a date.
        if (resultado_->FieldDefs(resultado_->FieldIndex(cols[i].field)).type == plat::FieldType::DateTime) {
            // Replaces the saved width, measured with the grid's own font so that a full date fits
            // whatever the font size.
            cols[i].width = larguraData;
            if (cols[i].mask.empty()) cols[i].mask = "dd/mm/yyyy";
        }
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*resultado_, cols);
    modelo_->cellHook = [this](int linha, int coluna, int papel) -> QVariant {
        // The colour depends on the row alone, so it is settled before the column is looked at.
        if (papel == Qt::BackgroundRole) return CorLinha(linha);
        const std::string& campo = modelo_->Columns()[static_cast<size_t>(coluna)].field;
        int f = resultado_->FieldIndex(campo);
        if (plat::SameText(campo, "PR")) {
            // The promotion column shows its icon, never its text.
            if (papel == Qt::DisplayRole) return QString();
            if (papel == Qt::DecorationRole && plat::Trim(resultado_->TextAt(linha, f)) == "1") return IconePromocao();
            return {};
        }
        if (resultado_->FieldDefs(f).type == plat::FieldType::Blob) {
            // Memo columns read as one line: each line trimmed and followed by one blank.
            if (papel == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            if (papel == Qt::DisplayRole) {
                std::string uma;
                for (const auto& l : plat::SplitLines(resultado_->TextAt(linha, f))) uma += plat::Trim(l) + " ";
                return ToQString(uma);
            }
        }
        return {};
    };
    // The helper comes before the handler below, which wraps whatever onCurrentChanged holds by
    // then. Assigning ours first could lose one of the two.
    grade_ = std::make_unique<plat::qt::GridHelper>(*DbGridPesquisaProd, *modelo_, true);
    modelo_->onCurrentChanged = [this, antigo = modelo_->onCurrentChanged](int l) {
        // The earlier handler runs first, so the details are read after it has dealt with the move
        // to the new row.
        if (antigo) antigo(l);
        PAtualizaDetalhes();
    };
    PTituloColunasPreco();
    // Every column on view, its title whole, as far as the display has room: the window grows by
    // what the grid lacks (never shrinks below the size the clerk left it).
    if (isVisible()) {
        DbGridPesquisaProd->updateGeometry();
        // The width missing is the sum of the column widths less the visible part of the grid.
        // With 1100 of columns, 900 visible and a window of 930, falta is 200 and the target 1132;
        // on a display 1024 wide with 16 of frame it stops at 1008.
        const int falta = DbGridPesquisaProd->horizontalHeader()->length() - DbGridPesquisaProd->viewport()->width();
        const QScreen* tela = screen();
        if (falta > 0 && tela) {
            const int moldura = frameGeometry().width() - width();
            const int largura = std::min(width() + falta + 2, tela->availableGeometry().width() - moldura);
            if (largura > width()) resize(largura, height());
            // A window that now runs past the right edge moves left until the edges meet, but not
            // beyond the left edge of the display.
            if (frameGeometry().right() > tela->availableGeometry().right())
                move(std::max(tela->availableGeometry().left(), tela->availableGeometry().right() - frameGeometry().width() + 1), y());
        }
    }
}

// Puts the configured titles on the four price columns; an empty title leaves the caption alone.
// It also reads par_ again, so later tests on par_ see the current parameters. The model must
// already exist, otherwise nothing happens.
void TFPesqProduto::PTituloColunasPreco() {
    if (!modelo_) return;
    par_ = LeParametrosPesquisa(con_, CodEmpresaLogada);
    static const char* campos[] = {"PRECO", "PRECO2", "PRECO3", "PRECO4"};
    for (size_t i = 0; i < modelo_->Columns().size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (plat::SameText(modelo_->Columns()[i].field, campos[k]) && !par_.tituloPreco[k].empty())
                modelo_->SetCaption(static_cast<int>(i), par_.tituloPreco[k]);
}

// Picks the row colour by precedence: inactive or blocked first, then similar with promotion,
// similar, promotion. An active row with PR "1" and a similar product therefore gets the combined
// colour, while the same row with ATIVO "N" is grey. Fields the query lacks read as empty and
// match nothing.
QVariant TFPesqProduto::CorLinha(int linha) const {
    auto texto = [&](const char* campo) {
        int f = resultado_->FieldIndex(campo);
        return f < 0 ? std::string() : plat::Trim(resultado_->TextAt(linha, f));
    };
    if (texto("ATIVO") == "N" || texto("PRODBLOQUEADO") == "S") return QColor(211, 211, 211);
    bool promo = texto("PR") == "1";
    // FTemSimilar fills its cache, so this const method has to cast constness away.
    bool similar = const_cast<TFPesqProduto*>(this)->FTemSimilar(texto("CODPROD"));
    if (similar && promo) return QColor(174, 255, 255);
    if (similar) return QColor(255, 255, 0);
    if (promo) return QColor(184, 235, 204);
    return {};
}

// Answers from similares_ when the code was seen before and queries the database once otherwise.
// CorLinha asks for each painted row, so without the cache repainting would query again and again.
// FormClose empties the cache, so new links between products made meanwhile do not show until
// then.
bool TFPesqProduto::FTemSimilar(const std::string& codProd) {
    if (codProd.empty()) return false;
    auto it = similares_.find(codProd);
    if (it != similares_.end()) return it->second == "S";
    bool tem = !CodigosSimilares(con_, codProd).empty();
    similares_[codProd] = tem ? "S" : "N";
    return tem;
}

// Reads a field of the current row as text and gives an empty string when there is no search, no
// row or no such field. Callers rely on that and test only for empty.
std::string TFPesqProduto::CampoAtual(const char* campo) const {
    if (!resultado_->FieldCount() || resultado_->IsEmpty() || !resultado_->FindField(campo)) return {};
    return resultado_->FieldByName(campo).AsString();
}

// Looks the typed text up as a product and keeps the result in ProdutoPesqReferencia, from which
// PPesquisaProd takes the code. When nothing is found by key it throws, so the search after it
// does not run and EdtDescProdExit shows the message.
void TFPesqProduto::ChecaReferenciaCodBarra() {
    ProdutoPesqReferencia = TClassProdutoDAO::localizaProduto(con_, FromQString(EdtDescProd->text()), true,
                                                              modoEmpresa_ == 0);
    if (!ProdutoPesqReferencia->EncontradoPorChave)
        throw plat::Exception(par_.exibeProdBloqDesativado != 0
                                  ? "Não existem produtos cadastrados com estas iniciais."
                                  : "Não existem produtos cadastrados com estas iniciais.\rO produto procurado pode estar desativado/bloqueado.");
}

// Searches only when the text box was left with Enter; Tab or the mouse just moves on. Failures of
// the check or the query end in a message with the focus back in the text box.
void TFPesqProduto::EdtDescProdExit() {
    if (TeclaPesqProduto == Qt::Key_Return || TeclaPesqProduto == 13) {
        Imagem1->clear();
        try {
            if (ProcuraPor->ItemIndex() == 1 && LeParametrosPesquisa(con_, CodEmpresaLogada).venderSomenteCodBarra == "S")
                ChecaReferenciaCodBarra();
            PPesquisaProd(false);
            PTituloColunasPreco();
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
            EdtDescProd->setFocus();
        }
    }
    // The key is used up here, so a later loss of focus does not take the same Enter for a second
    // command.
    TeclaPesqProduto = 0;
}

// Gathers the screen state into e, has the SQL built, runs it and shows the rows. With similares
// true the codes in codigosSimilares_ are sent along, so BtProdSimClick fills them first. An empty
// result warns and resets the screen.
void TFPesqProduto::PPesquisaProd(bool similares) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, exceptions included. Qt stacks override cursors, so
    // each one set needs its own restore.
    struct Cursor { ~Cursor() { QApplication::restoreOverrideCursor(); } } restaura;
    TEntradaPesquisaProduto e;
    auto conf = TConfPesquisaDao(con_).Le(TabelaConfPesquisa.empty() ? ChaveBusca() : TabelaConfPesquisa);
    e.campos = conf ? conf->campos : std::string();
    e.decimais = conf ? conf->decimais : 0;
    e.somenteFilialAtiva = conf ? conf->somenteFilialAtiva : std::string();
    e.codEmpresa = CodEmpresaLogada;
    e.dataTrabalho = DataTrabalhoTexto;
    e.parametros = LeParametrosPesquisa(con_, CodEmpresaLogada);
    // Overwrites the value just read with the mode fixed at opening: 1 gives "S", 2 "M", 3 "E" and
    // anything else an empty string.
    e.parametros.codEmpresaProd = modoEmpresa_ == 1 ? "S" : modoEmpresa_ == 2 ? "M" : modoEmpresa_ == 3 ? "E" : "";
    e.procuraPor = ProcuraPor->ItemIndex();
    e.ordenar = Ordenar->ItemIndex();
    e.estoque = rdgProdComEstoque->ItemIndex();
    e.aplicacao = FromQString(edAplicacao->text());
    e.texto = FromQString(EdtDescProd->text());
    e.similares = similares;
    e.codigosSimilares = codigosSimilares_;
    // The product found by reference counts only in mode 1 with bar code sales on; in other
    // searches a leftover ProdutoPesqReferencia is ignored.
    if (ProdutoPesqReferencia && e.procuraPor == 1 && e.parametros.venderSomenteCodBarra == "S")
        e.codProdReferencia = ProdutoPesqReferencia->GetCodProd();
    std::string cliente = NomeClienteConfigurado("PESQPRODUTODESCRICAO2");
    // True when the company name begins with the configured customer name. The test for empty
    // comes first so that a missing setting cannot count as a match.
    e.contendoDescricao2 = !cliente.empty() && plat::StartsText(cliente, NomeEmpresaConfigurada);
    auto sql = MontaSqlPesquisaProduto(e, LeCamposProduto(con_));
    ultimoSql_ = sql.sql;
    plat::db::Query q(con_);
    q.SetSQL(sql.sql);
    // Values travel as named parameters and not as part of the SQL text, so quotes in them need no
    // escaping here.
    for (const auto& [nome, valor] : sql.parametros) q.ParamByName(nome).AsString(valor);
    // Helper and model go before resultado_ is replaced below, because the model holds a reference
    // to the old row set.
    grade_.reset();
    modelo_.reset();
    DbGridPesquisaProd->setModel(nullptr);
    auto novo = std::make_unique<plat::RowSet>();
    novo->LoadFromQuery(q);
    resultado_ = std::move(novo);
    MontaGrade();
    if (resultado_->IsEmpty()) {
        Imagem1->clear();
        plat::ShowMessage(plat::MsgKind::Warning,
                          e.parametros.exibeProdBloqDesativado != 0
                              ? "Não existem produtos cadastrados com estas iniciais."
                              : "Não existem produtos cadastrados com essas iniciais.\rO produto procurado pode estar desativado/bloqueado.");
        // Cleared before the focus moves: DbGridPesquisaProdExit would take a pending 13 as the
        // choice of a row and close the dialog.
        TeclaPesqProduto = 0;
        BtNovaConsultaClick();
        EdtDescProd->setFocus();
        return;
    }
    resultado_->First();
    DbGridPesquisaProd->setFocus();
    PAtualizaDetalhes();
    PChecaBtProdSim();
}

// Refreshes stock, grade, picture, applications, branch stock and lots for the current row. It
// runs on each change of row and does nothing when there is no product code.
void TFPesqProduto::PAtualizaDetalhes() {
    std::string cod = CampoAtual("CODPROD");
    if (cod.empty()) return;
    ultimoEstoque_ = EstoqueProdutoFilial(con_, CodEmpresaLogada, cod);
    // Lets DbGridPesquisaProdEnter tell a stock that was read from one that never was, which it
    // shows as "0,00".
    leuEstoque_ = true;
    LbEstoque->setText(ToQString(plat::FormatFloat("####0.00", ultimoEstoque_)));
    if (veSegundaFilial_) {
        const std::string segunda = FilialSegundoEstoque(con_, CodEmpresaLogada);
        LbEstSegundaFilial->setText(
            segunda.empty() ? QString()
                            : ToQString(plat::FormatFloat("####0.00", EstoqueProdutoFilial(con_, segunda, cod))));
    }
    bool temGrade = resultado_->FindField("CODGRADE") && resultado_->FindField("GRADE");
    std::string codGrade = CampoAtual("CODGRADE");
    LbGrade->setText(ToQString(GradeProduto(con_, cod, codGrade, temGrade)));
    TClassCarregaImagem::carregaImagem(con_, cod, *Imagem1, CampoAtual("DESCRICAO"));
    PCompoeGridAplic();
    if (par_.estoqueTodasFiliais == "S" || par_.estoqueFiliais == "S") {
        // The grade comes from the first four characters of LbGrade, so that label has to be set
        // before this call.
        EstoqueFiliais(con_, cod, FromQString(LbGrade->text()).substr(0, 4), estoqueFiliais_);
        // Model and helper are built once over estoqueFiliais_; later rows refill the same row
        // set. The lots below work the same way.
        if (!modeloFiliais_) {
            modeloFiliais_ = std::make_unique<plat::qt::RowSetModel>(
                estoqueFiliais_, std::vector<plat::qt::GridColumn>{{"filial", "Filial", 36},
                                                                   {"empresa", "Empresa", 206},
                                                                   {"estoque", "Estoque", 67, "##,##0.00"},
                                                                   {"grade", "Grade", 53},
                                                                   {"produto", "Produto", 67}});
            gradeFiliais_ = std::make_unique<plat::qt::GridHelper>(*dbgEstoqueFiliais, *modeloFiliais_);
        }
    }
    // isVisibleTo asks whether the table would show with the dialog, so lots are read only if
    // FormActivate turned the table on.
    if (dbgLotes->isVisibleTo(this)) {
        LotesProduto(con_, CodEmpresaLogada, cod, par_.estoqueFiliais == "S", lotes_);
        if (!modeloLotes_) {
            modeloLotes_ = std::make_unique<plat::qt::RowSetModel>(
                lotes_, std::vector<plat::qt::GridColumn>{{"FILIAL", "Filial"},
                                                          {"CODLOTE", "Lote"},
                                                          {"DT_FABRICACAO", "Dt. Fabricação"},
                                                          {"DT_VALIDADE", "Dt. Validade"},
                                                          {"QUANTIDADE", "Estoque", 0, "##,##0.00"},
                                                          {"QTDERESERVADA", "Qtd. Bloqueada", 0, "##,##0.00"},
                                                          {"Disponivel", "Disponivel", 0, "##,##0.00"}});
            gradeLotes_ = std::make_unique<plat::qt::GridHelper>(*dbgLotes, *modeloLotes_);
        }
    }
}

void TFPesqProduto::PCompoeGridAplic() {
    auto lista = AplicacoesProduto(con_, CampoAtual("CODPROD"));
    // Set even when the list turns out empty; from then on BtNovaConsultaClick does its full
    // reset.
    aplicacoesAbertas_ = true;
    GridAplic->clear();
    if (lista.empty()) {
        GridAplic->hide();
        return;
    }
    // One row more than the list, as row 0 holds the heading: three applications make four rows,
    // with the items in rows 1 to 3.
    GridAplic->setRowCount(static_cast<int>(lista.size()) + 1);
    GridAplic->setItem(0, 0, new QTableWidgetItem(ToQString("Aplicações")));
    for (size_t i = 0; i < lista.size(); ++i) GridAplic->setItem(static_cast<int>(i) + 1, 0, new QTableWidgetItem(ToQString(lista[i])));
    GridAplic->show();
}

void TFPesqProduto::PChecaBtProdSim() {
    // While BtVoltar shows, the grid already lists similar products, and offering them again would
    // overwrite the saved text and code.
    if (!resultado_->FieldCount() || BtVoltar->isVisibleTo(this)) return;
    BtProdSim->setVisible(FTemSimilar(CampoAtual("CODPROD")));
}

// Saves the search text and product code, then lists the products similar to the current one. Text
// and mode stay disabled until BtVoltarClick or BtNovaConsultaClick enables them.
void TFPesqProduto::BtProdSimClick() {
    textoSalvo_ = FromQString(EdtDescProd->text());
    codigoSalvo_ = CampoAtual("CODPROD");
    codigosSimilares_ = CodigosSimilares(con_, codigoSalvo_);
    // Leaves before the screen changes, so a product without similar ones keeps the normal list.
    if (codigosSimilares_.empty()) return;
    EdtDescProd->setEnabled(false);
    EdtDescProd->setText(ToQString("Similares do produto " + codigoSalvo_ + " " + CampoAtual("DESCRICAO")));
    ProcuraPor->setEnabled(false);
    BtVoltar->show();
    BtProdSim->hide();
    PPesquisaProd(true);
}

// Repeats the original search and returns to the product it was left on. The text is restored
// before PPesquisaProd, which reads it from the box, and BtVoltar is hidden before it so that
// PChecaBtProdSim does not give up early.
void TFPesqProduto::BtVoltarClick() {
    EdtDescProd->setEnabled(true);
    ProcuraPor->setEnabled(true);
    BtVoltar->hide();
    EdtDescProd->setText(ToQString(textoSalvo_));
    PPesquisaProd(false);
    if (!codigoSalvo_.empty() && resultado_->FieldCount()) {
        resultado_->Locate("CODPROD", plat::Variant(codigoSalvo_));
        codigoSalvo_.clear();
    }
    BtProdSim->show();
}

// Empties the result and sets the stock, blocked and active filters back to their widest choice;
// sort order, search mode and application stay. The large part is skipped until PCompoeGridAplic
// has run once, since before that there is no result to clear.
void TFPesqProduto::BtNovaConsultaClick() {
    if (aplicacoesAbertas_) {
        EdtDescProd->setEnabled(true);
        ProcuraPor->setEnabled(true);
        BtProdSim->hide();
        BtVoltar->hide();
        Imagem1->clear();
        grade_.reset();
        modelo_.reset();
        DbGridPesquisaProd->setModel(nullptr);
        // A new row set without fields returns the dialog to the state of no search, which
        // CampoAtual and FormClose recognise.
        resultado_ = std::make_unique<plat::RowSet>();
        PCompoeGridAplic();
        rdgProdBloqueados->SetItemIndex(2);
        rdgProdDesativados->SetItemIndex(2);
        rdgProdComEstoque->SetItemIndex(0);
        EdtDescProd->clear();
        EdtDescProd->setFocus();
        btnMultiplasLocalizacoes->hide();
    }
    estoqueFiliais_.EmptyDataSet();
    lotes_.EmptyDataSet();
    GridAplic->hide();
}

// Lets a top user change the search columns. The old rows are dropped afterwards, as they came
// from a query built on the earlier field list, and colunas_ is read again for the next search.
void TFPesqProduto::PesquisaClick() {
    if (!EhUsuarioTopo(NomeUsuarioLogado)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Você não tem acesso a configuração dos campos de pesquisa.");
        EdtDescProd->setFocus();
        return;
    }
    // Sets the global name first, so the configuration window works on the same key as this
    // search.
    DefineTabelaConfPesquisa(ChaveBusca());
    if (AbreConfPesq()) AbreConfPesq()();
    else {
        if (!FConfPesq) FConfPesq = new TFConfPesq(nullptr, &con_);
        FConfPesq->exec();
    }
    grade_.reset();
    modelo_.reset();
    DbGridPesquisaProd->setModel(nullptr);
    resultado_ = std::make_unique<plat::RowSet>();
    colunas_ = MontaColunasPesquisa(con_, TabelaConfPesquisa);
    EdtDescProd->setFocus();
}

void TFPesqProduto::DbGridPesquisaProdEnter() {
    for (QWidget* w : {static_cast<QWidget*>(lbEstoque1), static_cast<QWidget*>(LbEstoque), static_cast<QWidget*>(LbGrade1),
                       static_cast<QWidget*>(LbGrade)})
        w->show();
    btnMultiplasLocalizacoes->setVisible(par_.multiplasLocalizacoesProduto == 1);
    LbEstoque->setText(ToQString(leuEstoque_ ? plat::FormatFloat("####0.00", ultimoEstoque_) : std::string("0,00")));
    PCompoeGridAplic();
}

void TFPesqProduto::DbGridPesquisaProdExit() {
    for (QWidget* w : {static_cast<QWidget*>(lbEstoque1), static_cast<QWidget*>(LbEstoque), static_cast<QWidget*>(LbGrade1),
                       static_cast<QWidget*>(LbGrade)})
        w->hide();
    // Enter in the grid makes eventFilter move the focus on, which lands here with 13 still
    // pending and accepts the current row. Leaving by Tab or the mouse only hides the labels.
    if (TeclaPesqProduto == 13) {
        TextoPesqProduto = FromQString(EdtDescProd->text());
        Fecha(13);
    }
    TeclaPesqProduto = 0;
}

// On leaving the application field or combo, the field takes the key the combo holds, so both show
// the same code. An empty field left with Enter opens the list instead.
void TFPesqProduto::PAcertaAplicacao() {
    if (!edAplicacao->text().isEmpty()) edAplicacao->setText(ToQString(cbbMostraAplic->KeyValue().AsString()));
    else if (TeclaPesqProduto == 13) cbbMostraAplic->showPopup();
}

// Stores the closing key before done runs, because FormClose reads it to decide whether to hand
// over a product. 27 means rejected, anything else accepted.
void TFPesqProduto::Fecha(int tecla) {
    TeclaPesqProduto = tecla;
    if (!fechando_) done(tecla == 27 ? QDialog::Rejected : QDialog::Accepted);
}

// Watches the dialog's controls: key presses set TeclaPesqProduto, releases clear it, and focus
// changes start the matching enter or exit handler. The key must be stored before the focus moves,
// since those handlers run inside the move.
bool TFPesqProduto::eventFilter(QObject* obj, QEvent* event) {
    // Closing hides the widgets and moves the focus; without this test those events could start a
    // search or a second close.
    if (fechando_) return QDialog::eventFilter(obj, event);
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        int tecla = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? 13 : k->key() == Qt::Key_Escape ? 27 : k->key();
        TeclaPesqProduto = tecla;
        if (tecla == 13) {
            // Moving the focus is what triggers the work: the control being left receives FocusOut
            // and its handler finds 13 pending. Returning true keeps the key from also pressing a
            // default button.
            focusNextChild();
            return true;
        }
        if (tecla == 27) {
            TextoPesqProduto = FromQString(EdtDescProd->text());
            Fecha(27);
            return true;
        }
        // Up goes to the previous control, except in the grid, the applications table and the
        // combo, which need the key to move through their own rows.
        if (k->key() == Qt::Key_Up && obj != DbGridPesquisaProd && obj != GridAplic && obj != cbbMostraAplic &&
            !DbGridPesquisaProd->isAncestorOf(qobject_cast<QWidget*>(obj))) {
            focusPreviousChild();
            return true;
        }
        // Keys without printable text, such as Backspace and the arrows, pass through; a printable
        // character other than 0 to 9 beeps and is dropped.
        if (obj == edAplicacao && !k->text().isEmpty() && k->text()[0].isPrint() &&
            !(k->text()[0] >= '0' && k->text()[0] <= '9')) {
            QApplication::beep();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        TeclaPesqProduto = 0;
    } else if (event->type() == QEvent::FocusOut) {
        if (obj == EdtDescProd) EdtDescProdExit();
        else if (obj == DbGridPesquisaProd) DbGridPesquisaProdExit();
        else if (obj == edAplicacao || obj == cbbMostraAplic) PAcertaAplicacao();
        else if (rdgProdComEstoque->isAncestorOf(qobject_cast<QWidget*>(obj)) && TeclaPesqProduto == 13 &&
                 !rdgProdComEstoque->isAncestorOf(QApplication::focusWidget())) {
            // Reached when Enter takes the focus out of the stock group, not when it moves between
            // the group's own buttons. It searches again with the new stock filter, or asks for a
            // text when there is none.
            if (!plat::Trim(FromQString(EdtDescProd->text())).empty()) PPesquisaProd(false);
            else EdtDescProd->setFocus();
            TeclaPesqProduto = 0;
        }
    } else if (event->type() == QEvent::FocusIn && obj == DbGridPesquisaProd) {
        DbGridPesquisaProdEnter();
    } else if (event->type() == QEvent::KeyRelease && obj == DbGridPesquisaProd) {
        PChecaBtProdSim();
    }
    return QDialog::eventFilter(obj, event);
}

// QDialog routes accept, reject and the window's close button through here, so FormClose runs
// however the dialog ends. The flag is set first, so a second call made while closing returns at
// once.
void TFPesqProduto::done(int r) {
    if (fechando_) return;
    fechando_ = true;
    FormClose();
    QDialog::done(r);
}

void TFPesqProduto::FormClose() {
    // A product is handed over unless Esc closed the dialog, there are no rows, or escolha_
    // refuses. Otherwise the globals keep the empty values set in FormCreate.
    if (TeclaPesqProduto != 27 && resultado_->FieldCount() && !resultado_->IsEmpty() && escolha_->PodeEscolher()) {
        CodProdutoPesq = CampoAtual("CODPROD");
        DescricaoProdutoPesq = CampoAtual("DESCRICAO");
    }
    plat::TIniFile ini = Billmod();
    int procura = ProcuraPor->ItemIndex();
    // Only the eight modes with a letter are saved; for index 8 or no choice the ini file keeps
    // the earlier letter, and the bound keeps kLetras[procura] inside the string.
    if (procura >= 0 && procura < 8) ini.WriteString("FPesqProduto", "ProcurarProdutoPor", std::string(1, kLetras[procura]));
    // An index of -1, meaning nothing selected, is stored as 0.
    ini.WriteString("FPesqProduto", "Ordenar", std::to_string(std::max(0, Ordenar->ItemIndex())));
    ini.WriteString("FPesqProduto", "Estoque", std::to_string(std::max(0, rdgProdComEstoque->ItemIndex())));
    ini.WriteString("FPesqProduto", "ProdutosBloqueados", std::to_string(rdgProdBloqueados->ItemIndex()));
    ini.WriteString("FPesqProduto", "ProdutosAtivos", std::to_string(rdgProdDesativados->ItemIndex()));
    ini.WriteInteger("FPesqProduto", "Width", width());
    ini.WriteInteger("FPesqProduto", "Height", height());
    // Saved by column position, the key MontaGrade reads back. With no model there are no widths
    // to save, and the earlier ones remain.
    if (modelo_)
        for (int i = 0; i < static_cast<int>(modelo_->Columns().size()); ++i)
            ini.WriteInteger("DbGridPesquisaProd", "DbPesqProdCol" + std::to_string(i), DbGridPesquisaProd->columnWidth(i));
    TParametrosBO::DestroyInstancia();
    roda_.reset();
    similares_.clear();
    if (FPesqProduto == this) FPesqProduto = nullptr;
}
