/*
 * Draws one customer's history on a tabbed frame: THistoricoDados runs the statements and works
 * out the figures, and the code here turns them into labels, string tables and grids bound to row
 * sets. Selecting a tab leads to FHistoricoCliChange, which reads that tab's data again for
 * CodigoCliente. Grid tabs fill their row set and then call Recarrega, which rebuilds the model
 * and helper over it. PInicializa has to run first, because grid columns, colours and the
 * settlement permission depend on the parameters it loads. Handlers are wrapped in Seguro, so a
 * failed statement ends as a message box.
 */
#include "backoffice/customer-satellites/historico/ui/historicocli.h"
#include "backoffice/customer-satellites/historico/ui/historicocli_grade.h"
#include "backoffice/customer-satellites/historico/ui/historico_comum.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <type_traits>
#include <utility>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/juros.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/coresdelphi.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "backoffice/customer-satellites/historico/ui/negativacao.h"
#include "backoffice/customer-satellites/historico/vizinhos.h"

using plat::qt::FromQString;
using plat::qt::GridColumn;
using plat::qt::ToQString;
using historico::Seguro;

// Whether the service-order tab is offered; while false, PMostraObservacao and PMontaHistorico
// hide PageOS each time they run.
bool UsaOrdemServico = false;
// Gates the panel that PreparaNegativacao builds under the summary; while false that method
// returns at once and no panel is created.
bool UsaNegativacaoSPCSerasa = false;

namespace {

// The calling programs whose users settle receivables from the history: the receivables and
// collection program and three management programs, and the core program, which carries the
// settlement screen itself.
bool ChamadorLiquida() {
    for (const char* c : {"FIN", "ADM", "GER", "CRD", "MVC"})
        if (plat::UpperCase(SistemaChamador) == c) return true;
    return false;
}

// Qt keeps override cursors on a stack, so every call with true needs one with false, or the wait
// cursor stays on.
void Cursor(bool ocupado) {
    if (ocupado) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

std::string Valor2(double v) { return plat::FormatFloat("#,##0.00", v); }

// A zero date means no date and gives an empty text instead of a formatted day.
std::string DataTexto(TDateTime d) { return d.value == 0 ? std::string() : plat::FormatDateTime("dd/mm/yyyy", d); }

// Creates the cell's item on the first write and reuses it afterwards, so callers may touch
// g->item() straight after this call. The table owns the item. Reusing one changes only its text;
// colour and user data stay as they were.
void Celula(QTableWidget* g, int linha, int coluna, const std::string& texto) {
    auto* item = g->item(linha, coluna);
    if (!item) {
        item = new QTableWidgetItem();
        g->setItem(linha, coluna, item);
    }
    item->setText(ToQString(texto));
}

// A cell that was never written has no item and reads as empty text, the same as a blank cell.
std::string TextoCelula(QTableWidget* g, int linha, int coluna) {
    auto* item = g->item(linha, coluna);
    return item ? FromQString(item->text()) : std::string();
}

} // namespace


// Works on the caller's connection when one is given and on the application's own otherwise.
// THistoricoDados keeps a reference to it, so the connection must outlive the frame. Nothing is
// read from the parameter tables here; that waits for PInicializa.
TFHistoricoCli::TFHistoricoCli(QWidget* owner, plat::db::Connection* conexao)
    : TQuadroHistoricoCli(owner), con_(conexao ? *conexao : cnMirvano().Conexao()) {
    setObjectName("FHistoricoCli");
    TClienteNegativadoSPCSerasa::Atual = nullptr;
    dados_ = std::make_unique<THistoricoDados>(con_, CodEmpresaLogada);
    // The row sets are created before any Liga call because each Grade stores the address of its
    // row set. They are refilled in place later; replacing one of these objects would leave its
    // grid pointing at freed memory.
    for (auto* p : {&vendas_, &orcamentos_, &itensOrc_, &notas_, &itensNota_, &cheques_, &creditos_, &trocas_,
                    &emprestimos_, &cartConv_, &os_, &servicosOs_, &pecasOs_, &depositos_, &dinheiro_, &fotos_})
        *p = std::make_unique<plat::RowSet>();
    // The Liga calls and the connections below use the widget pointers, so this has to stay ahead
    // of them.
    MontaControles();

    // Grids over row sets: their columns, bound again after every filling.
    auto n = [](const char* campo, const char* legenda, const char* mascara = "") {
        return GridColumn{campo, legenda, 0, mascara};
    };
    // This list is changed later: PInicializa removes DESCRICAOGRADE when grade control is off,
    // and PMontaVendas sets the masks of QUANTIDADE, PRECOUNIT and TOTALVENDA from the configured
    // number of decimals. Both find the columns by field name, so renaming a field here means
    // changing it there too.
    Liga(DBGridVendas, *vendas_,
         {n("CODEMPRESA", "Emp"), n("DATAPEDIDO", "Data Pedido", "dd/mm/yyyy"), n("CODPEDIDO", "Pedido"),
          n("FATURADO", "Fat."), n("CODPROD", "Produto"), n("DESCRICAO", "Descrição"), n("DESCRICAOGRADE", "Grade"),
          n("UNIDADESAIDA", "Unidade"), n("QUANTIDADE", "Quantidade"), n("PRECOUNIT", "Preço Venda"),
          n("ALIQIPI", "IPI", "#,##0.00"), n("TOTALVENDA", "Total"), n("PRAZO", "Prazo"),
          n("QUEMCOMPROU", "Comprador"), n("OBSERVACAO1", "Observação")});
    std::vector<GridColumn> orc{n("CODEMPRESA", "EMP"), n("CODORC", "Orçamento"),
                                n("DATAORCAMENTO", "Data Orc.", "dd/mm/yyyy"), n("DESCRICAO", "Prazo 1"),
                                n("NUMPARC", "Nº de Parcelas do Financ."),
                                n("VENC1PARC", "Venc. 1ª Parc do Financiamento", "dd/mm/yyyy"),
                                n("VLRPARC", "Vlr da 1ª parc do Financiamento", "#,##0.00"),
                                n("VENCPARC01", "Venc 1ª parcela", "dd/mm/yyyy"),
                                n("VLRPARC01", "Vlr da 1ª parcela", "#,##0.00")};
    // Adds a due date and an amount for instalments 2 to 6, the first pair being in the list
    // already. For i = 3 the fields are VENCPARC03 and VLRPARC03, titled "Venc da 3ª parcela" and
    // "Vlr da 3ª parcela". The zero is part of the literal, so the names hold for one-digit
    // numbers only.
    for (int i = 2; i <= 6; ++i) {
        static std::string nomes[4][5];
        const std::string d = std::to_string(i);
        orc.push_back({"VENCPARC0" + d, i == 2 ? "Venc 2ª parcela" : "Venc da " + d + "ª parcela", 0, "dd/mm/yyyy"});
        orc.push_back({"VLRPARC0" + d, i == 2 ? "Vlr da 2ª parcela" : "Vlr da " + d + "ª parcela", 0, "#,##0.00"});
    }
    // Appended after the loop so that these columns stand to the right of the instalments.
    for (auto c : {n("VLRPARC01_2", "Valor 2º Prazo", "#,##0.00"), n("VENCPARC01_2", "Venc. 2º Prazo", "dd/mm/yyyy"),
                   n("TIPOPEDIDOEXP", "Tipo Docto."), n("CODPEDIDOEXP", "Documento"),
                   n("TOTALORCAMENTO", "Total Orc.", "#,##0.00"), n("CODVEND", "Cod. Vend."),
                   n("NOMEVEND", "Nome Vendedor")})
        orc.push_back(c);
    Liga(GridOrcamento, *orcamentos_, orc);
    Liga(GirdItens, *itensOrc_,
         {n("CODPROD", "Código"), n("DESCRICAO", "Descrição"), n("QUANTIDADE", "Quantidade", "###0.00"),
          n("PRECOUNIT", "Preço Unit.", "####0.00"), n("VALOR", "Valor", "####0.00")});
    Liga(GridCabec, *notas_,
         {n("CODEMPRESA", "Cod. Empresa"), n("NUMNF", "Nº NF"), n("SERIE", "Série"),
          n("DT_EMISSAO", "Data Emissão", "dd/mm/yyyy"), n("DESCRICAO", "Descrição"),
          n("DESCONTOPERC", "Desconto Perc."), n("DESCONTOVLR", "Desconto Vlr."), n("TOTALICM", "Total ICM"),
          n("TOTALNF", "Total Nf", "####0.00"), n("CANCELADO", "Cancelado")});
    Liga(GridItens, *itensNota_,
         {n("CODEMPRESA", "Cod. Empresa"), n("NUMNF", "Nº NF"), n("SERIE", "Série"), n("CODPROD", "Cod. Prod."),
          n("DESCRICAO", "Descrição"), n("CODGRADE", "Cod. Grade"), n("UNIDADESAIDA", "Unid. Saida"),
          n("QUANTIDADE", "Quantidade", "####0.00"), n("PRECOUNIT", "Vlr. Unitário", "####0.00"),
          n("DESCONTOVLR", "Desconto Vlr.", "####0.00"), n("BASEICM", "Base ICM", "####0.00"),
          n("ALIQICM", "Aliq. ICM", "####0.00")});
    const std::vector<GridColumn> chq{n("CODEMPRESA", "Empresa"), n("CODBANCO", "Cód. Banco"), n("CODAGEN", "Agência"),
                                      n("CONTA", "Conta "), n("NUMCHEQUE", "Num. Cheque"),
                                      n("DT_EMISSAO", "Dt. Emissão", "dd/mm/yyyy"),
                                      n("DT_ENTRADA", "Dt. Entrada", "dd/mm/yyyy"), n("PRAZOMEDIO", "Prazo em dias", "0"),
                                      n("VLRCHEQUE", "Vlr. Cheque", "###0.00"), n("VENDEDOR", "Vendedor "),
                                      n("CGCCPF", "Cpf/Cnpj"), n("BANCO", "Banco "), n("CARTEIRA", "Carteira "),
                                      n("SACADO", "Sacado")};
    // The four cheque grids share one row set and one column list, so filling cheques_ for one tab
    // replaces the rows behind the other three as well.
    for (QTableView* g : {DBGridAmbos, DBGridBaixados, DBGridNBaixados, DBGridDevolvidos}) Liga(g, *cheques_, chq);
    Liga(GridCredito, *creditos_,
         {n("CODEMPRESA", "Filial"), n("DATAMOVIMENTO", "Data", "dd/mm/yyyy"), n("TIPODOCUMENTO", "Tipo"),
          n("DOCUMENTO", "Documento"), n("TIPOREGISTRO", "T.R."), n("DOCUMENTOBAIXA", "Doc. Baixa"),
          n("VALORGERADO", "Gerado", "#,##0.00"), n("VALORAPROVEITADO", "Aproveitado", "#,##0.00")});
    // The final true is the `ordenavel` flag, which Recarrega hands on to the grid's helper.
    Liga(GridTrocas, *trocas_,
         {n("DATAPEDIDO", "Data", "dd/mm/yyyy"), n("CODPEDIDOTROCA", "Troca"), n("TIPOPEDIDO", "Tipo"),
          n("CODPEDIDOORIGINAL", "Original"), n("VALORORIGINAL", "Vl. Original", "#,##0.00"),
          n("CODPEDIDOVENDA", "Venda"), n("VALORVENDA", "Vl. Venda", "#,##0.00"),
          n("VALORTROCA", "Vl. Troca", "#,##0.00")},
         true);
    Liga(GridEmprestimo, *emprestimos_,
         {n("CODEMPRESTIMO", "Empréstimo"), n("CODDEVOLUCAO", "Devolução"), n("TIPOEMPRESTIMO", "Tipo"),
          n("DT_EMPRESTIMO", "Data", "dd/mm/yyyy"), n("CODPROD", "Cód Prod."), n("DESCRICAO", "Produto"),
          n("PRECOUNIT", "Preço"), n("QUANTIDADE", "Quantidade "), n("TOTAL", "Total ")});
    Liga(GridCartConv, *cartConv_,
         {n("CODEMPRESA", "Empresa"), n("TIPOPEDIDO", "Tipo do Pedido"), n("CODPEDIDO", "Código do Pedido"),
          n("DATAPEDIDO", "Data do Pedido", "dd/mm/yyyy"), n("NOME", "Nome do Convênio"),
          n("VALOR", "Valor do Convênio", "###,###,##0.00")});
    Liga(GridOs, *os_,
         {n("CODEMPRESA", "Emp."), n("IDOS_OSCABECALHO", "Nro. O.S."), n("DATAABERTURAOS", "Dt. Abertura", "dd/mm/yyyy"),
          n("STATUSOS", "Status"), n("VALORPECAS", "Total Peças", "#,##0.00"),
          n("TOTALSERVICOS", "Total Serviços", "#,##0.00"), n("VALORDESLOCAMENTO", "Vlr. Deslocamento", "#,##0.00"),
          n("VALORDESCONTO", "Vlr. Desconto", "#,##0.00"), n("VALOROS", "Vlr. O.S.", "#,##0.00"),
          n("CODPEDIDO", "Nro. Pedido")});
    Liga(GridServicos, *servicosOs_,
         {n("CODPROD", "Código"), n("DESCRICAO", "Descrição"), n("QUANTIDADE", "Qtde.", "#,##0.00"),
          n("TEMPOPADRAO", "Tempo", "#,##0.00"), n("PRECOALTERADO", "Preço Unit.", "#,##0.00"),
          n("PRECOTOTAL", "Preço Total", "#,##0.00"), n("VALORDESCONTO", "Vlr. Desconto", "#,##0.00"),
          n("TOTALLIQUIDO", "Total", "#,##0.00")});
    Liga(GridPecas, *pecasOs_,
         {n("CODIGO", "Código"), n("DESCRICAO", "Descrição"), n("QTDEREQUISITADA", "Qtde.", "#,##0.00"),
          n("PRECOALTERADO", "Preço Unit.", "#,##0.00"), n("PRECOTOTAL", "Preço Total", "#,##0.00"),
          n("VALORDESCONTO", "Vlr. Desconto", "#,##0.00"), n("TOTALLIQUIDO", "Total", "#,##0.00")});
    Liga(dbgDepositos, *depositos_,
         {n("Empresa", "Cod. empresa"), n("Data", "Data movimento", "dd/mm/yyyy"), n("TipoDoc", "Tipo Doc."),
          n("NumDoc", "Núm. documento"), n("Deposito", "Valor depósito"), n("CodBanco", "Cod. banco"),
          n("CodAgen", "Cod. agência"), n("Conta", "Conta")},
         true);
    Liga(dbgMovDinheiro, *dinheiro_,
         {n("CodEmpresa", "Cod. empresa"), n("TipoDoc", "Tipo Doc."), n("NumDoc", "Núm. documento"),
          n("Data", "Dt. movimento"), n("TotalVenda", "Valor total"), n("VlrDinheiro", "Valor dinheiro"),
          n("VlrTroco", "Valor troco"), n("Credito", "Crédito")},
         true);

    // ---- events
    connect(PageHistorico, &QTabWidget::currentChanged, this, Seguro([this] { FHistoricoCliChange(); }));
    // The lambdas here take no argument although the signals carry some: Seguro passes the
    // signal's arguments only when the function accepts them and otherwise calls it without any.
    connect(btAtrasos, &QPushButton::clicked, this, Seguro([this] { btAtrasosClick(); }));
    // `clicked` comes from the user's action on the button alone. `toggled` would fire for both
    // radio buttons at each change and run the summary's statements twice.
    connect(rbPedido, &QRadioButton::clicked, this, Seguro([this] { rgpPedidoOrcamentoClick(); }));
    connect(rbOrcamento, &QRadioButton::clicked, this, Seguro([this] { rgpPedidoOrcamentoClick(); }));
    connect(UsaMediaGeral, &QAction::triggered, this, Seguro([this] { MediaGeralClick(false); }));
    connect(UsaMedia3Meses, &QAction::triggered, this, Seguro([this] { MediaGeralClick(true); }));
    for (QRadioButton* r : {rbDocumento, rbTipoDocumento, rbEmissao, rbVencimento})
        connect(r, &QRadioButton::clicked, this, Seguro([this] { PMontaVencimentos(); }));
    // With this policy Qt emits customContextMenuRequested instead of showing a menu of its own;
    // ContextoMenu then opens the one menu both grids share.
    for (QWidget* g : std::initializer_list<QWidget*>{GridVencCli, GridCabec}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, Seguro([this, g](const QPoint& p) { ContextoMenu(g, p); }));
    }
    connect(GridVencCli, &QTableWidget::cellDoubleClicked, this, Seguro([this] { GridVencCliDblClick(); }));
    connect(GridMovCliente, &QTableWidget::cellDoubleClicked, this, Seguro([this] { GridMovClienteDblClick(); }));
    // The double-click signals cover the mouse; the filter lets eventFilter give Enter the same
    // effect on these two tables.
    GridVencCli->installEventFilter(this);
    GridMovCliente->installEventFilter(this);
    connect(ExibirAnotacoes, &QAction::triggered, this, Seguro([this] { ExibirAnotacoesClick(); }));
    connect(EfetuarLiquidacao, &QAction::triggered, this, Seguro([this] { PEfetuaLiquidacao(); }));
    connect(ReimprimirDanfeNFe, &QAction::triggered, this, Seguro([this] { ReimprimirDanfeNFeClick(); }));
    connect(ReimprimirDanfeNFSe, &QAction::triggered, this, Seguro([this] { ReimprimirDanfeNFSeClick(); }));
    connect(ReenviarEmail, &QAction::triggered, this, Seguro([this] { ReenviarEmailClick(); }));
    connect(BtConfig, &QPushButton::clicked, this, Seguro([this] { BtConfigClick(); }));
    connect(ckListarBaixados, &QCheckBox::toggled, this, Seguro([this] { PMontaOrcamentos(); }));
    connect(PageOrcamentos, &QTabWidget::currentChanged, this, Seguro([this] { PMontaOrcamentos(); }));
    connect(GridOrcamento, &QTableView::doubleClicked, this, Seguro([this] { GridOrcamentoDblClick(); }));
    connect(ckCanceladas, &QCheckBox::toggled, this, Seguro([this] { PMontaNotasFiscais(); }));
    // Only a move to the items page loads anything here. The invoice list on page 0 is read when
    // the outer tab is entered or the cancelled box is toggled, so going back to it keeps the rows
    // and the current invoice.
    connect(PageNotas, &QTabWidget::currentChanged, this, Seguro([this](int i) {
        if (i == 1) PMontaNotasFiscais();
    }));
    connect(GridCabec, &QTableView::doubleClicked, this, Seguro([this] { GridCabecDblClick(); }));
    // The column order is dropped before the reload, so a cheque tab does not inherit the order
    // chosen on the previous one.
    connect(PageCheques, &QTabWidget::currentChanged, this, Seguro([this] {
        OrdemCheques.clear();
        PMontaCheques();
    }));
    // Mouse events of a scroll area arrive at its viewport, not at the view, hence the filters on
    // both viewports. The filter notes at the button press whether Ctrl is held, ahead of the
    // sectionClicked that the release brings.
    for (QTableView* g : {DBGridAmbos, DBGridBaixados, DBGridNBaixados, DBGridDevolvidos}) {
        g->viewport()->installEventFilter(this);
        g->horizontalHeader()->viewport()->installEventFilter(this);
        // The clicked position is turned into a field name through DBGridAmbos's model, whichever
        // of the four headers was clicked. That holds only while the four grids show the same
        // columns in the same order.
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, Seguro([this](int coluna) {
            for (auto& gr : grades_)
                if (gr->view == DBGridAmbos && coluna < static_cast<int>(gr->modelo->Columns().size()))
                    POrdenaCheques(gr->modelo->Columns()[static_cast<size_t>(coluna)].field);
        }));
    }
    // `activated` is emitted for a choice by the user and not when code fills the list or sets the
    // index, so preparing the combo does not start a query.
    connect(cmbFiliais, &QComboBox::activated, this, Seguro([this] { cmbFiliaisChange(); }));
    connect(BtPesquisar, &QPushButton::clicked, this, Seguro([this] {
        PMontaEmprestimos();
        GridEmprestimo->setFocus();
    }));
    // eventFilter watches these two fields for the loss of focus and then calls DataIniExit or
    // DataFimExit.
    DataIni->installEventFilter(this);
    DataFim->installEventFilter(this);
    for (QCheckBox* c : {ckOsCanceladas, ckOrcVencidos})
        connect(c, &QCheckBox::toggled, this, Seguro([this] { PMontaOrdensServico(); }));
    connect(BtAnterior, &QPushButton::clicked, this, Seguro([this] { BtAnteriorClick(); }));
    connect(BtProximo, &QPushButton::clicked, this, Seguro([this] { BtProximoClick(); }));
    BtConfig->setEnabled(EhUsuarioTopo(NomeUsuarioLogado));
}

// The panel is reached through a static pointer, so it is deleted and the pointer cleared here;
// leaving that to the parent widget would keep a dangling address for the next frame. The grids go
// next, while the row sets and views their models and helpers refer to still exist.
TFHistoricoCli::~TFHistoricoCli() {
    if (TClienteNegativadoSPCSerasa::Atual) {
        delete TClienteNegativadoSPCSerasa::Atual;
        TClienteNegativadoSPCSerasa::Atual = nullptr;
    }
    grades_.clear();
}

TClienteNegativadoSPCSerasa* TFHistoricoCli::PainelNegativacao() const { return TClienteNegativadoSPCSerasa::Atual; }

// Only records which row set and columns belong to the view; the view gets no model until
// Recarrega. The entries are held by pointer, so the returned reference stays valid when grades_
// grows.
TFHistoricoCli::Grade& TFHistoricoCli::Liga(QTableView* view, plat::RowSet& linhas, std::vector<GridColumn> colunas,
                                            bool ordenavel) {
    auto g = std::make_unique<Grade>();
    g->view = view;
    g->linhas = &linhas;
    g->colunas = std::move(colunas);
    g->ordenavel = ordenavel;
    grades_.push_back(std::move(g));
    return *grades_.back();
}

// Rebuilds a view's model from its row set and has to follow each refill, since the set of fields
// can differ between statements. A view that was not registered through Liga is ignored.
void TFHistoricoCli::Recarrega(QTableView* view) {
    for (auto& g : grades_) {
        if (g->view != view) continue;
        // The order matters: the helper refers to both view and model and goes first, then the
        // view lets go of the model, and only then is the model destroyed.
        g->ajudante.reset();
        view->setModel(nullptr);
        g->modelo.reset();
        std::vector<GridColumn> presentes;
        // Columns whose field the statement did not return are left out, which lets one list serve
        // statements of different width. A model column number therefore counts the columns
        // present and may be lower than the position in g->colunas.
        for (const auto& c : g->colunas)
            if (g->linhas->FindField(c.field)) presentes.push_back(c);
        // A row set with none of the listed fields leaves the view without a model, which shows as
        // an empty grid.
        if (presentes.empty()) return;
        g->modelo = std::make_unique<plat::qt::RowSetModel>(*g->linhas, presentes);
        // The painter is taken over at this point, so `pinta` has to be set before the call; one
        // assigned later has no effect until the next Recarrega.
        g->modelo->cellHook = g->pinta;
        g->ajudante = std::make_unique<plat::qt::GridHelper>(*view, *g->modelo, g->ordenavel);
        return;
    }
}

// ---------------------------------------------------------------- preparation and dispatch

void TFHistoricoCli::PInicializa() {
    // The parameters come first because the grade column below depends on ControleGrade, and
    // AplicaCores falls back on the colours loaded here.
    dados_->CarregaParametros();
    // From here on resizeEvent may call AplicaCores.
    inicializado_ = true;
    // The settlement's level is read from the user's rows as the menu reads it, not from what the
    // menu happened to leave behind: opened first, the history would refuse a user who may settle.
    const int nivelLiquidacao = TFuncoes::nivelAcesso(con_, NomeUsuarioLogado, kOpcaoLiquidacao);
    // The level just read replaces the cached one for "FLiqInd", so code that consults the cache
    // gets the same answer as PodeLiquidar.
    GravaNivelAcessoCache("FLiqInd", plat::IntToStr(nivelLiquidacao));
    // Any level above zero allows settling. The second name in UsuariosTopo may settle whatever
    // its level; the size test keeps index 1 within the list, and the comparison ignores case.
    PodeLiquidar = nivelLiquidacao > 0 ||
                   (UsuariosTopo().size() > 1 && plat::UpperCase(NomeUsuarioLogado) == plat::UpperCase(UsuariosTopo()[1]));
    // Visibility depends on the calling program and is decided once here, while the action starts
    // out disabled.
    EfetuarLiquidacao->setVisible(ChamadorLiquida());
    EfetuarLiquidacao->setEnabled(false);
    // The column is erased from the registered list rather than hidden, so it disappears from the
    // next Recarrega on.
    if (!dados_->Parametros().ControleGrade)
        for (auto& g : grades_)
            if (g->view == DBGridVendas)
                g->colunas.erase(std::remove_if(g->colunas.begin(), g->colunas.end(),
                                                [](const GridColumn& c) { return c.field == "DESCRICAOGRADE"; }),
                                 g->colunas.end());
    // Removes a panel left over from an earlier customer; PMontaHistorico creates a new one
    // through PreparaNegativacao.
    if (UsaNegativacaoSPCSerasa && TClienteNegativadoSPCSerasa::Atual) {
        delete TClienteNegativadoSPCSerasa::Atual;
        TClienteNegativadoSPCSerasa::Atual = nullptr;
    }
    lbLegendaCor->hide();
    lbLegendaTexto->hide();
    AplicaCores();
}

void TFHistoricoCli::PMostraObservacao() {
    if (!UsaOrdemServico) PageHistorico->setTabVisible(PageHistorico->indexOf(PageOS), false);
    const auto c = dados_->LeCliente(CodigoCliente);
    PNomeCliente->setText(ToQString(c.nome));
    MemoObs->setPlainText(ToQString(c.observacao));
}

void TFHistoricoCli::MostraAbaHistorico() { PageHistorico->setCurrentWidget(FichaHistorico); }

// Sets up the tabs for the registration screen: the observation tab is always hidden, and the
// eight tabs listed are hidden or shown together according to `ocultaOito`.
void TFHistoricoCli::PreparaAbasCadastro(bool ocultaOito) {
    // Hiding the current tab makes Qt select another and emit currentChanged, which would run that
    // tab's statements in the middle of the arrangement. The blocker also covers the selection at
    // the end, so the tab chosen there is not loaded by this method.
    const QSignalBlocker bloqueio(PageHistorico);
    PageHistorico->setTabVisible(PageHistorico->indexOf(PageObs), false);
    for (QWidget* aba : {FichaMovimentos, FichaVencimentos, FichaChegues, PageCredito, PageEmprestimo, FichaHistorico,
                         PageCartConv, FichaOrcamento})
        PageHistorico->setTabVisible(PageHistorico->indexOf(aba), !ocultaOito);
    // Selects the first tab still visible; when none is, the index stays where Qt left it.
    for (int i = 0; i < PageHistorico->count(); ++i)
        if (PageHistorico->isTabVisible(i)) {
            PageHistorico->setCurrentIndex(i);
            break;
        }
}

// Loads the tab that has just become current. Nothing is cached between visits, so returning to a
// tab reads the database again. Branches without the `cliente` test call their method even when no
// customer is set. The colour legend is hidden first and shown again only by the quotes branch.
void TFHistoricoCli::FHistoricoCliChange() {
    lbLegendaCor->hide();
    lbLegendaTexto->hide();
    QWidget* aba = PageHistorico->currentWidget();
    const bool cliente = !CodigoCliente.empty();
    if (aba == FichaHistorico) {
        if (!cliente) return;
        PMontaHistorico();
        btAtrasosClick();
    } else if (aba == FichaVencimentos) {
        if (cliente) PMontaVencimentos();
    } else if (aba == FichaMovimentos) {
        if (cliente) PMontaMovimentos();
    } else if (aba == FichaVendas) {
        if (!cliente) return;
        DBGridVendas->hide();
        lblProcessando->show();
        // The statement below blocks the event loop, so the label would not be painted without
        // this call. User input is excluded so that a click cannot switch tabs while this one is
        // loading.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        PMontaVendas();
        lblProcessando->hide();
        DBGridVendas->show();
    } else if (aba == FichaOrcamento) {
        if (!cliente) return;
        {
            // Going back to the inner list page would emit currentChanged and load the quotes;
            // with the signal blocked, the explicit call below loads them once.
            const QSignalBlocker b(PageOrcamentos);
            PageOrcamentos->setCurrentIndex(0);
        }
        // The legend explains the row colour that PMontaOrcamentos applies only while UtilizaDav
        // is on, so the two follow the same parameter.
        lbLegendaCor->setVisible(dados_->Parametros().UtilizaDav);
        lbLegendaTexto->setVisible(dados_->Parametros().UtilizaDav);
        PMontaOrcamentos();
    } else if (aba == FichaNf) {
        if (!cliente) return;
        {
            // Blocked so that the reset to the list page does not run the inner handler; the list
            // is read once, by the call below.
            const QSignalBlocker b(PageNotas);
            PageNotas->setCurrentIndex(0);
        }
        PMontaNotasFiscais();
    } else if (aba == FichaChegues) {
        // Whether the cheque table has the extra columns is asked once per frame and remembered.
        // Without them the "Devolvidos" tab is hidden for good; the test stands outside the
        // customer check, so it can run before a customer is chosen.
        if (!sondouCheques_) {
            temColunasCheque_ = dados_->ColunasChequeCompletas();
            sondouCheques_ = true;
            if (!temColunasCheque_) PageCheques->setTabVisible(PageCheques->indexOf(tsDevolvidos), false);
        }
        if (cliente) PMontaCheques();
    } else if (aba == PageCredito) {
        PageCreditoShow();
    } else if (aba == Trocas) {
        TrocasShow();
    } else if (aba == PageFotos) {
        if (cliente) PMostraFotos();
    } else if (aba == PageEmprestimo) {
        PMontaEmprestimos();
    } else if (aba == PageCartConv) {
        PMontaCartaoConvenio();
    } else if (aba == PageOS) {
        if (cliente) PMontaOrdensServico();
    } else if (aba == pgDepositos) {
        PMontaDepositos();
    } else if (aba == pgMovDinheiro) {
        PMontaDinheiro();
    }
}

// Reads the two order colours again instead of using the loaded parameters, so a change made since
// PInicializa is picked up. When the statement fails, the values from CarregaParametros serve. It
// runs on every resize, so each one costs a query.
void TFHistoricoCli::AplicaCores() {
    const auto& p = dados_->Parametros();
    const QColor texto = QApplication::palette().color(QPalette::WindowText);
    CorPedidoFaturado = texto;
    CorPedidoNaoFaturado = texto;
    std::string fat, naoFat;
    try {
        plat::db::Query q(con_);
        q.SetSQL("SELECT PARACAD.COR_PEDIDOFATURADO, PARACAD.COR_PEDIDONAOFATURADO FROM PARACAD");
        q.Open();
        if (!q.Eof()) {
            fat = plat::Trim(q.FieldByName("COR_PEDIDOFATURADO").AsString());
            naoFat = plat::Trim(q.FieldByName("COR_PEDIDONAOFATURADO").AsString());
        }
    } catch (const std::exception&) {
        fat = p.CorFaturado;
        naoFat = p.CorNaoFaturado;
    }
    // Both colours must be filled in: with one blank, both kinds of order keep the palette's text
    // colour. A filled value that cannot be converted falls back to that colour on its own,
    // without affecting the other.
    if (!fat.empty() && !naoFat.empty()) {
        CorPedidoFaturado = plat::qt::CorDelphi(fat).value_or(texto);
        CorPedidoNaoFaturado = plat::qt::CorDelphi(naoFat).value_or(texto);
    }
}

void TFHistoricoCli::resizeEvent(QResizeEvent* e) {
    TQuadroHistoricoCli::resizeEvent(e);
    // Resize events also arrive while the window is being laid out, before PInicializa; until then
    // there are no colours to refresh.
    if (inicializado_) AplicaCores();
}

void TFHistoricoCli::BtConfigClick() {
    Cursor(true);
    Cursor(false);
    if (VizinhosHistorico().ConfiguraCores) VizinhosHistorico().ConfiguraCores();
}

// ---------------------------------------------------------------- summary

void TFHistoricoCli::LimpaResumo() {
    // Needed before each load because PMontaHistorico writes the first, last and largest purchase
    // only when there are purchases; otherwise the previous customer's dates and orders would
    // remain on screen.
    for (QLineEdit* e : {Dt_PriCompra, PedidoPriCompra, ValorPriCompra, Dt_UltCompra, PedidoUltCompra, ValorUltCompra,
                         Dt_MaiorCompra, PedidoMaiorCompra, ValorMaiorCompra, TotalGeralCompras, TotalDePedidos,
                         MediaDeCompra, MediaMensal, MediaDeAtrasos, MaiorAtraso, DocMaiorAtraso})
        e->clear();
    PLimpaResumoCheques();
}

// Fills the purchase half of the summary; the delays and cheques are filled by btAtrasosClick,
// which callers run afterwards. It also empties the invoice list and rebuilds the panel below the
// summary, so it is the method to call when the customer changes.
void TFHistoricoCli::PMontaHistorico() {
    if (!UsaOrdemServico) PageHistorico->setTabVisible(PageHistorico->indexOf(PageOS), false);
    LimpaResumo();
    const auto cliente = dados_->LeCliente(CodigoCliente);
    // 1 measures quotes and 0 orders, following the radio buttons. rgpPedidoOrcamentoClick runs
    // the whole summary again when the choice changes.
    const int modo = rbOrcamento->isChecked() ? 1 : 0;
    // The registration age is measured to the system date, whereas due dates and cheques are
    // judged by DataTrabalho().
    const TResumoCompras r = dados_->MontaHistorico(CodigoCliente, modo, cliente.cadastro, plat::Date());
    if (r.temCompras) {
        auto mostra = [](const TCompra& c, QLineEdit* d, QLineEdit* p, QLineEdit* v) {
            d->setText(ToQString(DataTexto(c.data)));
            p->setText(ToQString(c.codigo));
            v->setText(ToQString(Valor2(c.valor)));
        };
        mostra(r.ultima, Dt_UltCompra, PedidoUltCompra, ValorUltCompra);
        mostra(r.primeira, Dt_PriCompra, PedidoPriCompra, ValorPriCompra);
        mostra(r.maior, Dt_MaiorCompra, PedidoMaiorCompra, ValorMaiorCompra);
    }
    TotalGeralCompras->setText(ToQString(Valor2(r.total)));
    TotalDePedidos->setText(QString::number(r.quantidade));
    MediaDeCompra->setText(ToQString(Valor2(r.media)));
    MediaMensal->setText(ToQString(Valor2(r.mediaMensal)));
    // An empty text means the label keeps what it shows, so it must not be written
    // unconditionally.
    if (!r.rotuloMedia.empty()) lbMediaMensal->setText(ToQString(r.rotuloMedia));
    // The invoices belong to whoever was shown before, so the list is emptied and the grid bound
    // again; the invoice tab reads them afresh when it is entered.
    notasAbertas_ = false;
    notas_->Clear();
    Recarrega(GridCabec);
    PreparaNegativacao();
}

// Replaces the panel instead of refilling it. The static pointer holds one panel for the whole
// process, so the old one is deleted before the new address is stored; deleting null is harmless
// on the first call.
void TFHistoricoCli::PreparaNegativacao() {
    if (!UsaNegativacaoSPCSerasa) return;
    delete TClienteNegativadoSPCSerasa::Atual;
    auto* painel = new TClienteNegativadoSPCSerasa(FichaHistorico, &con_);
    TClienteNegativadoSPCSerasa::Atual = painel;
    // The row index equal to rowCount() is one past the last row, so the panel goes below
    // everything else and spans six columns.
    if (auto* l = qobject_cast<QGridLayout*>(FichaHistorico->layout())) l->addWidget(painel, l->rowCount(), 0, 1, 6);
    painel->PCarregaCliente(CodigoCliente);
}

// Fills the delay, protest and registry figures and then the cheque rows. It is both the button's
// handler and the second half of every summary refresh.
void TFHistoricoCli::btAtrasosClick() {
    lblAguarde->show();
    // repaint() draws at once; an ordinary update would wait for the event loop, which does not
    // run again until the statements have finished.
    lblAguarde->repaint();
    const TResumoAtrasos a = dados_->ResumoAtrasos(CodigoCliente);
    // Delays are shown in whole days, so an average of 12.4 appears as 12.
    MediaDeAtrasos->setText(ToQString(plat::FormatFloat("0", a.mediaAtrasos)));
    MaiorAtraso->setText(ToQString(plat::FormatFloat("0", a.maiorAtraso)));
    DocMaiorAtraso->setText(ToQString(a.docMaiorAtraso));
    EdProtestoQtde->setText(QString::number(a.protestoQtde));
    EdProtestoVlr->setText(ToQString(Valor2(a.protestoVlr)));
    EdCartorioQtde->setText(QString::number(a.cartorioQtde));
    EdCartorioVlr->setText(ToQString(Valor2(a.cartorioVlr)));
    PMontaResumoCheques(CodigoCliente);
    lblAguarde->hide();
}

void TFHistoricoCli::PLimpaResumoCheques() {
    for (QLineEdit* e : {EdQtdeChDevolvidos, EdVlrChDevolvidos, EdQtdeChEmAberto, EdVlrChEmAberto, EdQtdeChBaixados,
                         EdVlrChBaixados, EdQtdeChNBaixados, EdVlrChNBaixados, EdQtdeChJBaixados, EdVlrChJBaixados})
        e->clear();
}

void TFHistoricoCli::PMontaResumoCheques(const std::string& codCliente) {
    PLimpaResumoCheques();
    const TResumoCheques r = dados_->ResumoCheques(codCliente, DataTrabalho());
    // The positions follow the row order of TResumoCheques, not the order of the names: 2 is
    // discounted and not settled (NBaixados), 3 discounted and settled (JBaixados), 4 settled
    // without discount (Baixados). Both arrays must keep the same order.
    QLineEdit* qtde[] = {EdQtdeChDevolvidos, EdQtdeChEmAberto, EdQtdeChNBaixados, EdQtdeChJBaixados, EdQtdeChBaixados};
    QLineEdit* vlr[] = {EdVlrChDevolvidos, EdVlrChEmAberto, EdVlrChNBaixados, EdVlrChJBaixados, EdVlrChBaixados};
    for (int i = 0; i < 5; ++i) {
        // A row the statement did not return leaves its count blank, while its amount is still
        // written and reads as zero.
        if (r.preenchido[static_cast<size_t>(i)]) qtde[i]->setText(QString::number(r.quantidade[static_cast<size_t>(i)]));
        vlr[i]->setText(ToQString(Valor2(r.valor[static_cast<size_t>(i)])));
    }
}

void TFHistoricoCli::rgpPedidoOrcamentoClick() {
    PMontaHistorico();
    btAtrasosClick();
}

// The setting is stored for every PARACAD row, so it changes the average for all users and not
// just for this window. The parameters are read again before the summary so that the copy in
// memory agrees with what was saved.
void TFHistoricoCli::MediaGeralClick(bool tresMeses) {
    dados_->GravaMedia3Meses(tresMeses);
    dados_->CarregaParametros();
    PMontaHistorico();
    btAtrasosClick();
}

// ---------------------------------------------------------------- due dates and movements

void TFHistoricoCli::PMontaVencimentos() {
    GridVencCli->clearContents();
    // Row 0 holds the titles and documents start at row 1. Two rows are the minimum, so a customer
    // without documents gets one blank row under the titles.
    GridVencCli->setRowCount(2);
    static const char* const titulos[] = {"Emp", "Vencimento", "TD.", "Documento", "Valor", "Vlr C/Juros-Multa",
                                          "Emissão", "Banco", "Carteira"};
    for (int c = 0; c < 9; ++c) Celula(GridVencCli, 0, c, titulos[c]);
    // With no button checked the rows are requested without a chosen order.
    TOrdemVencimentos ordem = TOrdemVencimentos::Nenhuma;
    if (rbDocumento->isChecked()) ordem = TOrdemVencimentos::Documento;
    else if (rbTipoDocumento->isChecked()) ordem = TOrdemVencimentos::TipoDocumento;
    else if (rbEmissao->isChecked()) ordem = TOrdemVencimentos::Emissao;
    else if (rbVencimento->isChecked()) ordem = TOrdemVencimentos::Vencimento;
    const TVencimentos v = dados_->MontaVencimentos(CodigoCliente, ordem, DataTrabalho());
    int linha = 1;
    const QColor vermelho(Qt::red);
    for (const auto& l : v.linhas) {
        if (GridVencCli->rowCount() <= linha) GridVencCli->setRowCount(linha + 1);
        for (int c = 0; c < 9; ++c) {
            Celula(GridVencCli, linha, c, l.celulas[static_cast<size_t>(c)]);
            // An empty brush restores the default colour. The item is sure to exist, because
            // Celula has just created or found it.
            GridVencCli->item(linha, c)->setForeground(l.vencido ? QBrush(vermelho) : QBrush());
            // Keeps the overdue state with the cell, so it can be read back without comparing
            // colours or dates.
            GridVencCli->item(linha, c)->setData(Qt::UserRole, l.vencido);
        }
        ++linha;
        GridVencCli->setRowCount(linha + 1);
    }
    // The loop always leaves one spare row at the end, removed here. With three documents the
    // count goes 2, 3, 4, 5 and ends at 4: titles plus three. With none it stays at 2 and nothing
    // is removed.
    if (GridVencCli->rowCount() > 2) GridVencCli->setRowCount(GridVencCli->rowCount() - 1);
    const char* mascara = "###,###,###,##0.00";
    LabelTotalGeral->setText(ToQString(plat::FormatFloat(mascara, v.total)));
    TotalGeralJuros->setText(ToQString(plat::FormatFloat(mascara, v.totalJuros)));
    lblTotalVencidos->setText(ToQString(plat::FormatFloat(mascara, v.vencidos)));
    lblTotalVencidosJuros->setText(ToQString(plat::FormatFloat(mascara, v.vencidosJuros)));
    // The form's widths cut a date or an amount in this display's font.
    plat::qt::ColunasCabemOTexto(*GridVencCli);
    GridVencCli->setVisible(true);
}

// Uses the same layout as PMontaVencimentos: titles in row 0, data from row 1, a spare row removed
// at the end. The column positions matter elsewhere, since GridMovClienteDblClick reads branch,
// type and document from columns 0, 3 and 4.
void TFHistoricoCli::PMontaMovimentos() {
    GridMovCliente->clearContents();
    GridMovCliente->setRowCount(2);
    static const char* const titulos[] = {"Emp.", "Data Movimento", "Data Vencimento", "TD.", "Cod. Documento.",
                                          "Tipo Movimento", "D/C", "Valor Movimento", "Forma de Pagamento",
                                          "Observação da Movimentação"};
    for (int c = 0; c < 10; ++c) Celula(GridMovCliente, 0, c, titulos[c]);
    const auto movs = dados_->MontaMovimentos(CodigoCliente);
    int linha = 1;
    for (const auto& m : movs) {
        for (int c = 0; c < 10; ++c) Celula(GridMovCliente, linha, c, m[static_cast<size_t>(c)]);
        ++linha;
        GridMovCliente->setRowCount(linha + 1);
    }
    if (GridMovCliente->rowCount() > 2) GridMovCliente->setRowCount(GridMovCliente->rowCount() - 1);
    plat::qt::ColunasCabemOTexto(*GridMovCliente);
    GridMovCliente->setVisible(true);
}

// Shows MAnotacoes in a window of its own and returns after it closes. The memo is borrowed from
// the frame, so the caller sets its text beforehand, and it must be handed back before the dialog
// is destroyed, as a dialog deletes its children.
void TFHistoricoCli::PCriaFormAnotacoes() {
    FormAnotacoes = new QDialog(this, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    FormAnotacoes->setAttribute(Qt::WA_DeleteOnClose, false);
    FormAnotacoes->setWindowTitle(ToQString("Anotações"));
    FormAnotacoes->resize(397, 118);
    if (QScreen* tela = QApplication::primaryScreen()) {
        const QRect r = tela->availableGeometry();
        // Centres the window on the primary screen by stepping back half its size, 198 by 59
        // pixels, from the centre of the available area.
        FormAnotacoes->move(r.center() - QPoint(397 / 2, 118 / 2));
    }
    auto* l = new QVBoxLayout(FormAnotacoes);
    l->setContentsMargins(0, 0, 0, 0);
    MAnotacoes->setParent(FormAnotacoes);
    l->addWidget(MAnotacoes);
    // Changing a widget's parent hides it, so it has to be shown again explicitly.
    MAnotacoes->show();
    // Lets eventFilter close the window on Escape while the memo has the focus.
    MAnotacoes->installEventFilter(this);
    // When MostraJanela is set it takes the place of the modal loop; either way the lines below
    // assume the window is finished with.
    if (MostraJanela) MostraJanela(*FormAnotacoes);
    else FormAnotacoes->exec();
    // The memo goes back to the frame so the next window can take it again.
    MAnotacoes->setParent(this);
    MAnotacoes->hide();
    FormAnotacoes->deleteLater();
    // eventFilter tests this pointer before rejecting the dialog, so it must not keep the address
    // of a window about to be deleted.
    FormAnotacoes = nullptr;
}

// The memo window is a hook supplied from outside; when it is not set the text is read but nothing
// appears.
void TFHistoricoCli::PMostraAnotacoes(const std::string& codEmpresa, const std::string& codCliente,
                                      const std::string& codDocto, const std::string& tipoDocto) {
    const std::string texto = dados_->TextoAnotacoes(codEmpresa, codCliente, codDocto, tipoDocto);
    if (VizinhosHistorico().MostraMemo) VizinhosHistorico().MostraMemo("Observação/Anotações Originais", texto);
}

void TFHistoricoCli::GridVencCliDblClick() {
    const int l = GridVencCli->currentRow();
    // Row 0 is the title row and -1 means no current cell; neither is a document.
    if (l < 1) return;
    PMostraAnotacoes(TextoCelula(GridVencCli, l, 0), CodigoCliente, TextoCelula(GridVencCli, l, 3),
                     TextoCelula(GridVencCli, l, 2));
}

// The movement table has other positions than the due-date table: the document is in column 4 and
// its type in column 3.
void TFHistoricoCli::GridMovClienteDblClick() {
    const int l = GridMovCliente->currentRow();
    if (l < 1) return;
    PMostraAnotacoes(TextoCelula(GridMovCliente, l, 0), CodigoCliente, TextoCelula(GridMovCliente, l, 4),
                     TextoCelula(GridMovCliente, l, 3));
}

// Receives the events of all widgets the constructor registered. Keys that are handled return true
// and go no further, while focus and mouse events are only noted and still reach the widget.
bool TFHistoricoCli::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && watched == GridVencCli) {
            GridVencCliDblClick();
            return true;
        }
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && watched == GridMovCliente) {
            GridMovClienteDblClick();
            return true;
        }
        if (tecla == Qt::Key_Escape && watched == MAnotacoes && FormAnotacoes) {
            FormAnotacoes->reject();
            return true;
        }
    }
    // No early return here: the date field needs its own focus event to finish its normal
    // handling.
    if (event->type() == QEvent::FocusOut && (watched == DataIni || watched == DataFim)) {
        if (watched == DataIni) DataIniExit();
        else DataFimExit();
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (QTableView* g : {DBGridAmbos, DBGridBaixados, DBGridNBaixados, DBGridDevolvidos})
            if (watched == g->viewport() || watched == g->horizontalHeader()->viewport()) {
                const auto* m = static_cast<QMouseEvent*>(event);
                // Exactly Ctrl with the left button counts; Ctrl+Shift does not. Any other press
                // sets the flag back to false, so it always describes the latest click on the
                // cheque grids.
                OrdemMultipla = m->button() == Qt::LeftButton && m->modifiers() == Qt::ControlModifier;
            }
    }
    return TQuadroHistoricoCli::eventFilter(watched, event);
}

// Answers by position: true when the current tab is the second among the visible ones. With tab 1
// hidden, for example, tab 2 is the second visible and gives true, so hiding or showing tabs ahead
// of it changes the result.
bool TFHistoricoCli::AbaVencimentosAtiva() const {
    int visivel = 0;
    for (int i = 0; i < PageHistorico->count(); ++i) {
        if (!PageHistorico->isTabVisible(i)) continue;
        ++visivel;
        if (i == PageHistorico->currentIndex()) return visivel == 2;
    }
    return false;
}

// The same count as AbaVencimentosAtiva, true when the current tab is the ninth visible one.
bool TFHistoricoCli::AbaNotasAtiva() const {
    int visivel = 0;
    for (int i = 0; i < PageHistorico->count(); ++i) {
        if (!PageHistorico->isTabVisible(i)) continue;
        ++visivel;
        if (i == PageHistorico->currentIndex()) return visivel == 9;
    }
    return false;
}

// One menu serves two tabs, so the current tab decides the source: the due-date tab queries the
// annotations of the selected document, the invoice tab takes them from the row already loaded.
void TFHistoricoCli::ExibirAnotacoesClick() {
    if (PageHistorico->currentWidget() == FichaVencimentos) {
        const int l = GridVencCli->currentRow();
        if (l < 1) return;
        // AnotacoesDocumento takes the type (column 2) before the document (column 3), the reverse
        // of TextoAnotacoes. All are strings, so the compiler would not notice a swap.
        MAnotacoes->setPlainText(ToQString(dados_->AnotacoesDocumento(TextoCelula(GridVencCli, l, 0), CodigoCliente,
                                                                      TextoCelula(GridVencCli, l, 2),
                                                                      TextoCelula(GridVencCli, l, 3))));
        PCriaFormAnotacoes();
    } else if (PageHistorico->currentWidget() == FichaNf) {
        if (notas_->IsEmpty()) return;
        MAnotacoes->setPlainText(ToQString(notas_->FieldByName("ANOTACOES").AsString()));
        PCriaFormAnotacoes();
    }
}

void TFHistoricoCli::ContextoMenu(QWidget* grade, const QPoint& pos) {
    // Runs before the menu opens, so any change it makes to the actions is in place when they are
    // shown.
    PopAnotacoesPopup();
    PopAnotacoes->popup(grade->mapToGlobal(pos));
}

// Settles the selected document through the settlement screen and then reloads the due dates. The
// user needs PodeLiquidar and the document must belong to the logged branch. Failures are passed
// on and reach the user through the Seguro wrapper of the action.
void TFHistoricoCli::PEfetuaLiquidacao() {
    try {
        // Common ending of every path that does not find the screen already open: it lowers the
        // flag, destroys the screen and reads the due dates again, since a settlement changes
        // which documents are open.
        auto limpa = [this] {
            LiquidacaoPeloHistorico = false;
            delete FLiqInd;
            FLiqInd = nullptr;
            PMontaVencimentos();
        };
        if (FLiqInd) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "A tela de \"Liquidação Simples\" está aberta, feche-a para continuar.");
            // Returns without `limpa`, which would delete the screen the user still has open.
            return;
        }
        const int l = GridVencCli->currentRow();
        if (!PodeLiquidar) {
            plat::ShowMessage(plat::MsgKind::Warning, "Usuário sem permissão para liquidação de documentos.");
            limpa();
            return;
        }
        // Column 0 holds the document's branch. Having no document selected is refused with the
        // same warning as a document of another branch.
        if (l < 1 || TextoCelula(GridVencCli, l, 0) != CodEmpresaLogada) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Não é permitido fazer liquidação individual de documentos de outras filiais.");
            limpa();
            return;
        }
        LiquidacaoPeloHistorico = true;
        if (!FLiqInd && VizinhosHistorico().CriaLiqInd) FLiqInd = VizinhosHistorico().CriaLiqInd();
        if (FLiqInd) {
            // The document is passed through static members, so they have to be filled before the
            // screen is shown. ShowModal returns when the user closes it, and only then does
            // `limpa` destroy it.
            TFLiqInd::CodClienteHistorico = CodigoCliente;
            TFLiqInd::TipoDoctoHistorico = TextoCelula(GridVencCli, l, 2);
            TFLiqInd::CodDoctoHistorico = TextoCelula(GridVencCli, l, 3);
            FLiqInd->ShowModal();
        }
        limpa();
    } catch (const std::exception& e) {
        // The flag is global and must not stay raised after a failure, or a later settlement would
        // look as if it had been started from the history.
        LiquidacaoPeloHistorico = false;
        throw plat::Exception(plat::TextoDaFalha(e));
    }
}

// ---------------------------------------------------------------- sales, quotes, invoices

void TFHistoricoCli::PMontaVendas() {
    dados_->MontaVendas(*vendas_, CodigoCliente);
    const auto& p = dados_->Parametros();
    // Builds the fraction part of the masks: 3 decimals give "000" and so "#,##0.000". The lower
    // bound of 0 matters because a negative number converted to size_t would ask for an enormous
    // string.
    const std::string zeros = std::string(static_cast<size_t>(std::max(0, p.DecimaisPrecoDigNF)), '0');
    const std::string qtde = "#,##0." + std::string(static_cast<size_t>(std::max(0, p.DecimaisQtdeEnt)), '0');
    for (auto& g : grades_) {
        if (g->view != DBGridVendas) continue;
        for (auto& c : g->colunas) {
            if (c.field == "QUANTIDADE") c.mask = qtde;
            if (c.field == "PRECOUNIT" || c.field == "TOTALVENDA") c.mask = "#,##0." + zeros;
        }
        // Called for each cell as it is drawn, so it looks at the row set's present contents by
        // row number and does not move the current record. The colours are read at that moment
        // too, which lets a new AplicaCores result show without reloading. An empty result leaves
        // the cell as it is.
        g->pinta = [this](int linha, int, int papel) -> QVariant {
            if (papel != Qt::BackgroundRole && papel != Qt::ForegroundRole) return {};
            const int f = vendas_->FieldIndex("DEVVENDA"), fat = vendas_->FieldIndex("FATURADO");
            const bool devolucao = f >= 0 && plat::Trim(vendas_->TextAt(linha, f)) == "S";
            if (papel == Qt::BackgroundRole) return devolucao ? QVariant(QColor(0xFF, 0xFF, 0xE1)) : QVariant();
            // Returned sales take precedence over the invoiced colours: their pale background is
            // paired with fixed black text rather than a palette or configured colour.
            if (devolucao) return QColor(Qt::black);
            const std::string faturado = fat >= 0 ? plat::Trim(vendas_->TextAt(linha, fat)) : "";
            if (faturado == "S") return CorPedidoFaturado;
            if (faturado == "N") return CorPedidoNaoFaturado;
            return {};
        };
    }
    // Has to follow the masks and the painter, which the model receives when it is rebuilt.
    Recarrega(DBGridVendas);
    double total = 0, faturado = 0;
    THistoricoDados::TotaisVendas(*vendas_, total, faturado);
    LbTotVendido->setText(ToQString(plat::FormatFloat("####0." + zeros, total)));
    LbTotVendidoFat->setText(ToQString(plat::FormatFloat("####0." + zeros, faturado)));
}

void TFHistoricoCli::PMontaOrcamentos() {
    // Page 0 reads the customer's quotes, while the other page reads the items of the current
    // record in orcamentos_. The items thus depend on the list having been loaded first, and with
    // an empty list nothing is read.
    if (CodigoCliente.empty()) return;
    if (PageOrcamentos->currentIndex() == 0) {
        dados_->MontaOrcamentos(*orcamentos_, CodigoCliente, ckListarBaixados->isChecked());
        for (auto& g : grades_)
            if (g->view == GridOrcamento)
                g->pinta = [this](int linha, int, int papel) -> QVariant {
                    if (papel != Qt::BackgroundRole || !dados_->Parametros().UtilizaDav) return {};
                    const int f = orcamentos_->FieldIndex("ORCPREVENDA");
                    // With UtilizaDav on, quotes whose ORCPREVENDA is zero get the coloured
                    // background; when the field is missing no row is coloured.
                    if (f >= 0 && orcamentos_->ValueAt(linha, f).AsDouble() == 0) return QColor(220, 217, 175);
                    return {};
                };
        Recarrega(GridOrcamento);
        // The date's narrow column, never narrower than its title.
        if (const QAbstractItemModel* m = GridOrcamento->model())
            GridOrcamento->setColumnWidth(
                2, std::max(64, plat::qt::LarguraDoTitulo(*GridOrcamento, m->headerData(2, Qt::Horizontal).toString())));
        return;
    }
    if (orcamentos_->IsEmpty()) return;
    // Both selectors are false here, which asks for the inner tab's reading; GridOrcamentoDblClick
    // asks for one statement alone.
    dados_->MontaItensOrcamento(*itensOrc_, orcamentos_->FieldByName("CODEMPRESA").AsString(),
                                orcamentos_->FieldByName("CODORC").AsString(), CodigoCliente, false, false,
                                ckListarBaixados->isChecked());
    Recarrega(GirdItens);
    double qt = 0, vl = 0;
    for (itensOrc_->First(); !itensOrc_->Eof(); itensOrc_->Next()) {
        qt += itensOrc_->FieldByName("QUANTIDADE").AsFloat();
        vl += itensOrc_->FieldByName("VALOR").AsFloat();
    }
    // Summing leaves the row set at its end, so it goes back to the first item before CODORC is
    // read and the grid is used.
    itensOrc_->First();
    CodOrc->setText(itensOrc_->IsEmpty() ? QString() : ToQString(itensOrc_->FieldByName("CODORC").AsString()));
    QuantTotal->setText(ToQString(plat::FormatFloat("####0.00", qt)));
    VlrTotal->setText(ToQString(plat::FormatFloat("####0.00", vl)));
}

// Opens the items of the double-clicked quote, choosing the statement by its kind: the pre-sale
// one when UtilizaDav is on and ORCPREVENDA is 1, otherwise the old one. Exactly one of the two
// selectors is true.
void TFHistoricoCli::GridOrcamentoDblClick() {
    if (orcamentos_->IsEmpty()) return;
    const bool preVenda = dados_->Parametros().UtilizaDav && orcamentos_->FieldByName("ORCPREVENDA").AsInteger() == 1;
    dados_->MontaItensOrcamento(*itensOrc_, orcamentos_->FieldByName("CODEMPRESA").AsString(),
                                orcamentos_->FieldByName("CODORC").AsString(), CodigoCliente, preVenda, !preVenda,
                                ckListarBaixados->isChecked());
    Recarrega(GirdItens);
    double qt = 0, vl = 0;
    for (itensOrc_->First(); !itensOrc_->Eof(); itensOrc_->Next()) {
        qt += itensOrc_->FieldByName("QUANTIDADE").AsFloat();
        vl += itensOrc_->FieldByName("VALOR").AsFloat();
    }
    itensOrc_->First();
    CodOrc->setText(itensOrc_->IsEmpty() ? QString() : ToQString(itensOrc_->FieldByName("CODORC").AsString()));
    QuantTotal->setText(ToQString(plat::FormatFloat("###0.00", qt)));
    VlrTotal->setText(ToQString(plat::FormatFloat("###0.00", vl)));
    // Without the blocker the page change would run PMontaOrcamentos, which would replace these
    // items with the result of the two-selector-false reading.
    const QSignalBlocker b(PageOrcamentos);
    PageOrcamentos->setCurrentIndex(1);
}

// Works in two steps like the quotes: page 0 loads the invoices, the other page the items of the
// current invoice, identified by branch, number and series. An empty list leaves the items grid
// untouched.
void TFHistoricoCli::PMontaNotasFiscais() {
    if (CodigoCliente.empty()) return;
    if (PageNotas->currentIndex() == 0) {
        dados_->MontaNotasFiscais(*notas_, CodigoCliente, ckCanceladas->isChecked());
        notasAbertas_ = true;
        Recarrega(GridCabec);
        return;
    }
    if (notas_->IsEmpty()) return;
    dados_->MontaItensNota(*itensNota_, notas_->FieldByName("CODEMPRESA").AsString(),
                           notas_->FieldByName("NUMNF").AsString(), notas_->FieldByName("SERIE").AsString());
    Recarrega(GridItens);
}

void TFHistoricoCli::GridCabecDblClick() {
    if (notas_->IsEmpty()) return;
    // The page change is kept silent and the items are loaded by the explicit call; otherwise the
    // signal would read them a second time.
    const QSignalBlocker b(PageNotas);
    PageNotas->setCurrentIndex(1);
    PMontaNotasFiscais();
}

// ---------------------------------------------------------------- photos

void TFHistoricoCli::PMostraFotos() {
    // The photos are read through DbMirvano's connection rather than con_, so a connection handed
    // to the constructor does not affect them.
    plat::db::Query q(DbMirvano().Conexao());
    q.SetSQL(" SELECT * FROM FOTOCLIENTE  WHERE (CODCLIENTE = :PCODCLIENTE)");
    q.ParamByName("PCODCLIENTE").AsString(CodigoCliente);
    fotos_->Clear();
    fotos_->LoadFromQuery(q);
    // The two browsing buttons appear only when there is more than one photo to move between.
    const bool varias = fotos_->RecordCount() > 1;
    BtAnterior->setVisible(varias);
    BtProximo->setVisible(varias);
    Foto->clear();
    if (fotos_->IsEmpty()) return;
    fotos_->First();
    PCarregaImagem();
}

// Shows the photo of the current record in fotos_. The label is cleared first, so a record without
// a readable image leaves it blank instead of showing the previous photo.
void TFHistoricoCli::PCarregaImagem() {
    Foto->clear();
    if (fotos_->IsEmpty() || !fotos_->FindField("FOTO")) return;
    const std::string bytes = fotos_->FieldByName("FOTO").AsString();
    QImage imagem;
    const auto* dados = reinterpret_cast<const uchar*>(bytes.data());
    const int tamanho = static_cast<int>(bytes.size());
    // The stored bytes are tried as BMP and then as JPG; the warning appears only when both fail.
    if (!imagem.loadFromData(dados, tamanho, "BMP") && !imagem.loadFromData(dados, tamanho, "JPG")) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não foi possível carregar a imagem!", "Atenção");
        return;
    }
    // A label that has no size yet would scale the picture to nothing, so 320 by 240 is used
    // instead. The proportions are kept: an image of 1000 by 500 in that area becomes 320 by 160.
    const QSize area = Foto->size().isEmpty() ? QSize(320, 240) : Foto->size();
    Foto->setPixmap(QPixmap::fromImage(imagem.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Browsing is circular: from the first photo, record number 1, it goes to the last one.
void TFHistoricoCli::BtAnteriorClick() {
    if (fotos_->IsEmpty()) return;
    if (fotos_->RecNo() <= 1) fotos_->Last();
    else fotos_->Prior();
    PCarregaImagem();
}

// The counterpart of BtAnteriorClick: after the last photo it starts again at the first.
void TFHistoricoCli::BtProximoClick() {
    if (fotos_->IsEmpty()) return;
    if (fotos_->RecNo() >= fotos_->RecordCount()) fotos_->First();
    else fotos_->Next();
    PCarregaImagem();
}
