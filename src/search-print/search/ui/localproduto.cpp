/*
 * Lists the locations of a product in a grid and shows the full path of one location on a double
 * click. The way in is exibeLocalizacoes: it creates the dialog, has Carrega fill the row set,
 * model and grid, and then runs it modally. The model is built over tabela_, and its colour hook
 * reads the same row set while the grid paints. The path appears in a second window, reached
 * through the global InformacaoDetalhada. Both windows have an AoExibir hook that, once set,
 * receives the window in place of exec().
 */
#include "search-print/search/ui/localproduto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/localizacao.h"
#include "search-print/search/parametrospesquisa.h"
#include "core/inicio.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TInformacaoDetalhada* InformacaoDetalhada = nullptr;

// Returns a reference to a function-local static, so callers can assign the hook through it. It
// starts empty, which means the dialog runs normally.
std::function<void(TFrmLocalProduto&)>& TFrmLocalProduto::AoExibir() {
    static std::function<void(TFrmLocalProduto&)> f;
    return f;
}
std::function<void(TInformacaoDetalhada&)>& TInformacaoDetalhada::AoExibir() {
    static std::function<void(TInformacaoDetalhada&)> f;
    return f;
}

TFrmLocalProduto::TFrmLocalProduto(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : TConexao::get().getConexao()) {
    setObjectName("FrmLocalProduto");
    setWindowTitle(ToQString("Localizações do produto"));
    auto* raiz = new QVBoxLayout(this);
    lblProduto = new QLabel("Produto: ", this);
    lblProduto->setObjectName("lblProduto");
    raiz->addWidget(lblProduto);
    grdLocais = new QTableView(this);
    grdLocais->setObjectName("grdLocais");
    raiz->addWidget(grdLocais, 1);
    auto* legenda = new QHBoxLayout();
    auto* cor = new QLabel(this);
    cor->setObjectName("shpDesativada");
    cor->setFixedSize(14, 14);
    cor->setStyleSheet("background-color: rgb(233, 63, 54)");
    legenda->addWidget(cor);
    legenda->addWidget(new QLabel(ToQString("Localização desativada"), this));
    lblDica = new QLabel(ToQString("Dê um duplo clique em cima da localização para visualizar a informação completa."), this);
    lblDica->setObjectName("lblDica");
    legenda->addWidget(lblDica, 1);
    btnVoltar = new QPushButton("&Voltar", this);
    btnVoltar->setObjectName("btnVoltar");
    // With autoDefault off, QDialog does not press this button for an Enter typed elsewhere;
    // eventFilter decides what Enter does.
    btnVoltar->setAutoDefault(false);
    legenda->addWidget(btnVoltar);
    raiz->addLayout(legenda);
    barraProdutos = new QStatusBar(this);
    barraProdutos->setObjectName("barraProdutos");
    raiz->addWidget(barraProdutos);
    connect(btnVoltar, &QPushButton::clicked, this, [this] { close(); });
    connect(grdLocais, &QTableView::doubleClicked, this, [this] { grdLocaisDblClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
}

TFrmLocalProduto::~TFrmLocalProduto() = default;

// The grid helper is built over the model and the model over tabela_, so both are released, helper
// first, before the row set is refilled.
void TFrmLocalProduto::Carrega(const std::string& codEmpresa, const std::string& codProd) {
    grade_.reset();
    modelo_.reset();
    int n = CarregaLocalizacoesProduto(con_, codEmpresa, codProd, tabela_);
    // DESCRICAO is read only when there are rows; with none, the label says so and the
    // double-click hint is emptied.
    if (n == 0) {
        lblProduto->setText(ToQString("Não existe localização(ões) para o produto selecionado"));
        lblDica->setText("");
    } else {
        lblProduto->setText(ToQString("Produto: " + plat::Trim(codProd) + " - " + " " + tabela_.FieldByName("DESCRICAO").AsString()));
        barraProdutos->showMessage(ToQString(TextoQuantidadeLocalizacoes(n)));
    }
    auto par = LeParametrosPesquisa(con_, CodEmpresaLogada);
    std::vector<plat::qt::GridColumn> cols{{"CODEMPRESA", "Filial"},
                                           {"CODPROD", "Cód. Produto"},
                                           {"DESCRICAO", "Desc. Produto", 288},
                                           {"LOCALIZACAO", "Localizações", 255},
                                           {"CODGRADE", "Cód. Grade"},
                                           {"DESCGRADE", "Desc. Grade", 177},
                                           {"CODLOTE", "Cód. Lote", 128},
                                           {"USUARIO", "Usuário", 73},
                                           {"DT_RELACIONAMENTO", "Data Relacionamento", 113}};
    // These positions refer to the list above: 4 and 5 are the grade columns, 6 is the lot. A
    // column inserted before them shifts the indexes.
    cols[4].hidden = cols[5].hidden = par.controleGrade != "S";
    cols[6].hidden = par.controleLote != "S";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(tabela_, cols);
    // Answers only for the text colour and returns an empty value for the other roles. ATIVO 0
    // gives the red of the legend; 1 or null gives black.
    modelo_->cellHook = [this](int linha, int, int papel) -> QVariant {
        if (papel != Qt::ForegroundRole) return {};
        int f = tabela_.FieldIndex("ATIVO");
        plat::Variant v = tabela_.ValueAt(linha, f);
        return !v.IsNull() && v.AsInteger() == 0 ? QVariant(QColor(233, 63, 54)) : QVariant(QColor(Qt::black));
    };
    grade_ = std::make_unique<plat::qt::GridHelper>(*grdLocais, *modelo_, true);
    tabela_.First();
}

void TFrmLocalProduto::exibeLocalizacoes(const std::string& codEmpresa, const std::string& codProd) {
    try {
        // The dialog lives on the stack and uses the connection of TConexao. It is destroyed when
        // this block ends, so a hook must not keep the reference.
        TFrmLocalProduto tela;
        tela.Carrega(codEmpresa, codProd);
        RegistraUsoRotina(FromQString(tela.windowTitle()));
        if (AoExibir()) AoExibir()(tela);
        else tela.exec();
    } catch (const std::exception& e) {
        // Errors from loading as well as from showing end up here, and the original text is kept
        // after the general sentence.
        throw plat::Exception("Houve um problema ao exibir as localizações.\r" + std::string(e.what()));
    }
}

// An empty grid has no location to look up. Otherwise the path is fetched by the ID_LOCALIZACAO of
// the current row, and the detail window is created on demand as a child of this dialog.
void TFrmLocalProduto::grdLocaisDblClick() {
    if (tabela_.IsEmpty()) return;
    std::string caminho = FEnderecoLocalizacao(con_, tabela_.FieldByName("ID_LOCALIZACAO").AsString());
    if (!InformacaoDetalhada) InformacaoDetalhada = new TInformacaoDetalhada(this);
    InformacaoDetalhada->adicionaInformacao("Localização", caminho);
    if (TInformacaoDetalhada::AoExibir()) TInformacaoDetalhada::AoExibir()(*InformacaoDetalhada);
    else InformacaoDetalhada->exec();
    delete InformacaoDetalhada;
    grdLocais->setFocus();
}

bool TFrmLocalProduto::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Must come before the general Enter rule below; otherwise Enter on a button would move
        // the focus on instead of pressing it.
        if (plat::qt::EnterPressionaBotaoDeComando(obj, k)) return true;
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // No row can be deleted.
        if (obj == grdLocais && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) return true;
    }
    return QDialog::eventFilter(obj, event);
}

TInformacaoDetalhada::TInformacaoDetalhada(QWidget* parent) : QDialog(parent) {
    setObjectName("InformacaoDetalhada");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* raiz = new QVBoxLayout(this);
    memo = new QPlainTextEdit(this);
    memo->setObjectName("memo");
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    raiz->addWidget(memo);
    btnVoltarDadosAdic = new QPushButton("&Voltar", this);
    btnVoltarDadosAdic->setObjectName("btnVoltarDadosAdic");
    btnVoltarDadosAdic->setAutoDefault(false);
    raiz->addWidget(btnVoltarDadosAdic);
    connect(btnVoltarDadosAdic, &QPushButton::clicked, this, [this] {
        InformacaoDetalhada = nullptr;
        close();
    });
    // The wheel does nothing while the window is open.
    roda_ = std::make_unique<plat::qt::WheelFilter>(plat::qt::WheelFilter::Mode::Swallow);
}

// The check keeps a window that is destroyed late from clearing the pointer to a newer one.
TInformacaoDetalhada::~TInformacaoDetalhada() {
    if (InformacaoDetalhada == this) InformacaoDetalhada = nullptr;
}

// Each call adds a paragraph, so several entries stack up; label "Localização" and text "A1" give
// "Localização: A1".
void TInformacaoDetalhada::adicionaInformacao(const std::string& rotulo, const std::string& texto) {
    memo->appendPlainText(ToQString(rotulo + ": " + texto));
}
