/*
 * Dialog that filters suppliers and sends the result to a grid, a printed listing or labels; Tag
 * picks the mode and has to be set before the dialog is shown. Ok checks the fields, Filtros()
 * gathers them, and the query built from them is opened into queryFor_, which feeds consulta_ for
 * the tabulated listing, the total report, or GridEtiq for labels. PLimpaTela returns the screen
 * to its start after an output, while VoltaAosFiltros does so with the filters kept after a failed
 * one. Field checks hang on eventFilter, which links the last key pressed to the focus change it
 * causes.
 */
#include "backoffice/selections/ui/filtrofo.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/listasuspensa.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/paginas.h"
#include "platform/report/previewregua.h"
#include "platform/report/reportqt.h"
#include "platform/report/saidarave.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/telaimp.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/lookups/ui/pesqfornece.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/selections/dmpesquisa.h"
#include "backoffice/selections/etiquetasselecao.h"
#include "backoffice/selections/ui/colunasconsulta.h"
#include "backoffice/selections/ui/configvendas.h"
#include "backoffice/selections/ui/listafornece.h"
#include "backoffice/selections/ui/tabetqconfigclifor.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The live dialog, or null. The constructor sets it, and done() and the destructor clear it if it
// still points to the dialog going away; Executa relies on it to decide whether to build a new
// one.
TFFiltroFo* FFiltroFo = nullptr;

namespace {

constexpr const char* kAviso = "Aviso";

// Auto-default is turned off because QDialog would otherwise let Enter in a field click a button,
// while here eventFilter uses Enter to move through the fields.
QPushButton* Botao(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// A tamanho of 0 keeps Qt's own length limit, as for edCodLinha. Upper case is applied on
// textEdited, which setText does not emit, so the handler does not call itself.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, bool maiusculas) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                const int c = e->cursorPosition();
                // setText moves the cursor to the end, so the position read before it is put back;
                // otherwise typing in the middle of a word would jump.
                e->setText(t.toUpper());
                e->setCursorPosition(c);
            }
        });
    return e;
}

TLookupBox* Lookup(QWidget* pai, const char* nome) {
    auto* l = new TLookupBox(pai);
    l->setObjectName(nome);
    return l;
}

// Only digits in the "Qtd" column, three at most.
class DelegadoQtd : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        // The pattern also accepts an empty text, so a quantity can be left blank;
        // PEtiquetaPersonalizada then counts it as 1. The editor owns the validator and takes it
        // along when it is destroyed.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), e));
        return e;
    }
};

// A cell without an item reads as empty text, so callers need not tell a missing cell from a blank
// one.
std::string Celula(QTableWidget* g, int linha, int coluna) {
    QTableWidgetItem* it = g->item(linha, coluna);
    return it ? FromQString(it->text()) : std::string();
}

// Creates the item on first use. Column 0 is the mark: its text is "*" or empty and the check box
// is kept in step with it. The code reads the text, so a mark has to be changed through here for
// the two to agree.
void SetCelula(QTableWidget* g, int linha, int coluna, const std::string& texto) {
    QTableWidgetItem* it = g->item(linha, coluna);
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(linha, coluna, it);
    }
    it->setText(ToQString(texto));
    if (coluna == 0) {
        // Without these flags the user can neither type over the mark nor tick the box directly;
        // both would bypass the count kept in qtdEtiquetas_.
        it->setFlags(it->flags() & ~Qt::ItemIsEditable & ~Qt::ItemIsUserCheckable);
        it->setCheckState(texto == "*" ? Qt::Checked : Qt::Unchecked);
    }
}

bool ConfiguraRelatorio(TPrintFast& impressora, const std::string& nomeForm) {
    // With the main menu present its data sets are used. Otherwise two local ones are opened on
    // the shared connection, and they last just for this call.
    if (TMenuPrin* m = TMenuPrin::Instancia())
        return ConfiguraImpressora(impressora, nomeForm, m->RelatorP(), m->RlPadrao(), "", 0);
    plat::db::TSimpleDataSet relatorP(cnMirvano().Conexao()), rlPadrao(cnMirvano().Conexao());
    return ConfiguraImpressora(impressora, nomeForm, relatorP, rlPadrao, "", 0);
}

} // namespace

// ---------------------------------------------------------------- hooks

std::function<std::string()>& TFFiltroFo::PerguntaImpressao() {
    // The function sits in a static and is handed out by reference, so replacing it changes the
    // question for the whole program. Callers in this screen take "C" as cancel and "V" as
    // preview, and go on to print with other answers.
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

std::function<void(const plat::report::DisplayList&)>& TFFiltroFo::SaidaEtiquetas() {
    // No output dialog: the sheets open in the preview, which prints them.
    static std::function<void(const plat::report::DisplayList&)> f = [](const plat::report::DisplayList& l) {
        plat::report::ShowPreviewRegua(l, plat::report::TextosSaida{}.tituloVisualizar);
    };
    return f;
}

// The search returns nothing itself. The caller empties CodFornecSelecionado and
// NomeFornecSelecionado, runs it, and then reads them; a code still empty means nothing was
// chosen.
std::function<void(QWidget*)>& TFFiltroFo::PesquisaFornecedor() {
    static std::function<void(QWidget*)> f = [](QWidget* dono) {
        TFPesqFornece pesquisa(dono);
        pesquisa.exec();
    };
    return f;
}

std::function<void(TFListaFornece&, const std::string&)>& TFFiltroFo::SaidaTotal() {
    static std::function<void(TFListaFornece&, const std::string&)> f = [](TFListaFornece& l, const std::string& e) {
        if (e == "V") plat::report::ShowPreview(l.Lista(), "Listagem de Fornecedores");
        else plat::report::PrintDisplayList(l.Lista(), "");
    };
    return f;
}

std::function<void(TFFiltroFo&)>& TFFiltroFo::AbreConfigVendas() {
    static std::function<void(TFFiltroFo&)> f = [](TFFiltroFo& tela) { ExecutaConfigVendas(tela.VarCorel()); };
    return f;
}

std::function<void(TFFiltroFo&, const std::string&)>& TFFiltroFo::AbreConfigEtiquetas() {
    static std::function<void(TFFiltroFo&, const std::string&)> f = [](TFFiltroFo& tela, const std::string& codigo) {
        ExecutaTabEtqConfigCliFor(1, codigo, &tela.Conexao());
    };
    return f;
}

void TFFiltroFo::Executa(int tag, QWidget* dono, plat::db::Connection* conexao) {
    // The constructor stores itself in FFiltroFo, which is why the new pointer is not assigned
    // here. When a dialog already exists it is reused and the conexao argument has no effect.
    if (!FFiltroFo) {
        auto* tela = new TFFiltroFo(dono, conexao);
        tela->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Set before exec(), since showing the dialog runs FormShow, and AjustaModo reads the Tag
    // there. With WA_DeleteOnClose set, QDialog::exec deletes the dialog as it returns, so it must
    // not be touched afterwards.
    FFiltroFo->Tag = tag;
    FFiltroFo->exec();
}

// ---------------------------------------------------------------- creation

TFFiltroFo::TFFiltroFo(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      queryFor_(std::make_unique<plat::RowSet>()) {
    FFiltroFo = this;
    setObjectName("FFiltroFo");
    setWindowTitle(ToQString("Seleção para Listagem"));
    auto* raiz = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    // Another page leaves the field as Tab does, with its check.
    plat::qt::GuardaPaginas(PageControl, [this] {
        // Checking a field sets ultimaTecla_ to 0 in eventFilter, so the real last key is saved
        // here and put back once the page check is done.
        const int tecla = ultimaTecla_;
        ultimaTecla_ = Qt::Key_Tab;
        const bool pode = plat::qt::SaiParaAbas(PageControl);
        ultimaTecla_ = tecla;
        return pode;
    });
    TabSelecao = new QWidget(PageControl);
    TabSelecao->setObjectName("TabSelecao");
    TabVisualizacao = new QWidget(PageControl);
    TabVisualizacao->setObjectName("TabVisualizacao");
    PageControl->addTab(TabSelecao, ToQString("Seleção"));
    PageControl->addTab(TabVisualizacao, ToQString("Visualização"));
    raiz->addWidget(PageControl, 1);

    auto* sel = new QVBoxLayout(TabSelecao);
    auto* escolhas = new QHBoxLayout;
    TipoOrdem = new TRadioGroupClique("Ordem", {"&Alfabética", "&Numérica"}, 1, TabSelecao);
    TipoOrdem->setObjectName("TipoOrdem");
    TipoRelatorio = new TRadioGroupClique("Relatório", {"Tabulado", "Total", "Personalizado"}, 1, TabSelecao);
    TipoRelatorio->setObjectName("TipoRelatorio");
    SelOrdem = new TRadioGroupClique("Selecionar / Ordem Impressão", {"Ordem(Alf./Num.)", "CEP"}, 1, TabSelecao);
    SelOrdem->setObjectName("SelOrdem");
    escolhas->addWidget(TipoOrdem);
    escolhas->addWidget(TipoRelatorio);
    escolhas->addWidget(SelOrdem);
    sel->addLayout(escolhas);

    GrupoSelecao = new QGroupBox(ToQString("S&eleção"), TabSelecao);
    GrupoSelecao->setObjectName("GrupoSelecao");
    auto* g = new QGridLayout(GrupoSelecao);
    CodForInic = Edit(GrupoSelecao, "CodForInic", 6, true);
    MostraFornec1 = Edit(GrupoSelecao, "MostraFornec1", 50, true);
    CodForFim = Edit(GrupoSelecao, "CodForFim", 6, true);
    MostraFornec2 = Edit(GrupoSelecao, "MostraFornec2", 50, true);
    CodTipo = Edit(GrupoSelecao, "CodTipo", 3, false);
    MostraTipoFor = Lookup(GrupoSelecao, "MostraTipoFor");
    Estado = Edit(GrupoSelecao, "Estado", 2, true);
    CodCidade = Edit(GrupoSelecao, "CodCidade", 5, false);
    MostraCidade = Lookup(GrupoSelecao, "MostraCidade");
    CodTipoPes = Edit(GrupoSelecao, "CodTipoPes", 1, true);
    MostraTipoPes = new QComboBox(GrupoSelecao);
    MostraTipoPes->setObjectName("MostraTipoPes");
    MostraTipoPes->addItem(ToQString("Física"));
    MostraTipoPes->addItem(ToQString("Jurídica"));
    MostraTipoPes->setCurrentIndex(-1);
    edCodLinha = Edit(GrupoSelecao, "edCodLinha", 0, true);
    MostraLinha = Lookup(GrupoSelecao, "MostraLinha");
    int l = 0;
    // Adds one row to the grid layout and moves l on. A null b leaves the third column empty, as
    // for Estado.
    auto linha = [&](const char* rotulo, QWidget* a, QWidget* b) {
        auto* r = new QLabel(ToQString(rotulo), GrupoSelecao);
        g->addWidget(r, l, 0);
        g->addWidget(a, l, 1);
        if (b) g->addWidget(b, l, 2);
        ++l;
    };
    linha("Fornecedor Inicial", CodForInic, MostraFornec1);
    linha("Fornecedor Final", CodForFim, MostraFornec2);
    linha("Tipo Fornecedor", CodTipo, MostraTipoFor);
    linha("Estado", Estado, nullptr);
    linha("Cidade", CodCidade, MostraCidade);
    linha("Tipo Pessoa", CodTipoPes, MostraTipoPes);
    linha("Linha", edCodLinha, MostraLinha);
    sel->addWidget(GrupoSelecao);

    FrameEtiqueta = new QGroupBox(TabSelecao);
    FrameEtiqueta->setObjectName("FrameEtiqueta");
    auto* fe = new QHBoxLayout(FrameEtiqueta);
    LbCodEtiq = new QLabel(ToQString("Código"), FrameEtiqueta);
    LbCodEtiq->setObjectName("LbCodEtiq");
    CodEtiq = Edit(FrameEtiqueta, "CodEtiq", 3, false);
    LbNomeEtiq = new QLabel(ToQString("Nome Etiqueta"), FrameEtiqueta);
    LbNomeEtiq->setObjectName("LbNomeEtiq");
    MostraEtiq = Lookup(FrameEtiqueta, "MostraEtiq");
    fe->addWidget(LbCodEtiq);
    fe->addWidget(CodEtiq);
    fe->addWidget(LbNomeEtiq);
    fe->addWidget(MostraEtiq, 1);
    sel->addWidget(FrameEtiqueta);

    auto* vis = new QVBoxLayout(TabVisualizacao);
    GridEtiq = new QTableWidget(1, 3, TabVisualizacao);
    GridEtiq->setObjectName("GridEtiq");
    GridEtiq->verticalHeader()->hide();
    // Column 3 does not exist yet: the table starts with three columns, and PPreencheGradeEtiqueta
    // adds the quantity for the Personalizado report. The delegate is tied to the index, so it
    // takes effect from then on.
    GridEtiq->setItemDelegateForColumn(3, new DelegadoQtd(GridEtiq));
    GridVendas = new QTableWidget(1, 0, TabVisualizacao);
    GridVendas->setObjectName("GridVendas");
    GridVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTot = new QTableWidget(1, 0, TabVisualizacao);
    GridTot->setObjectName("GridTot");
    GridTot->hide();
    GridAux = new QTableWidget(0, 11, TabVisualizacao);
    GridAux->setObjectName("GridAux");
    GridAux->hide();
    vis->addWidget(GridEtiq);
    vis->addWidget(GridVendas);
    vis->addWidget(GridTot);
    vis->addWidget(GridAux);
    GridEtiq->hide();
    GridVendas->hide();

    auto* botoes = new QHBoxLayout;
    BtOk = Botao(this, "BtOk", "&Ok");
    BtImp = Botao(this, "BtImp", "&Imprimir");
    BtConfig = Botao(this, "BtConfig", "&Configurar");
    btLimpar = Botao(this, "btLimpar", "&Limpar");
    BtSair = Botao(this, "BtSair", "&Sair");
    for (QPushButton* b : {BtOk, BtImp, BtConfig, btLimpar, BtSair}) botoes->addWidget(b);
    raiz->addLayout(botoes);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName("StatusBar");
    raiz->addWidget(StatusBar);
    // There is nothing to print before Ok; filling the label grid turns the button on and
    // PLimpaTela turns it off again.
    BtImp->setEnabled(false);

    // The first choices are made before the handlers are attached, so they run neither
    // TipoOrdemClick nor TipoRelatorioClick on a half-built screen.
    TipoOrdem->SetItemIndex(0);
    TipoRelatorio->SetItemIndex(0);
    SelOrdem->SetItemIndex(0);
    TipoOrdem->OnClick = [this] { TipoOrdemClick(); };
    TipoRelatorio->OnClick = [this] { TipoRelatorioClick(); };
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtImp, &QPushButton::clicked, this, [this] { BtImpClick(); });
    connect(BtConfig, &QPushButton::clicked, this, [this] { BtConfigClick(); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });

    // The lookup pairs: a code moves its list, a click on the list writes the code back.
    auto par = [this](QLineEdit* codigo, TLookupBox* lista, int zeros) {
        connect(codigo, &QLineEdit::textChanged, this, [codigo, lista, zeros](const QString& t) {
            const std::string s = plat::Trim(FromQString(t));
            // The code goes through StrZero with the width its table uses, 3 for types and layouts
            // and 5 for cities, so that it can match the list's key. A width of 0, used for
            // product lines, passes the trimmed text as it is.
            lista->SetChave(s.empty() ? std::string() : (zeros > 0 ? StrZero(s, zeros) : s));
        });
        lista->OnClick = [this, codigo, lista] {
            // Without the blocker, writing the code would fire textChanged and set the list's key
            // again from inside its own click.
            const QSignalBlocker b(codigo);
            codigo->setText(ToQString(lista->Chave()));
        };
        // A click outside the dropped list only closes it; the focus goes where the clerk clicked.
        new plat::qt::FechamentoLista(lista, nullptr);
    };
    par(CodTipo, MostraTipoFor, 3);
    par(CodCidade, MostraCidade, 5);
    par(edCodLinha, MostraLinha, 0);
    par(CodEtiq, MostraEtiq, 3);
    connect(CodForInic, &QLineEdit::textChanged, this, [this](const QString& t) {
        // In numeric order the name is just the result of the code lookup, so it goes when the
        // code goes. In alphabetic order the name is itself the filter and must stay.
        if (t.isEmpty() && Numerica()) MostraFornec1->clear();
    });
    connect(CodForFim, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty() && Numerica()) MostraFornec2->clear();
    });
    connect(CodTipoPes, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) MostraTipoPes->setCurrentIndex(-1);
    });
    connect(MostraTipoPes, &QComboBox::activated, this, [this](int i) {
        // Index 0 is Física and 1 is Jurídica, as added above, so the field receives "F" or "J".
        // After a choice with the mouse the focus moves on; the keys listed below have their own
        // focus handling in eventFilter and would move it twice.
        CodTipoPes->setText(i == 1 ? "J" : "F");
        const int k = ultimaTecla_;
        if (k != Qt::Key_Tab && k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape && k != Qt::Key_Up &&
            k != Qt::Key_Down)
            focusNextChild();
    });
    // Qt counts rows from 0 and AlternaMarca from 1.
    connect(GridEtiq, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { AlternaMarca(r + 1); });

    // Creation: the register's tables, the listing columns of this screen, the product lines and
    // the label data module with the supplier layouts.
    tabelas_.Carrega(con_);
    // Needs the tables loaded on the line before. filtroCidades_ is still empty, so cities of
    // every state enter the list.
    CarregaCidades();
    {
        std::vector<std::pair<std::string, std::string>> tipos;
        for (tabelas_.tipos.First(); !tabelas_.tipos.Eof(); tabelas_.tipos.Next())
            tipos.emplace_back(plat::Trim(tabelas_.tipos.FieldByName("CODTIPO").AsString()),
                               tabelas_.tipos.FieldByName("DESCTIPO").AsString());
        // Ordered by the description the user reads, the second of the pair; the first is the key
        // the lists are searched by.
        std::sort(tipos.begin(), tipos.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        MostraTipoFor->Preenche(tipos);
    }
    varCorel_ = std::make_unique<TTabelaVarCorel>(con_, "FFILTROFO", "NOMEFORM = 'FFILTROFO'");
    NomeFormVarCorel = "FFILTROFO";
    // Becomes true once the column configuration has been opened through BtConfigClick;
    // MontaColunasConsulta receives it when the listing is built.
    colunasConfiguradas_ = false;
    CarregaPadraoVarCorel(*varCorel_);
    {
        std::vector<std::pair<std::string, std::string>> linhas;
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODLINHA, DESCRICAO FROM CADLINHA ORDER BY DESCRICAO");
        for (q.Open(); !q.Eof(); q.Next())
            linhas.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).IsNull() ? std::string() : q.Fields(1).AsString());
        MostraLinha->Preenche(linhas);
    }
    PageControl->setCurrentWidget(TabSelecao);
    // The module lasts until done() releases it, and FormShow builds it again if the dialog is
    // shown once more. Code that uses dmPesquisa_ depends on the dialog being open.
    dmPesquisa_ = std::make_unique<TFDMPesquisa>(&con_);
    dmPesquisa_->AbreConfigEtiqueta("F");
    auto preencheEtiquetas = [this] {
        std::vector<std::pair<std::string, std::string>> e;
        plat::RowSet& rs = dmPesquisa_->cdsConfigEtiqueta;
        for (rs.First(); !rs.Eof(); rs.Next())
            e.emplace_back(plat::Trim(rs.FieldByName("CODETIQ").AsString()), rs.FieldByName("NOME").AsString());
        MostraEtiq->Preenche(e);
    };
    preencheEtiquetas();

    // The lists' drop-downs too: the form sees their keys first.
    for (QComboBox* c : std::initializer_list<QComboBox*>{MostraTipoFor, MostraCidade, MostraLinha, MostraEtiq, MostraTipoPes})
        c->view()->installEventFilter(this);
    plat::qt::FiltraControlesDaTela(this, this);
    // Installing the same filter again on an object does not make it run twice; Qt moves it to the
    // front, so this screen's handling comes before filters installed earlier on these fields.
    for (QLineEdit* e : {CodForInic, CodForFim, CodTipo, Estado, CodCidade, CodTipoPes, edCodLinha, CodEtiq})
        e->installEventFilter(this);
    resize(560, 430);
    // Centred on the main window, raised by half its top panel.
    if (TMenuPrin* m = TMenuPrin::Instancia()) {
        const QRect r = m->geometry();
        const int painel = m->ToolBar1 ? m->ToolBar1->height() : 0;
        // With a main window of 1280 by 800 at 0,0 and a panel 80 high, the 560 by 430 dialog goes
        // to x = 720 / 2 = 360 and y = 370 / 2 - 40 = 145.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2 - painel / 2);
    }
}

TFFiltroFo::~TFFiltroFo() {
    // Covers a dialog destroyed without passing through done(). varCorel_ is freed right after
    // this body, so the shared pointer must not keep pointing at it; a pointer to another table is
    // left alone.
    if (TabVarCorel && TabVarCorel == varCorel_.get()) TabVarCorel = nullptr;
    if (FFiltroFo == this) FFiltroFo = nullptr;
}

// Refills the city list from the loaded table without a new query. An empty filtroCidades_ lets
// each city in; otherwise the trimmed state has to be equal to it.
void TFFiltroFo::CarregaCidades() {
    std::vector<std::pair<std::string, std::string>> c;
    plat::RowSet& rs = tabelas_.cidades;
    for (rs.First(); !rs.Eof(); rs.Next()) {
        if (!filtroCidades_.empty() && plat::Trim(rs.FieldByName("ESTADO").AsString()) != filtroCidades_) continue;
        c.emplace_back(plat::Trim(rs.FieldByName("CODCIDADE").AsString()), rs.FieldByName("CIDADE").AsString());
    }
    std::sort(c.begin(), c.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    MostraCidade->Preenche(c);
}

// ---------------------------------------------------------------- small helpers

std::string TFFiltroFo::Texto(QLineEdit* e) const { return FromQString(e->text()); }
void TFFiltroFo::SetTexto(QLineEdit* e, const std::string& t) { e->setText(ToQString(t)); }
bool TFFiltroFo::Personalizado() const { return TipoRelatorio->ItemIndex() == 2; }
bool TFFiltroFo::Numerica() const { return TipoOrdem->ItemIndex() == 1; }
bool TFFiltroFo::Enter() const { return ultimaTecla_ == Qt::Key_Return || ultimaTecla_ == Qt::Key_Enter; }

void TFFiltroFo::Foca(QWidget* w) {
    if (w && w->isEnabled()) w->setFocus();
}

void TFFiltroFo::MostraStatus() {
    StatusBar->setText(ToQString("Quantidade de Etiquetas: " + std::to_string(qtdEtiquetas_)));
}

// Takes the fields as they stand at the moment of the call. The range codes and names go in
// exactly as typed, while the remaining text filters are trimmed, so a field with blanks alone
// counts as empty there.
filtrofo::TFiltros TFFiltroFo::Filtros() const {
    filtrofo::TFiltros f;
    f.numerica = Numerica();
    f.codIni = Texto(CodForInic);
    f.codFim = Texto(CodForFim);
    f.nome1 = Texto(MostraFornec1);
    f.nome2 = Texto(MostraFornec2);
    f.codTipo = plat::Trim(Texto(CodTipo));
    f.estado = plat::Trim(Texto(Estado));
    f.codCidade = plat::Trim(Texto(CodCidade));
    f.pessoa = plat::Trim(Texto(CodTipoPes));
    f.codLinha = plat::Trim(Texto(edCodLinha));
    f.ordemCep = SelOrdem->ItemIndex() == 1;
    return f;
}

// ---------------------------------------------------------------- showing and choices

void TFFiltroFo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Fits the choices to the Tag. Tag 2, the labels, allows Personalizado and blocks Total; other
// tags do the reverse. Tag 1 shows its result in the grid, so the report choice and the label
// fields are hidden altogether.
void TFFiltroFo::AjustaModo() {
    const bool etiquetas = Tag == 2;
    TipoRelatorio->Item(2)->setEnabled(etiquetas);
    MostraEtiq->setEnabled(etiquetas && Personalizado());
    TipoRelatorio->Item(1)->setEnabled(!etiquetas);
    if (etiquetas) BtConfig->setEnabled(false);
    const bool semRelatorio = Tag == 1;
    TipoRelatorio->setVisible(!semRelatorio);
    for (QWidget* w : std::initializer_list<QWidget*>{FrameEtiqueta, CodEtiq, MostraEtiq, LbCodEtiq, LbNomeEtiq})
        w->setVisible(!semRelatorio);
}

void TFFiltroFo::FormShow() {
    // Shown again after it was closed: the label data module comes back.
    if (!dmPesquisa_) {
        dmPesquisa_ = std::make_unique<TFDMPesquisa>(&con_);
        dmPesquisa_->AbreConfigEtiqueta("F");
        // done() sets this to true after clearing the column selection; back to false, the next
        // close clears it again.
        limpo_ = false;
        if (FFiltroFo == nullptr) FFiltroFo = this;
    }
    RegistraUsoRotina("FFiltroFo", FromQString(windowTitle()));
    AjustaModo();
    // Comes after AjustaModo, which turns the button off for labels, so it is on whenever the
    // screen opens.
    BtConfig->setEnabled(true);
    TipoOrdemClick();
}

// Switches the range between codes and names. Both pairs are emptied first, so a limit typed for
// one order cannot stay behind and filter the other.
void TFFiltroFo::TipoOrdemClick() {
    for (QLineEdit* e : {CodForInic, CodForFim, MostraFornec1, MostraFornec2}) e->clear();
    const bool numerica = Numerica();
    CodForInic->setEnabled(numerica);
    CodForFim->setEnabled(numerica);
    MostraFornec1->setEnabled(!numerica);
    MostraFornec2->setEnabled(!numerica);
    // In numeric order the names are filled in by BuscaFornecedor and cannot be typed; in
    // alphabetic order they are the limits and the codes are closed.
    MostraFornec1->setReadOnly(numerica);
    MostraFornec2->setReadOnly(numerica);
    Foca(numerica ? CodForInic : MostraFornec1);
}

// Only the Personalizado report uses a label layout, so the layout fields and BtConfig follow that
// choice, and the focus goes straight to the code that Ok will ask for.
void TFFiltroFo::TipoRelatorioClick() {
    const bool p = Personalizado();
    for (QWidget* w : std::initializer_list<QWidget*>{FrameEtiqueta, LbCodEtiq, LbNomeEtiq, CodEtiq, MostraEtiq, BtConfig})
        w->setEnabled(p);
    if (p) {
        Foca(CodEtiq);
    } else {
        CodEtiq->clear();
        // Comes after the clear, whose textChanged can set an empty key; in the other order "0"
        // would be overwritten.
        MostraEtiq->SetChave("0");
    }
}

// ---------------------------------------------------------------- field checks

bool TFFiltroFo::BuscaFornecedor(QLineEdit* codigo, QLineEdit* nome) {
    // Looks up one range limit by its six-character code. When found, the field is rewritten in
    // that form and the name shown, a null name as empty text. When not, the code is emptied, the
    // focus returns to it and false tells the caller to stop.
    const std::string c = StrZero(plat::Trim(Texto(codigo)), 6);
    plat::db::Query q(con_);
    q.SetSQL(" Select fornece.codfornec,          fornece.nome        from fornece               where "
             "fornece.codfornec = :PCODFORNEC");
    q.ParamByName("PCODFORNEC").AsString(c);
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Information, "Fornecedor não encontrado!");
        codigo->clear();
        Foca(codigo);
        return false;
    }
    SetTexto(codigo, c);
    SetTexto(nome, q.FieldByName("NOME").IsNull() ? std::string() : q.FieldByName("NOME").AsString());
    return true;
}

// An empty code opens the supplier search, and a typed one is looked up when the order is numeric.
// Closing the search without a choice still returns true: the start of the range may stay open.
bool TFFiltroFo::CodForInicExit() {
    if (plat::Trim(Texto(CodForInic)).empty()) {
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
        if (PesquisaFornecedor()) PesquisaFornecedor()(this);
        if (!CodFornecSelecionado.empty()) {
            SetTexto(CodForInic, CodFornecSelecionado);
            SetTexto(MostraFornec1, NomeFornecSelecionado);
        }
        // Emptied after use too, so that a later search cancelled by the user is not taken for
        // this choice.
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
        return true;
    }
    if (Numerica()) return BuscaFornecedor(CodForInic, MostraFornec1);
    return true;
}

bool TFFiltroFo::CodForFimExit() {
    if (plat::Trim(Texto(CodForFim)).empty()) {
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
        if (PesquisaFornecedor()) PesquisaFornecedor()(this);
        // Copied before the shared fields are emptied, because the choice is still needed below
        // for the field and the range check.
        const std::string codigo = CodFornecSelecionado, nome = NomeFornecSelecionado;
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
        // Nothing chosen is no error, so the result is true, but the focus stays on the final
        // code.
        if (codigo.empty()) {
            Foca(CodForFim);
            return true;
        }
        SetTexto(CodForFim, codigo);
        SetTexto(MostraFornec2, nome);
    } else if (Numerica() && !BuscaFornecedor(CodForFim, MostraFornec2)) {
        return false;
    }
    // The codes are compared as text, which agrees with their numeric order while both have the
    // same width, as after StrZero with 6: "000200" > "000150" is refused. An empty initial code
    // is smaller than any other text, so an open start passes.
    if (!Texto(CodForFim).empty() && Texto(CodForInic) > Texto(CodForFim)) {
        Foca(CodForFim);
        CodForFim->clear();
        plat::ShowMessage(plat::MsgKind::Information, "Fornecedor inicial não pode ser maior que fornecedor final!");
        return false;
    }
    return true;
}

// An empty or disabled type means no filter and passes. Otherwise the code is written back in its
// three-character form before the check, so the field shows the same text the query will receive.
bool TFFiltroFo::CodTipoExit() {
    if (!CodTipo->isEnabled() || plat::Trim(Texto(CodTipo)).empty()) return true;
    const std::string c = StrZero(plat::Trim(Texto(CodTipo)), 3);
    SetTexto(CodTipo, c);
    if (tabelas_.tipos.Locate("CODTIPO", plat::Variant(c))) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Tipo de fornecedor inválido!", kAviso);
    CodTipo->clear();
    Foca(CodTipo);
    return false;
}

bool TFFiltroFo::EstadoExit() {
    bool ok = true;
    const std::string uf = plat::Trim(Texto(Estado));
    if (Estado->isEnabled() && !uf.empty() && !tabelas_.estados.Locate("ESTADO", plat::Variant(uf))) {
        plat::ShowMessage(plat::MsgKind::Warning, "Estado inválido!", kAviso);
        Estado->clear();
        Foca(Estado);
        ok = false;
    }
    // The field is read again here because a refused state has just been cleared: the filter then
    // becomes empty and the city list opens to every state instead of keeping the refused one.
    filtroCidades_ = plat::Trim(Texto(Estado));
    CarregaCidades();
    return ok;
}

bool TFFiltroFo::CodCidadeExit() {
    if (!CodCidade->isEnabled() || plat::Trim(Texto(CodCidade)).empty()) return true;
    const std::string c = StrZero(plat::Trim(Texto(CodCidade)), 5);
    SetTexto(CodCidade, c);
    plat::RowSet& rs = tabelas_.cidades;
    // Searched row by row because the code and the state filter must match in the same record; a
    // city that exists in another state is refused while a state is set.
    for (rs.First(); !rs.Eof(); rs.Next())
        if (plat::Trim(rs.FieldByName("CODCIDADE").AsString()) == c &&
            (filtroCidades_.empty() || plat::Trim(rs.FieldByName("ESTADO").AsString()) == filtroCidades_))
            return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Código da Cidade não Cadastrado!", kAviso);
    CodCidade->clear();
    Foca(CodCidade);
    return false;
}

bool TFFiltroFo::CodTipoPesExit() {
    const std::string t = plat::Trim(Texto(CodTipoPes));
    if (CodTipoPes->isEnabled() && !t.empty() && t != "F" && t != "J") {
        plat::ShowMessage(plat::MsgKind::Warning, "Tipo de pessoa inválido!", kAviso);
        MostraTipoPes->setCurrentIndex(-1);
        Foca(CodTipoPes);
        return false;
    }
    // setCurrentIndex does not emit activated, so aligning the list does not write back to the
    // code or move the focus.
    if (t == "F") MostraTipoPes->setCurrentIndex(0);
    if (t == "J") MostraTipoPes->setCurrentIndex(1);
    // The focus jumps to Ok after a valid code. An empty code left with Enter is the exception:
    // there the focus has to go on to the list, which then drops down.
    if (!BtOk->hasFocus() && (!t.empty() || !saidaComEnter_)) Foca(BtOk);
    return true;
}

bool TFFiltroFo::edCodLinhaExit() {
    const std::string c = plat::Trim(Texto(edCodLinha));
    if (c.empty()) return true;
    int codigo = 0;
    // CODLINHA is compared as an integer, so text that is no number is cleared here and does not
    // reach the query.
    if (!plat::TryStrToInt(c, codigo)) {
        edCodLinha->clear();
        return false;
    }
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODLINHA FROM CADLINHA WHERE CODLINHA = :PCODLINHA");
    q.ParamByName("PCODLINHA").AsInteger(codigo);
    q.Open();
    if (!q.Eof()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Linha inválida!", kAviso);
    edCodLinha->clear();
    Foca(edCodLinha);
    return false;
}

bool TFFiltroFo::CodEtiqExit() {
    const std::string c = plat::Trim(Texto(CodEtiq));
    if (c.empty()) return true;
    // An empty code has passed above; it is BtOkClick that insists on one for the Personalizado
    // report.
    if (dmPesquisa_->existeEtiqueta(c, "F")) {
        SetTexto(CodEtiq, StrZero(c, 3));
        // Set directly because textChanged stays silent when the field already holds this text,
        // and the list could then keep another key.
        MostraEtiq->SetChave(StrZero(c, 3));
        return true;
    }
    plat::ShowMessage(plat::MsgKind::Warning, "Etiqueta não cadastrada!");
    CodEtiq->clear();
    Foca(CodEtiq);
    return false;
}

// Maps the widget being left to its check; one without a check passes. eventFilter ignores the
// result, since the checks themselves show the message and send the focus back.
bool TFFiltroFo::ValidaCampo(QWidget* w) {
    if (w == CodForInic) return CodForInicExit();
    if (w == CodForFim) return CodForFimExit();
    if (w == CodTipo) return CodTipoExit();
    if (w == Estado) return EstadoExit();
    if (w == CodCidade) return CodCidadeExit();
    if (w == CodTipoPes) return CodTipoPesExit();
    if (w == edCodLinha) return edCodLinhaExit();
    if (w == CodEtiq) return CodEtiqExit();
    // Leaving a list runs the check of its code.
    if (w == MostraTipoFor) return CodTipoExit();
    if (w == MostraCidade) return CodCidadeExit();
    if (w == MostraTipoPes) return CodTipoPesExit();
    if (w == MostraLinha) return edCodLinhaExit();
    if (w == MostraEtiq) return CodEtiqExit();
    return true;
}

// ---------------------------------------------------------------- "&Ok" and the outputs

void TFFiltroFo::BtOkClick() {
    // The layout is demanded before the filters are looked at, so nothing is queried for a label
    // that cannot be chosen later.
    if (Personalizado() && plat::Trim(Texto(CodEtiq)).empty()) {
        plat::ShowMessage(plat::MsgKind::Information, "Informe qual etiqueta.");
        return;
    }
    if (Tag == 2) BtImp->setEnabled(true);
    // The first failing check ends the chain, so the user gets one message at a time. The state
    // comes before the city because EstadoExit sets the filter that CodCidadeExit checks against.
    if (!CodTipoExit() || !EstadoExit() || !CodCidadeExit() || !CodTipoPesExit()) return;
    BtConfig->setEnabled(false);
    // Keeps a second Ok from starting while a result is up; PLimpaTela or VoltaAosFiltros turns
    // the button on again.
    BtOk->setEnabled(false);
    if (Tag == 2) {
        if (PMontaSelecaoEtiqueta()) PPreencheGradeEtiqueta();
        return;
    }
    const int tipo = TipoRelatorio->ItemIndex();
    // Both tags build the same columns here and differ in the output: Tag 1 stays in the grid, Tag
    // 0 goes on to the printer.
    if ((Tag == 0 || Tag == 1) && tipo == 0) {
        if (!MontaColunasConsulta(consulta_, colunasConfiguradas_, *varCorel_)) {
            plat::ShowMessage(plat::MsgKind::Warning, "Não existem campos definidos para este relatório.", kAviso);
            return;
        }
        if (Tag == 1) PMostraConsulta();
        else PImprimeTabulado();
        return;
    }
    if (Tag == 0 && tipo == 1) {
        PMontaSelecao();
        PImprimeTotal();
        return;
    }
    PLimpaTela();
}

void TFFiltroFo::PMontaSelecao() {
    filtrofo::Abre(con_, filtrofo::MontaSelecao(Filtros()), *queryFor_);
    // The total report reads queryFor_ directly, so the grid rows are not built for it.
    if (TipoRelatorio->ItemIndex() == 1 && Tag != 2) return;
    // Fills rows for the columns already set up in consulta_, so MontaColunasConsulta has to run
    // first, as BtOkClick does.
    filtrofo::PreencheGrade(consulta_, *queryFor_, tabelas_, con_, CodEmpresaLogada);
}

bool TFFiltroFo::PMontaSelecaoEtiqueta() {
    filtrofo::Abre(con_, filtrofo::MontaSelecaoEtiqueta(Filtros()), *queryFor_);
    // An empty result resets the whole screen, which also turns Ok back on; false keeps the caller
    // from showing an empty grid.
    if (queryFor_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há dados para estes filtros!");
        btLimparClick();
        return false;
    }
    return true;
}

void TFFiltroFo::PPreencheGradeEtiqueta() {
    const bool p = Personalizado();
    // Every supplier found starts marked, so the count of labels begins at the number of records.
    // From then on it follows the marked rows, not the quantities typed in them.
    qtdEtiquetas_ = queryFor_->RecordCount();
    // clear() drops the headers as well as the cells, so the titles are set again below.
    GridEtiq->clear();
    GridEtiq->setColumnCount(p ? 4 : 3);
    GridEtiq->setRowCount(0);
    int r = 0;
    for (queryFor_->First(); !queryFor_->Eof(); queryFor_->Next(), ++r) {
        GridEtiq->insertRow(r);
        SetCelula(GridEtiq, r, 0, "*");
        SetCelula(GridEtiq, r, 1, queryFor_->FieldByName("CODFORNEC").AsString());
        SetCelula(GridEtiq, r, 2, queryFor_->FieldByName("NOME").IsNull() ? std::string() : queryFor_->FieldByName("NOME").AsString());
        if (p) SetCelula(GridEtiq, r, 3, "1");
    }
    QStringList titulos{"Sel", ToQString("Código"), "Nome"};
    if (p) titulos << "Qtd";
    GridEtiq->setHorizontalHeaderLabels(titulos);
    const int larguras[] = {17, 72, 335, 64};
    for (int c = 0; c < GridEtiq->columnCount(); ++c) GridEtiq->setColumnWidth(c, larguras[c]);
    plat::qt::ColunasCabemOTexto(*GridEtiq);
    if (p) {
        // Personalizado gets a blank, unmarked row at the end for adding suppliers. After 3
        // records r is 3: the row goes in at index 3, and LimpaLinhaEtiqueta, counting from 1,
        // receives 4.
        GridEtiq->insertRow(r);
        LimpaLinhaEtiqueta(r + 1);
    }
    MostraStatus();
    GridVendas->hide();
    GridEtiq->show();
    PageControl->setCurrentWidget(TabVisualizacao);
    BtImp->setEnabled(true);
}

void TFFiltroFo::PMostraConsulta() {
    PMontaSelecao();
    FinalizaColunasConsulta(consulta_);
    MostraGradeConsulta(consulta_, GridVendas, GridTot, GridAux);
    GridEtiq->hide();
    GridVendas->show();
    PageControl->setCurrentWidget(TabVisualizacao);
    GridVendas->setFocus();
    BtConfig->setEnabled(false);
    BtOk->setEnabled(false);
    // The listing is an end state: the filters stay hidden until btLimpar or Esc brings them back
    // through PLimpaTela.
    for (QWidget* w : std::initializer_list<QWidget*>{TipoOrdem, GrupoSelecao, TipoRelatorio}) w->hide();
}

void TFFiltroFo::PImprimeTabulado() {
    PMontaSelecao();
    MostraGradeConsulta(consulta_, GridVendas, GridTot, GridAux);
    GridEtiq->hide();
    GridVendas->show();
    PageControl->setCurrentWidget(TabVisualizacao);
    // Lets the grid be painted before the print question opens on top of it.
    QApplication::processEvents();
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C") {
        PLimpaTela();
        return;
    }
    TPrintFast p;
    p.SetPreview(escolha == "V");
    p.SetPageHeader(true);
    filtrofo::PreparaCabecalhoTabulado(p, consulta_);
    try {
        ConfiguraRelatorio(p, "FCdForne");
        filtrofo::ImprimeTabulado(p, consulta_);
    } catch (...) {
        // Ok was turned off when the listing began, so the screen is made usable before the error
        // goes on to the caller. PLimpaTela would also erase the filters.
        VoltaAosFiltros();
        throw;
    }
    PLimpaTela();
}

// A listing the printer refused: the selection as it was before Ok, its filters kept, so Ok prints
// it again at once.
void TFFiltroFo::VoltaAosFiltros() {
    // The rows and totals go, but the filter fields and the order and report choices are not
    // touched. That is the difference from PLimpaTela.
    consulta_.linhas.clear();
    consulta_.totais.clear();
    GridVendas->clearContents();
    GridVendas->setRowCount(2);
    GridTot->clearContents();
    GridAux->setRowCount(0);
    GridVendas->hide();
    GridEtiq->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{TipoOrdem, TipoRelatorio, GrupoSelecao}) w->show();
    BtOk->setEnabled(true);
    BtConfig->setEnabled(Tag != 2);
    PageControl->setCurrentWidget(TabSelecao);
    Foca(BtOk);
}

// Expects queryFor_ to be open already; BtOkClick runs PMontaSelecao just before. Cancelling the
// print question clears the screen as a finished print does.
void TFFiltroFo::PImprimeTotal() {
    QApplication::processEvents();
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C") {
        PLimpaTela();
        return;
    }
    // Built on the first total report and reused for later ones until done() frees it.
    if (!listaFornece_) listaFornece_ = std::make_unique<TFListaFornece>();
    TFListaFornece& l = *listaFornece_;
    l.NomeEmpresa = NomeEmpresaRelatorio;
    l.NomeSistema = NomeSistemaRelatorio;
    l.LbTotal = "Total de registros ..: " + std::to_string(queryFor_->RecordCount());
    l.Tabelas.Carrega(con_);
    l.Prepara(*queryFor_);
    try {
        if (SaidaTotal()) SaidaTotal()(l, escolha);
    } catch (...) {
        VoltaAosFiltros();
        throw;
    }
    PLimpaTela();
}

void TFFiltroFo::BtImpClick() {
    if (Personalizado()) {
        const std::string cod = StrZero(plat::Trim(Texto(CodEtiq)), 3);
        dmPesquisa_->contaCamposEtiqueta(cod, "F");
        plat::RowSet& l = dmPesquisa_->ConfigEtiquetaPesq;
        // A layout that was not found, or a result without the COMANDO column, gives an empty
        // command and ends in the message below. The grid stays as it was, so the marks are not
        // lost.
        const std::string comando = l.IsEmpty() || l.FieldIndex("COMANDO") < 0 ? std::string()
                                                                                 : l.FieldByName("COMANDO").AsString();
        // A command other than what the layout screen writes counts as not configured.
        if (plat::Trim(comando).empty() || !ComandoEtiquetaValido(con_, comando, "F")) {
            plat::ShowMessage(plat::MsgKind::Custom, etqselecao::kNaoConfigurada);
            return;
        }
        PEtiquetaPersonalizada();
        PLimpaTela();
        return;
    }
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C") {
        show();
        return;
    }
    // PImprimeEtiquetas takes no argument; it reads the answer from here to choose between preview
    // and printer.
    EscolhaTelaImp().acao = escolha;
    PImprimeEtiquetas();
}

void TFFiltroFo::PImprimeEtiquetas() {
    if (queryFor_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há dados para gerar etiqueta!");
        btLimparClick();
        return;
    }
    const etqselecao::TLayoutTabEtq layout = etqselecao::LeTabEtq(con_, "2");
    std::string motivo;
    // When the layout does not fit, the reason is shown and the grid is kept, marks included.
    if (!etqselecao::CabeNaArea(layout, motivo)) {
        plat::ShowMessage(plat::MsgKind::Warning, motivo);
        return;
    }
    TPrintFast p;
    p.SetPreview(EscolhaTelaImp().acao == "V");
    p.SetPageHeader(false);
    p.PageWidth = etqselecao::LarguraPaginaTexto(layout);
    p.NomeRelatorio = "Etiquetas de Fornecedores";
    ConfiguraRelatorio(p, "FFiltroFo");
    // Position r of marcados stands for record r of queryFor_. This holds because adding and
    // deleting rows is limited to the Personalizado report, which prints by another path; a change
    // that lets rows move here would print the wrong suppliers.
    std::vector<bool> marcados;
    for (int r = 0; r < GridEtiq->rowCount(); ++r) marcados.push_back(Celula(GridEtiq, r, 0) == "*");
    etqselecao::ImprimeEtiquetasTexto(p, layout, *queryFor_, marcados, "FORNECE",
                                      [this](const std::string& nome) { return tabelas_.Tabela(nome); });
    p.finaliza();
    PLimpaTela();
}

// Takes its suppliers from the grid and not from queryFor_, since the user can add and remove rows
// for this report. Unmarked rows and the blank row at the end are skipped.
void TFFiltroFo::PEtiquetaPersonalizada() {
    const std::string cod = StrZero(plat::Trim(Texto(CodEtiq)), 3);
    etiquetas::TConfigEtiqueta layout;
    if (!etiquetas::LeConfigEtiqueta(con_, cod, layout, "F")) return;
    dmPesquisa_->carregaCamposEtiqueta(cod);
    std::vector<etqselecao::TPedidoEtiqueta> pedidos;
    for (int r = 0; r < GridEtiq->rowCount(); ++r) {
        const std::string codigo = plat::Trim(Celula(GridEtiq, r, 1));
        if (Celula(GridEtiq, r, 0) != "*" || codigo.empty()) continue;
        // A marked row without a quantity prints one label, as marking it would have written.
        const std::string qtd = plat::Trim(Celula(GridEtiq, r, 3));
        // A quantity of "5" asks for 5 labels; a blank one, or one that is no number, asks for 1.
        pedidos.push_back({codigo, qtd.empty() ? 1 : plat::StrToIntDef(qtd, 1)});
    }
    plat::report::DisplayList lista;
    // The sheets are shown only when printing reports success and an output function is set.
    if (etqselecao::ImprimeEtiquetasConfiguradas(con_, layout, "F", pedidos,
                                                 etqselecao::CamposDoModulo(*dmPesquisa_), lista) &&
        SaidaEtiquetas())
        SaidaEtiquetas()(lista);
}

// ---------------------------------------------------------------- label grid editing

void TFFiltroFo::LimpaLinhaEtiqueta(int linha) {
    // linha counts from 1, so row 4 is table index 3. The empty text in column 0 also unticks the
    // box, but the label count is left to the caller.
    for (int c = 0; c < GridEtiq->columnCount(); ++c) SetCelula(GridEtiq, linha - 1, c, "");
}

// Rows count from 1. With no current cell the Space key arrives as -1 + 1 = 0 and is dropped by
// this check.
void TFFiltroFo::AlternaMarca(int linha) {
    if (linha < 1 || linha > GridEtiq->rowCount()) return;
    const bool marcado = Celula(GridEtiq, linha - 1, 0) == "*";
    SetCelula(GridEtiq, linha - 1, 0, marcado ? "" : "*");
    qtdEtiquetas_ += marcado ? -1 : 1;
    MostraStatus();
}

// Enter on a row of the Personalizado grid: a typed code is looked up, an empty one opens the
// supplier search, and a supplier found fills and marks the row. Other reports keep their rows
// fixed.
void TFFiltroFo::EnterGradeEtiqueta() {
    if (!Personalizado()) return;
    const int r = GridEtiq->currentRow();
    if (r < 0) return;
    const std::string codigo = plat::Trim(Celula(GridEtiq, r, 1));
    auto marca = [this, r](const std::string& cod, const std::string& nome) {
        SetCelula(GridEtiq, r, 1, cod);
        SetCelula(GridEtiq, r, 2, nome);
        // A typed quantity survives Enter only in its own column. With 5 in column 3, Enter there
        // keeps 5, while Enter on the code column sets it back to 1.
        const bool editandoQtd = GridEtiq->currentColumn() == 3 && !plat::Trim(Celula(GridEtiq, r, 3)).empty();
        if (!editandoQtd) SetCelula(GridEtiq, r, 3, "1");
        // Counted only when the mark is new, so pressing Enter twice on one row does not raise the
        // total twice.
        if (Celula(GridEtiq, r, 0) != "*") {
            SetCelula(GridEtiq, r, 0, "*");
            ++qtdEtiquetas_;
        }
        MostraStatus();
    };
    if (!codigo.empty()) {
        const std::string c = StrZero(codigo, 6);
        plat::db::Query q(con_);
        q.SetSQL(" Select fornece.codfornec,          fornece.nome        from fornece               where "
                 "fornece.codfornec = :PCODFORNEC");
        q.ParamByName("PCODFORNEC").AsString(c);
        q.Open();
        if (q.Eof()) {
            plat::ShowMessage(plat::MsgKind::Information, "Fornecedor não Encontrado");
            // Has to come before the row is cleared, because clearing removes the mark that tells
            // whether it was counted.
            if (Celula(GridEtiq, r, 0) == "*") --qtdEtiquetas_;
            LimpaLinhaEtiqueta(r + 1);
            MostraStatus();
        } else {
            marca(c, q.FieldByName("NOME").IsNull() ? std::string() : q.FieldByName("NOME").AsString());
        }
    } else {
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
        if (PesquisaFornecedor()) PesquisaFornecedor()(this);
        if (!CodFornecSelecionado.empty()) marca(CodFornecSelecionado, NomeFornecSelecionado);
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
    }
    const int ultima = GridEtiq->rowCount() - 1;
    // Keeps a blank row at the end for the next supplier. When the last of 4 rows, index 3, has a
    // code, a row goes in at index 4 and is cleared as number 5.
    if (!plat::Trim(Celula(GridEtiq, ultima, 1)).empty()) {
        GridEtiq->insertRow(ultima + 1);
        LimpaLinhaEtiqueta(ultima + 2);
    }
    // Leaves the cursor on the code column of the blank row, ready for the next supplier.
    GridEtiq->setCurrentCell(GridEtiq->rowCount() - 1, 1);
}

void TFFiltroFo::DeleteGradeEtiqueta() {
    if (!Personalizado()) return;
    const int r = GridEtiq->currentRow();
    // The blank row has no code and is not deleted, so the place for new entries remains.
    if (r < 0 || plat::Trim(Celula(GridEtiq, r, 1)).empty()) return;
    if (plat::ShowMessage(plat::MsgKind::Confirmation, "Confirma exclusão do item ?", {},
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) != plat::MsgButton::Yes)
        return;
    // Read before removeRow, after which index r belongs to the following row.
    const bool marcado = Celula(GridEtiq, r, 0) == "*";
    GridEtiq->removeRow(r);
    // The grid keeps at least one row, otherwise there would be no cell to type a new code into.
    if (GridEtiq->rowCount() == 0) {
        GridEtiq->insertRow(0);
        LimpaLinhaEtiqueta(1);
    }
    // The count follows the rows that print.
    if (marcado) --qtdEtiquetas_;
    MostraStatus();
}

// ---------------------------------------------------------------- clear, configure, keys, close

void TFFiltroFo::btLimparClick() {
    PageControl->setCurrentWidget(TabSelecao);
    PLimpaTela();
    Foca(TipoOrdem);
    AjustaModo();
    // PLimpaTela leaves the button off, because TipoRelatorioClick closes it for a report other
    // than Personalizado; after Limpar it is available again.
    BtConfig->setEnabled(true);
    // Runs last, so the focus ends on MostraFornec1: PLimpaTela has just gone back to alphabetic
    // order.
    TipoOrdemClick();
}

void TFFiltroFo::PLimpaTela() {
    // Emptying a code that held text also empties its list through textChanged; that is how the
    // line and layout lists follow without a line of their own below.
    for (QLineEdit* e : {CodForInic, MostraFornec1, CodForFim, MostraFornec2, CodTipo, Estado, CodCidade, CodTipoPes,
                         edCodLinha, CodEtiq})
        e->clear();
    MostraTipoFor->SetChave("");
    MostraCidade->SetChave("");
    MostraTipoPes->setCurrentIndex(-1);
    StatusBar->clear();
    qtdEtiquetas_ = 0;
    consulta_.linhas.clear();
    consulta_.totais.clear();
    GridVendas->clearContents();
    GridVendas->setRowCount(2);
    GridTot->clearContents();
    GridEtiq->clearContents();
    GridEtiq->setRowCount(2);
    GridAux->setRowCount(0);
    for (QWidget* w : std::initializer_list<QWidget*>{TipoOrdem, TipoRelatorio, GrupoSelecao}) w->show();
    BtOk->setEnabled(true);
    BtConfig->setEnabled(Tag != 2);
    GridEtiq->hide();
    GridVendas->hide();
    BtImp->setEnabled(false);
    PageControl->setCurrentWidget(TabSelecao);
    TipoOrdem->SetItemIndex(0);
    TipoRelatorio->SetItemIndex(0);
    // Brings the label fields in line with the first report choice that was just set.
    TipoRelatorioClick();
    Foca(TipoOrdem);
    // Comes after TipoRelatorioClick because the Tag has the last word on what is shown and
    // enabled.
    AjustaModo();
}

void TFFiltroFo::BtConfigClick() {
    if (!Personalizado()) {
        // For the listings the button opens the column configuration; for Personalizado it opens
        // the label layouts further down.
        colunasConfiguradas_ = true;
        if (AbreConfigVendas()) AbreConfigVendas()(*this);
        Foca(TipoOrdem);
        return;
    }
    // An unknown layout code stops here with its message, while an empty one passes and opens the
    // configuration without a layout.
    if (!CodEtiqExit()) return;
    if (AbreConfigEtiquetas()) AbreConfigEtiquetas()(*this, Texto(CodEtiq));
    // Read again because the configuration may have added, renamed or removed layouts, and the
    // list has to show what can be chosen now.
    dmPesquisa_->AbreConfigEtiqueta("F");
    std::vector<std::pair<std::string, std::string>> e;
    plat::RowSet& rs = dmPesquisa_->cdsConfigEtiqueta;
    for (rs.First(); !rs.Eof(); rs.Next())
        e.emplace_back(plat::Trim(rs.FieldByName("CODETIQ").AsString()), rs.FieldByName("NOME").AsString());
    MostraEtiq->Preenche(e);
}

// Ties keys to focus changes. A key is noted in ultimaTecla_ as it goes down, the focus change it
// causes finds it there in FocusOut, and its release sets it back to 0. A mouse click that moves
// the focus later therefore finds no key and does not run ValidaCampo.
bool TFFiltroFo::eventFilter(QObject* obj, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(obj);
    // A widget of this screen, a drop-down window of its lists included.
    auto daTela = [this](QWidget* x) {
        for (QWidget* p = x; p; p = p->parentWidget())
            if (p == this) return true;
        return false;
    };
    // An open list acts on a key before it is pressed (Enter chooses, Esc closes): the key counts
    // as the last one from then.
    if (event->type() == QEvent::ShortcutOverride && w && daTela(w))
        ultimaTecla_ = static_cast<QKeyEvent*>(event)->key();
    // Esc on an open list: the list's own handling would close it before the key is pressed, and
    // the key would then close the screen. The form keeps the key and decides below.
    if (event->type() == QEvent::ShortcutOverride && w && daTela(w) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (MostraTipoFor->Aberta() || MostraCidade->Aberta() || MostraLinha->Aberta() || MostraEtiq->Aberta() ||
         (MostraTipoPes->view() && MostraTipoPes->view()->isVisible()))) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which
        // reaches the Escape case below.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && w && daTela(w)) {
        auto* k = static_cast<QKeyEvent*>(event);
        ultimaTecla_ = k->key();
        const bool naGradeEtiq = w == GridEtiq || GridEtiq->isAncestorOf(w);
        const bool naGrade = naGradeEtiq || w == GridVendas || GridVendas->isAncestorOf(w);
        const bool listaAberta = MostraTipoFor->Aberta() || MostraCidade->Aberta() || MostraLinha->Aberta() ||
                                 MostraEtiq->Aberta();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (naGradeEtiq) {
                // The key came from an open cell editor. Qt needs it to store the typed text, so
                // the row is handled by an Enter on the grid itself.
                if (w != GridEtiq) return false;
                EnterGradeEtiqueta();
                return true;
            }
            // Buttons have auto-default off, so Enter on a focused one has to be turned into a
            // click here.
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                b->click();
                return true;
            }
            if (listaAberta || (MostraTipoPes->view() && MostraTipoPes->view()->isVisible())) return false;
            // The move triggers FocusOut while Enter is still the last key, and that runs the
            // check of the field being left.
            focusNextChild();
            return true;
        case Qt::Key_Space:
            if (naGradeEtiq && w == GridEtiq) {
                AlternaMarca(GridEtiq->currentRow() + 1);
                return true;
            }
            return false;
        case Qt::Key_Delete:
            if (naGradeEtiq && w == GridEtiq) {
                DeleteGradeEtiqueta();
                return true;
            }
            return false;
        case Qt::Key_Up:
            // In these places Up moves through rows or items; elsewhere it goes back one field.
            if (listaAberta || naGrade || w == MostraLinha) return false;
            focusPreviousChild();
            return true;
        case Qt::Key_Escape: {
            const bool pessoaAberta = MostraTipoPes->view() && MostraTipoPes->view()->isVisible();
            const bool gradeVisivel = GridEtiq->isVisible() || GridVendas->isVisible();
            // Nothing open: the screen goes. An open column configuration is closed before the
            // screen, which owns the table it works on.
            const bool fecha = !listaAberta && !pessoaAberta && !gradeVisivel;
            if (FConfigVendas) {
                FConfigVendas->close();
            } else if (gradeVisivel) {
                btLimparClick();
            } else if (MostraTipoFor->Aberta() || MostraCidade->Aberta() || pessoaAberta) {
                // An open list is closed with its code emptied.
                QLineEdit* codigo = MostraTipoFor->Aberta() ? CodTipo : MostraCidade->Aberta() ? CodCidade : CodTipoPes;
                MostraTipoFor->hidePopup();
                MostraCidade->hidePopup();
                MostraTipoPes->hidePopup();
                codigo->clear();
                Foca(codigo);
            } else if (listaAberta) {
                // The line and layout lists only close.
                MostraLinha->hidePopup();
                MostraEtiq->hidePopup();
            }
            if (fecha) close();
            return true;
        }
        default: return false;
        }
    }
    if (event->type() == QEvent::KeyRelease && w && daTela(w)) {
        ultimaTecla_ = 0;
        return false;
    }
    // A click into the last code forgets the key, so leaving it after the click checks nothing.
    if (event->type() == QEvent::MouseButtonRelease && obj == CodForFim) ultimaTecla_ = 0;
    if (event->type() == QEvent::FocusIn && enterNaTroca_) {
        // Serves a single focus change: FocusOut sets it and the next FocusIn uses it up.
        enterNaTroca_ = false;
        // Entering a list with Enter while its code is empty drops it down.
        if (obj == MostraTipoFor && Texto(CodTipo).empty()) MostraTipoFor->AbreDescendo();
        else if (obj == MostraCidade && Texto(CodCidade).empty()) MostraCidade->AbreDescendo();
        else if (obj == MostraLinha && Texto(edCodLinha).empty()) MostraLinha->AbreDescendo();
        else if (obj == MostraTipoPes && Texto(CodTipoPes).empty()) {
            // Gives the opened list a selected entry. The code field stays empty until the user
            // actually chooses, since this does not emit activated.
            MostraTipoPes->setCurrentIndex(0);
            MostraTipoPes->showPopup();
        }
    }
    // Has to be noted before the check below, which sets ultimaTecla_ to 0, and on which the
    // FocusIn that follows still depends.
    if (event->type() == QEvent::FocusOut) enterNaTroca_ = Enter();
    // A list dropping down takes the focus for a moment: its field is not left.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return QDialog::eventFilter(obj, event);
    if (event->type() == QEvent::FocusOut && !validando_) {
        QWidget* e = qobject_cast<QLineEdit*>(obj);
        // A list counts as a field as well, and ValidaCampo sends it to the check of its code.
        for (QComboBox* c : std::initializer_list<QComboBox*>{MostraTipoFor, MostraCidade, MostraTipoPes, MostraLinha, MostraEtiq})
            if (obj == c) e = c;
        if (e) {
            // Tab checks a typed field as Enter does (what Enter opens on an empty one stays its own).
            auto* edicao = qobject_cast<QLineEdit*>(e);
            const bool tab = ultimaTecla_ == Qt::Key_Tab && edicao && !plat::Trim(Texto(edicao)).empty();
            if (e == Estado && !Enter() && !tab) {
                // Leaving the state by any other key only filters the cities.
                filtroCidades_ = plat::Trim(Texto(Estado));
                CarregaCidades();
                return false;
            }
            if (Enter() || tab) {
                // The key is spent before the check, so the focus sent back checks nothing else.
                saidaComEnter_ = Enter();
                ultimaTecla_ = 0;
                // Messages and focus moves made by a check cause further FocusOut events; the flag
                // keeps those from starting another check inside this one.
                validando_ = true;
                ValidaCampo(e);
                saidaComEnter_ = false;
                validando_ = false;
            }
        }
    }
    return QDialog::eventFilter(obj, event);
}

// Every way out (close, Escape, the window's button) ends here.
void TFFiltroFo::done(int r) {
    // The tests for null and for limpo_ let this run more than once without releasing or clearing
    // again.
    if (dmPesquisa_) {
        dmPesquisa_->FechaConfigEtiqueta();
        dmPesquisa_.reset();
    }
    if (varCorel_ && !limpo_) LimpaSelecaoVarCorel(*varCorel_);
    limpo_ = true;
    // varCorel_ stays alive until the dialog is destroyed, but other code must not go on using
    // this screen's table once it is closed.
    if (TabVarCorel == varCorel_.get()) TabVarCorel = nullptr;
    listaFornece_.reset();
    // From here on Executa builds a new dialog instead of reusing one that is closing.
    if (FFiltroFo == this) FFiltroFo = nullptr;
    QDialog::done(r);
    // Under exec() the attribute is off, as QDialog takes it away and does the deleting itself;
    // this line serves a dialog shown in another way.
    if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}
