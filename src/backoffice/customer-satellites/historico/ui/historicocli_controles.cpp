// The controls of the customer history frame, under the names the frame's routines use.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/selecaograde.h"
#include "platform/qt/paginas.h"
#include "backoffice/customer-satellites/historico/ui/historicocli.h"

using plat::qt::ToQString;

namespace {

// Returns the same pointer in its concrete type, so a control can be created, named and stored in
// its member within one expression. The object name is what Qt's findChild looks for.
template <class W>
W* Nomeia(W* w, const char* nome) {
    w->setObjectName(nome);
    return w;
}

// Without a name the label is called "lb" plus its caption, so "Total compra" becomes "lbTotal
// compra". Captions that occur more than once, such as "Pedido" and "Valor", are given a name to
// keep them apart.
QLabel* Rotulo(QWidget* p, const char* texto, const char* nome = nullptr) {
    auto* l = new QLabel(ToQString(texto), p);
    l->setObjectName(nome ? nome : (std::string("lb") + texto).c_str());
    return l;
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* Leitura(QWidget* p, const char* nome) {
    auto* e = Nomeia(new QLineEdit(p), nome);
    e->setReadOnly(true);
    return e;
}

// The view comes without a model, and nothing can be typed into it. Selection is one whole row at
// a time, which suits routines that act on a current record.
QTableView* Tabela(QWidget* p, const char* nome) {
    auto* t = Nomeia(new QTableView(p), nome);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    return t;
}

// The titles live in row 0 of the grid itself, which is why Qt's own header is hidden and why row
// 0 must not be taken for a document. It starts with two rows, the titles and one line, and takes
// its column widths from the list.
QTableWidget* GradeTexto(QWidget* p, const char* nome, const std::vector<std::pair<const char*, int>>& colunas) {
    auto* t = Nomeia(new QTableWidget(2, static_cast<int>(colunas.size()), p), nome);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->hide();
    for (int i = 0; i < static_cast<int>(colunas.size()); ++i) t->setColumnWidth(i, colunas[i].second);
    return t;
}

// A page goes after those already there, so the order of the calls sets the tab indexes. Routines
// that work by index, such as PMontaCheques, depend on that order.
QWidget* Pagina(QTabWidget* pai, const char* nome, const char* legenda) {
    auto* w = Nomeia(new QWidget(pai), nome);
    pai->addTab(w, ToQString(legenda));
    return w;
}

} // namespace

// Creates the controls and stores them in the frame's members, so it has to run before a routine
// touches one of them. Parents and layouts own the widgets, so nothing is deleted here. It is
// meant for one run per frame, as a Qt widget accepts a single layout. No signal is connected
// here.
void TFHistoricoCli::MontaControles() {
    auto* raiz = new QVBoxLayout(this);
    // Without margins the tabs reach the edges of whatever window holds the frame.
    raiz->setContentsMargins(0, 0, 0, 0);
    PNomeCliente = Nomeia(new QLabel(this), "PNomeCliente");
    PNomeCliente->setAutoFillBackground(true);
    PNomeCliente->setStyleSheet("background-color: #FFFFE1;");
    raiz->addWidget(PNomeCliente);
    // Created hidden and left out of the layout, so it takes no room from the tabs; whoever shows
    // it must also give it its place and size.
    MAnotacoes = Nomeia(new QPlainTextEdit(this), "MAnotacoes");
    MAnotacoes->setReadOnly(true);
    MAnotacoes->hide();
    PageHistorico = Nomeia(new QTabWidget(this), "PageHistorico");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(PageHistorico);
    // The stretch gives the spare height to the tabs, while the name line above keeps its own
    // height.
    raiz->addWidget(PageHistorico, 1);

    // Each page is kept in a member because the frame also tells pages apart by pointer, as
    // PopAnotacoesPopup does when it compares the current widget with FichaVencimentos.
    FichaHistorico = Pagina(PageHistorico, "FichaHistorico", "Histórico");
    FichaVencimentos = Pagina(PageHistorico, "FichaVencimentos", "Vencimentos");
    FichaMovimentos = Pagina(PageHistorico, "FichaMovimentos", "Movimentos");
    FichaVendas = Pagina(PageHistorico, "FichaVendas", "Vendas");
    FichaOrcamento = Pagina(PageHistorico, "FichaOrcamento", "Orçamentos");
    FichaChegues = Pagina(PageHistorico, "FichaChegues", "Cheques");
    PageCredito = Pagina(PageHistorico, "PageCredito", "Crédito");
    Trocas = Pagina(PageHistorico, "Trocas", "Trocas");
    FichaNf = Pagina(PageHistorico, "FichaNf", "NF's");
    PageObs = Pagina(PageHistorico, "PageObs", "Observação");
    PageFotos = Pagina(PageHistorico, "PageFotos", "Fotos");
    PageEmprestimo = Pagina(PageHistorico, "PageEmprestimo", "Empréstimo");
    PageCartConv = Pagina(PageHistorico, "PageCartConv", "Cartão/Convênio");
    PageOS = Pagina(PageHistorico, "PageOS", "O.S's");
    pgDepositos = Pagina(PageHistorico, "pgDepositos", "Depósitos bancários");
    pgMovDinheiro = Pagina(PageHistorico, "pgMovDinheiro", "Dinheiro");

    // ---- Histórico
    {
        auto* g = new QGridLayout(FichaHistorico);
        // The row counter is shared by the helpers below through capture by reference. Some of
        // them move it on and par does not, so changing the order of the calls moves controls to
        // other rows.
        int l = 0;
        // Fills one row with date, order and value, then steps to the next. The members come in by
        // reference, so the assignment inside addWidget sets the frame's own pointer. Each label
        // is named after its field, as in "lbPedidoPriCompra".
        auto linha = [&](const char* legenda, QLineEdit*& data, const char* nd, QLineEdit*& ped, const char* np,
                         QLineEdit*& valor, const char* nv) {
            g->addWidget(Rotulo(FichaHistorico, legenda), l, 0);
            g->addWidget(data = Leitura(FichaHistorico, nd), l, 1);
            g->addWidget(Rotulo(FichaHistorico, "Pedido", (std::string("lb") + np).c_str()), l, 2);
            g->addWidget(ped = Leitura(FichaHistorico, np), l, 3);
            g->addWidget(Rotulo(FichaHistorico, "Valor", (std::string("lb") + nv).c_str()), l, 4);
            g->addWidget(valor = Leitura(FichaHistorico, nv), l, 5);
            ++l;
        };
        linha("Primeira compra", Dt_PriCompra, "Dt_PriCompra", PedidoPriCompra, "PedidoPriCompra", ValorPriCompra,
              "ValorPriCompra");
        linha("Última compra", Dt_UltCompra, "Dt_UltCompra", PedidoUltCompra, "PedidoUltCompra", ValorUltCompra,
              "ValorUltCompra");
        linha("Maior compra", Dt_MaiorCompra, "Dt_MaiorCompra", PedidoMaiorCompra, "PedidoMaiorCompra",
              ValorMaiorCompra, "ValorMaiorCompra");
        // Puts a caption in col and its field in col + 1, so col 2 takes columns 2 and 3. It
        // leaves the row as it is, which lets several pairs stand side by side until the counter
        // is raised by hand. A caption to be kept comes back through rot.
        auto par = [&](const char* legenda, QLineEdit*& campo, const char* nome, int col, QLabel** rot = nullptr) {
            auto* r = Rotulo(FichaHistorico, legenda);
            if (rot) *rot = r;
            g->addWidget(r, l, col);
            g->addWidget(campo = Leitura(FichaHistorico, nome), l, col + 1);
        };
        par("Total compra", TotalGeralCompras, "TotalGeralCompras", 0);
        par("Total pedidos", TotalDePedidos, "TotalDePedidos", 2);
        ++l;
        par("Média pedidos:", MediaDeCompra, "MediaDeCompra", 0);
        par("Média mensal:", MediaMensal, "MediaMensal", 2, &lbMediaMensal);
        // Replaces the name Rotulo built from the caption, which would carry the accent, the blank
        // and the colon.
        lbMediaMensal->setObjectName("lbMediaMensal");
        // The group stands on the row of the averages, in columns 4 and 5, which the two pairs
        // before it leave free.
        rgpPedidoOrcamento = Nomeia(new QGroupBox("Visualizar", FichaHistorico), "rgpPedidoOrcamento");
        auto* rg = new QHBoxLayout(rgpPedidoOrcamento);
        rg->addWidget(rbPedido = Nomeia(new QRadioButton("Pedido", rgpPedidoOrcamento), "rbPedido"));
        rg->addWidget(rbOrcamento = Nomeia(new QRadioButton(ToQString("Orçamento"), rgpPedidoOrcamento), "rbOrcamento"));
        // The two buttons share a parent, so Qt lets just one be checked; orders are the starting
        // choice.
        rbPedido->setChecked(true);
        g->addWidget(rgpPedidoOrcamento, l, 4, 1, 2);
        ++l;
        par("Média de Atraso", MediaDeAtrasos, "MediaDeAtrasos", 0);
        par("Maior Atraso", MaiorAtraso, "MaiorAtraso", 2);
        par("Documento", DocMaiorAtraso, "DocMaiorAtraso", 4);
        ++l;
        // One row of caption, count and value in columns 0 to 2, the same columns where titulos
        // puts its headings. It moves to the next row by itself.
        auto dupla = [&](const char* legenda, QLineEdit*& qtde, const char* nq, QLineEdit*& vlr, const char* nv) {
            g->addWidget(Rotulo(FichaHistorico, legenda, (std::string("lb") + nq).c_str()), l, 0);
            g->addWidget(qtde = Leitura(FichaHistorico, nq), l, 1);
            g->addWidget(vlr = Leitura(FichaHistorico, nv), l, 2);
            ++l;
        };
        // The count and value columns carry their titles, and the cheque rows stand under "Cheques": without
        // them "Em aberto" beside the due-date tab reads as the customer's open receivables.
        auto titulos = [&](const char* legenda, const char* nome) {
            // A null caption leaves column 0 empty, as for the first headings, which stand above
            // the protest and registry rows without a group title.
            if (legenda) g->addWidget(Rotulo(FichaHistorico, legenda, (std::string("lb") + nome).c_str()), l, 0);
            g->addWidget(Rotulo(FichaHistorico, "Qtde.", (std::string("lbQtde") + nome).c_str()), l, 1);
            g->addWidget(Rotulo(FichaHistorico, "Valor", (std::string("lbValor") + nome).c_str()), l, 2);
            ++l;
        };
        titulos(nullptr, "Atrasos");
        dupla("Protesto", EdProtestoQtde, "EdProtestoQtde", EdProtestoVlr, "EdProtestoVlr");
        dupla("Cartório", EdCartorioQtde, "EdCartorioQtde", EdCartorioVlr, "EdCartorioVlr");
        titulos("Cheques", "Cheques");
        dupla("Devolvidos", EdQtdeChDevolvidos, "EdQtdeChDevolvidos", EdVlrChDevolvidos, "EdVlrChDevolvidos");
        dupla("Em aberto", EdQtdeChEmAberto, "EdQtdeChEmAberto", EdVlrChEmAberto, "EdVlrChEmAberto");
        dupla("Baixados não descontados", EdQtdeChBaixados, "EdQtdeChBaixados", EdVlrChBaixados, "EdVlrChBaixados");
        dupla("Descontados não baixados", EdQtdeChNBaixados, "EdQtdeChNBaixados", EdVlrChNBaixados, "EdVlrChNBaixados");
        dupla("Descontados já baixados", EdQtdeChJBaixados, "EdQtdeChJBaixados", EdVlrChJBaixados, "EdVlrChJBaixados");
        // The counter already points past the last cheque row, so the button and the waiting text
        // share the next free one.
        g->addWidget(btAtrasos = Nomeia(new QPushButton("Atualizar", FichaHistorico), "btAtrasos"), l, 0);
        g->addWidget(lblAguarde = Rotulo(FichaHistorico, "Aguarde...", "lblAguarde"), l, 1);
        lblAguarde->hide();
        // The row below the last one used is empty and takes the spare height, which keeps the
        // fields packed at the top.
        g->setRowStretch(l + 1, 1);
        UsaMediaGeral = new QAction(ToQString("Usa Média de Compra Geral"), FichaHistorico);
        UsaMediaGeral->setObjectName("UsaMediaGeral");
        UsaMedia3Meses = new QAction(ToQString("Usa Média de Compra dos Últimos 3 Meses"), FichaHistorico);
        UsaMedia3Meses->setObjectName("UsaMedia3Meses");
        // With this policy Qt builds the right-click menu from the actions added to the page, so
        // no menu object is needed.
        FichaHistorico->setContextMenuPolicy(Qt::ActionsContextMenu);
        FichaHistorico->addAction(UsaMediaGeral);
        FichaHistorico->addAction(UsaMedia3Meses);
    }

    // ---- Vencimentos
    {
        auto* v = new QVBoxLayout(FichaVencimentos);
        // Other routines read these cells by number: 0 is the branch, 2 the document type, 3 the
        // document and 6 the issue date. A column put in between would make them read the wrong
        // cell. The widths add up to 1006 pixels, so a narrower page scrolls sideways.
        GridVencCli = GradeTexto(FichaVencimentos, "GridVencCli",
                            {{"Emp", 33}, {"Vencimento", 74}, {"TD.", 32}, {"Documento", 122}, {"Valor", 79},
                             {"Vlr C/Juros-Multa", 96}, {"Emissão", 66}, {"Banco", 209}, {"Carteira", 295}});
        v->addWidget(GridVencCli, 1);
        // The selected row: an overdue document stays red, on the button face; the others white on
        // the highlight colour.
        GridVencCli->setItemDelegate(new plat::qt::SelecaoGrade(
            [](const QModelIndex& i, QColor& fundo, QColor& texto) {
                // The titles are in row 0, which is turned away before the overdue flag is looked
                // at.
                if (i.row() == 0) return false;
                // The flag is read from the very cell being painted, so it has to be set on each
                // cell of an overdue row. A cell without it reads as false and is treated as not
                // overdue.
                if (i.data(Qt::UserRole).toBool()) {
                    fundo = QApplication::palette().color(QPalette::Active, QPalette::Button);
                    texto = Qt::red;
                    return true;
                }
                return plat::qt::BrancoSobreRealce(i, fundo, texto);
            },
            false, GridVencCli));
        // The upper row is for the whole total and the lower one for the overdue part; columns 2
        // and 3 repeat each amount with interest and fine.
        auto* t = new QGridLayout();
        t->addWidget(Rotulo(FichaVencimentos, "Total -->", "lbTotalGeral"), 0, 0);
        t->addWidget(LabelTotalGeral = Rotulo(FichaVencimentos, "", "LabelTotalGeral"), 0, 1);
        t->addWidget(Rotulo(FichaVencimentos, "Total C/Juros-Multa -->", "lbTotalGeralJuros"), 0, 2);
        t->addWidget(TotalGeralJuros = Rotulo(FichaVencimentos, "", "TotalGeralJuros"), 0, 3);
        // These two captions are held in locals so that the loop below can turn them red together
        // with their amounts.
        auto* r1 = Rotulo(FichaVencimentos, "Vencidos -->", "lbVencidos");
        auto* r2 = Rotulo(FichaVencimentos, "Vencidos C/Juros-Multa -->", "lbVencidosJuros");
        t->addWidget(r1, 1, 0);
        t->addWidget(lblTotalVencidos = Rotulo(FichaVencimentos, "", "lblTotalVencidos"), 1, 1);
        t->addWidget(r2, 1, 2);
        t->addWidget(lblTotalVencidosJuros = Rotulo(FichaVencimentos, "", "lblTotalVencidosJuros"), 1, 3);
        for (QLabel* l : {r1, r2, lblTotalVencidos, lblTotalVencidosJuros}) l->setStyleSheet("color: red;");
        v->addLayout(t);
        v->addWidget(Rotulo(FichaVencimentos,
                            "<O acionamento do botão direito sobre esta grade disponibiliza funções adicionais.>",
                            "lbDicaVencimentos"));
        // The buttons exclude one another because the group box is their common parent. The list
        // starts ordered by issue date.
        auto* ordem = Nomeia(new QGroupBox("Ordenar por ", FichaVencimentos), "rgOrdem");
        auto* o = new QHBoxLayout(ordem);
        o->addWidget(rbDocumento = Nomeia(new QRadioButton("Documento", ordem), "rbDocumento"));
        o->addWidget(rbTipoDocumento = Nomeia(new QRadioButton("Tipo Documento", ordem), "rbTipoDocumento"));
        o->addWidget(rbEmissao = Nomeia(new QRadioButton(ToQString("Emissão"), ordem), "rbEmissao"));
        o->addWidget(rbVencimento = Nomeia(new QRadioButton("Vencimento", ordem), "rbVencimento"));
        rbEmissao->setChecked(true);
        v->addWidget(ordem);
    }
    // The menu belongs to the frame and is not tied to a grid here. PopAnotacoesPopup decides, for
    // the selected document, which entries can be seen and used.
    PopAnotacoes = Nomeia(new QMenu(this), "PopAnotacoes");
    ExibirAnotacoes = PopAnotacoes->addAction(ToQString("&Exibir Anotações"));
    ExibirAnotacoes->setObjectName("ExibirAnotacoes");
    EfetuarLiquidacao = PopAnotacoes->addAction(ToQString("Efetuar Liquidação"));
    EfetuarLiquidacao->setObjectName("EfetuarLiquidacao");
    // The two reprints are separate entries because an NF-e goes through the DANFE screen while an
    // NFS-e is printed through a hook of its own. The "&" marks the access key.
    ReimprimirDanfeNFe = PopAnotacoes->addAction("Re&imprimir DANFE (NF-e)");
    ReimprimirDanfeNFe->setObjectName("ReimprimirDanfeNFe");
    ReimprimirDanfeNFSe = PopAnotacoes->addAction("Reimprimir DANFE (NFS-e)");
    ReimprimirDanfeNFSe->setObjectName("ReimprimirDanfeNFSe");
    ReenviarEmail = PopAnotacoes->addAction("Reenviar Email");
    ReenviarEmail->setObjectName("ReenviarEmail");

    // ---- Movimentos
    {
        auto* v = new QVBoxLayout(FichaMovimentos);
        // The widths add up to 1088 pixels, with 408 for the remarks alone, so a narrower page
        // scrolls sideways instead of squeezing the columns.
        GridMovCliente = GradeTexto(FichaMovimentos, "GridMovCliente",
                               {{"Emp.", 29}, {"Data Movimento", 87}, {"Data Vencimento", 96}, {"TD.", 24},
                                {"Cod. Documento.", 91}, {"Tipo Movimento", 83}, {"D/C", 27}, {"Valor Movimento", 103},
                                {"Forma de Pagamento", 140}, {"Observação da Movimentação", 408}});
        v->addWidget(GridMovCliente, 1);
    }

    // ---- Vendas
    {
        auto* v = new QVBoxLayout(FichaVendas);
        v->addWidget(DBGridVendas = Tabela(FichaVendas, "DBGridVendas"), 1);
        // The sales keep their row colours; only a focused grid shows its selected cell.
        DBGridVendas->setItemDelegate(new plat::qt::SelecaoGrade(plat::qt::BrancoSobreRealce, true, DBGridVendas));
        v->addWidget(lblProcessando = Rotulo(FichaVendas, "Processando! Aguarde até os dados serem montados",
                                             "lblProcessando"));
        // A hidden widget takes no room in a Qt layout, so the grid has the full height until this
        // text is shown.
        lblProcessando->hide();
        auto* t = new QHBoxLayout();
        t->addWidget(Rotulo(FichaVendas, "Total Faturado -->", "lbTotalFaturado"));
        t->addWidget(LbTotVendidoFat = Rotulo(FichaVendas, "", "LbTotVendidoFat"));
        t->addWidget(Rotulo(FichaVendas, "Total -->", "lbTotalVendido"));
        t->addWidget(LbTotVendido = Rotulo(FichaVendas, "", "LbTotVendido"));
        // The note goes on two lines where the frame is narrow (the customer search), never cut.
        auto* nota = Rotulo(FichaVendas, "<=(OBS: neste total não são considerados descontos em valor no pedido)",
                            "lbObsTotal");
        nota->setWordWrap(true);
        // The stretch lets the note fill what the totals leave and pushes the button to the right
        // edge.
        t->addWidget(nota, 1);
        // A caption the clerk can read and click; the hint names the colours it sets.
        t->addWidget(BtConfig = Nomeia(new QPushButton(ToQString("..."), FichaVendas), "BtConfig"));
        BtConfig->setToolTip(ToQString("Configuração da Cor dos Pedidos"));
        v->addLayout(t);
    }

    // ---- Orçamentos
    {
        auto* v = new QVBoxLayout(FichaOrcamento);
        PageOrcamentos = Nomeia(new QTabWidget(FichaOrcamento), "PageOrcamentos");
        // The guard works on one tab widget at a time, so inner tabs need their own call besides
        // the one for PageHistorico.
        plat::qt::GuardaPaginas(PageOrcamentos);
        auto* orc = Pagina(PageOrcamentos, "tsOrcamentos", "Orçamentos");
        auto* itens = Pagina(PageOrcamentos, "tsItensOrcamentos", "Itens orçamentos");
        (new QVBoxLayout(orc))->addWidget(GridOrcamento = Tabela(orc, "GridOrcamento"));
        auto* vi = new QVBoxLayout(itens);
        auto* topo = new QHBoxLayout();
        topo->addWidget(Rotulo(itens, "Orçamento Nº", "lbCodOrc"));
        // The items page has no list of its own to choose from, so this read-only field is there
        // to show which quote the items belong to.
        topo->addWidget(CodOrc = Leitura(itens, "CodOrc"));
        topo->addWidget(Rotulo(itens, "Totais", "lbTotais"));
        topo->addWidget(QuantTotal = Leitura(itens, "QuantTotal"));
        topo->addWidget(VlrTotal = Leitura(itens, "VlrTotal"));
        vi->addLayout(topo);
        // Member and object name share this spelling, so a lookup by name has to use it as it
        // stands.
        vi->addWidget(GirdItens = Tabela(itens, "GirdItens"), 1);
        v->addWidget(PageOrcamentos, 1);
        auto* b = new QHBoxLayout();
        b->addWidget(ckListarBaixados = Nomeia(new QCheckBox(ToQString("Listar Orçamentos já Baixados"), FichaOrcamento),
                                               "ckListarBaixados"));
        // The blanks only give the label some width; the background set on the next line is what
        // shows as a colour sample.
        b->addWidget(lbLegendaCor = Rotulo(FichaOrcamento, "    ", "lbLegendaCor"));
        lbLegendaCor->setStyleSheet("background-color: rgb(220, 217, 175);");
        b->addWidget(lbLegendaTexto = Rotulo(FichaOrcamento, "Orçamentos da rotina antiga", "lbLegendaTexto"));
        lbLegendaTexto->setToolTip(ToQString(
            "Refere-se aos orçamentos feitos na rotina anterior a que hoje é usada junto com a Pré-venda"));
        v->addLayout(b);
    }

    // ---- Cheques
    {
        auto* v = new QVBoxLayout(FichaChegues);
        PageCheques = Nomeia(new QTabWidget(FichaChegues), "PageCheques");
        plat::qt::GuardaPaginas(PageCheques);
        // PMontaCheques uses these positions as numbers: 0 both, 1 settled, 2 not settled, 3
        // returned. They choose the grid, the query and the row colours, so a new page in between
        // would shift all three.
        tsAmbos = Pagina(PageCheques, "tsAmbos", "Ambos");
        tsBaixados = Pagina(PageCheques, "tsBaixados", "Baixados");
        tsNBaixados = Pagina(PageCheques, "tsNBaixados", "Não Baixados");
        tsDevolvidos = Pagina(PageCheques, "tsDevolvidos", "Devolvidos");
        (new QVBoxLayout(tsAmbos))->addWidget(DBGridAmbos = Tabela(tsAmbos, "DBGridAmbos"));
        (new QVBoxLayout(tsBaixados))->addWidget(DBGridBaixados = Tabela(tsBaixados, "DBGridBaixados"));
        // This page keeps its layout in a variable because a legend follows the grid; the other
        // cheque pages hold a grid alone.
        auto* nb = new QVBoxLayout(tsNBaixados);
        nb->addWidget(DBGridNBaixados = Tabela(tsNBaixados, "DBGridNBaixados"));
        auto* leg = new QHBoxLayout();
        leg->addWidget(lbLegendaDescontadosCor = Rotulo(tsNBaixados, "    ", "lbLegendaDescontadosCor"));
        // The same red, green and blue values that PMontaCheques paints on the rows of this tab;
        // the two have to be changed together.
        lbLegendaDescontadosCor->setStyleSheet("background-color: rgb(255, 128, 128);");
        leg->addWidget(lbLegendaDescontados = Rotulo(tsNBaixados, "Descontados não baixados", "lbLegendaDescontados"));
        nb->addLayout(leg);
        (new QVBoxLayout(tsDevolvidos))->addWidget(DBGridDevolvidos = Tabela(tsDevolvidos, "DBGridDevolvidos"));
        v->addWidget(PageCheques, 1);
        auto* t = new QHBoxLayout();
        // The totals stand below the cheque tabs, not inside one, so a single set of labels serves
        // them all and is rewritten when a tab is loaded.
        t->addWidget(Rotulo(FichaChegues, "Total:", "lbTotalCheques"));
        t->addWidget(VlrTotalCheques = Rotulo(FichaChegues, "", "VlrTotalCheques"));
        t->addWidget(Rotulo(FichaChegues, "Qtde:", "lbQtdeCheques"));
        t->addWidget(LblQtdeCheques = Rotulo(FichaChegues, "", "LblQtdeCheques"));
        t->addWidget(Rotulo(FichaChegues, "Prazo médio em dias:", "lbPrazoMedio"));
        t->addWidget(lblPrazoMedio = Rotulo(FichaChegues, "", "lblPrazoMedio"));
        v->addLayout(t);
        v->addWidget(Rotulo(FichaChegues, "Pressione \"Ctrl\" e clique sobre o título para ordenar múltiplas colunas",
                            "lbDicaCheques"));
    }

    // ---- Crédito
    {
        auto* v = new QVBoxLayout(PageCredito);
        v->addWidget(GridCredito = Tabela(PageCredito, "GridCredito"), 1);
        // The green is the row background that PageCreditoShow gives to credits of the logged
        // branch.
        GridCredito->setToolTip(ToQString("Os créditos de cor verde são da filial ativa no momento"));
        auto* t = new QHBoxLayout();
        t->addWidget(Rotulo(PageCredito, "Total Gerado", "lbCredGer"));
        t->addWidget(CredGer = Leitura(PageCredito, "CredGer"));
        t->addWidget(Rotulo(PageCredito, "Total Aproveitado", "lbCredApv"));
        t->addWidget(CredApv = Leitura(PageCredito, "CredApv"));
        t->addWidget(Rotulo(PageCredito, "Disponível", "lbCredDis"));
        t->addWidget(CredDis = Leitura(PageCredito, "CredDis"));
        t->addWidget(Rotulo(PageCredito, "Totalizar por filial", "lbFiliais"));
        // The combo must stay empty here: PageCreditoShow takes a count of zero as the sign that
        // the branches are still to be loaded.
        t->addWidget(cmbFiliais = Nomeia(new QComboBox(PageCredito), "cmbFiliais"));
        v->addLayout(t);
        // Each total whole in a narrow frame (the customer search): room for a large amount.
        for (QLineEdit* e : {CredGer, CredApv, CredDis})
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999,99")) + 12);
    }

    // ---- Trocas, NF's, Observação, Fotos
    (new QVBoxLayout(Trocas))->addWidget(GridTrocas = Tabela(Trocas, "GridTrocas"));
    {
        auto* v = new QVBoxLayout(FichaNf);
        PageNotas = Nomeia(new QTabWidget(FichaNf), "PageNotas");
        // A separate guard for the inner tabs of notes and items, as for the quotes.
        plat::qt::GuardaPaginas(PageNotas);
        auto* cab = Pagina(PageNotas, "tsNotasFiscais", "Notas Fiscais");
        auto* it = Pagina(PageNotas, "tsItens", "Itens");
        auto* vc = new QVBoxLayout(cab);
        vc->addWidget(GridCabec = Tabela(cab, "GridCabec"), 1);
        vc->addWidget(Rotulo(cab, "<O acionamento do botão direito sobre esta grade disponibiliza funções adicionais.>",
                             "lbDicaNotas"));
        (new QVBoxLayout(it))->addWidget(GridItens = Tabela(it, "GridItens"));
        v->addWidget(PageNotas, 1);
        // The check box stands below the inner tabs, so it stays in view on the notes page and on
        // the items page.
        v->addWidget(ckCanceladas = Nomeia(new QCheckBox("Exibir Nf's Canceladas", FichaNf), "ckCanceladas"));
    }
    (new QVBoxLayout(PageObs))->addWidget(MemoObs = Nomeia(new QPlainTextEdit(PageObs), "MemoObs"));
    MemoObs->setReadOnly(true);
    {
        auto* v = new QVBoxLayout(PageFotos);
        // The label takes the spare height, and the centring on the next line keeps a picture
        // smaller than the label in the middle.
        v->addWidget(Foto = Nomeia(new QLabel(PageFotos), "Foto"), 1);
        Foto->setAlignment(Qt::AlignCenter);
        auto* b = new QHBoxLayout();
        b->addWidget(BtAnterior = Nomeia(new QPushButton("Anterior", PageFotos), "BtAnterior"));
        b->addWidget(BtProximo = Nomeia(new QPushButton(ToQString("Próximo"), PageFotos), "BtProximo"));
        v->addLayout(b);
    }

    // ---- Empréstimo
    {
        auto* v = new QVBoxLayout(PageEmprestimo);
        auto* f = new QHBoxLayout();
        f->addWidget(Rotulo(PageEmprestimo, "Período", "lbPeriodo"));
        // The 1 in the mask keeps the slashes in the field's text. An untouched field is therefore
        // not an empty text, which is why DataEmprestimo strips them before testing.
        f->addWidget(DataIni = Nomeia(new plat::qt::MaskedEdit("!99/99/9999;1;_", PageEmprestimo), "DataIni"));
        f->addWidget(Rotulo(PageEmprestimo, "a", "lbA"));
        f->addWidget(DataFim = Nomeia(new plat::qt::MaskedEdit("!99/99/9999;1;_", PageEmprestimo), "DataFim"));
        auto* tipo = Nomeia(new QGroupBox("Tipo", PageEmprestimo), "rgTipo");
        auto* t = new QHBoxLayout(tipo);
        t->addWidget(rbTipoEmprestimo = Nomeia(new QRadioButton(ToQString("Empréstimo"), tipo), "rbTipoEmprestimo"));
        t->addWidget(rbTipoDevolucao = Nomeia(new QRadioButton(ToQString("Devolução"), tipo), "rbTipoDevolucao"));
        t->addWidget(rbTipoTodos = Nomeia(new QRadioButton("Todos", tipo), "rbTipoTodos"));
        rbTipoTodos->setChecked(true);
        f->addWidget(tipo);
        f->addWidget(BtPesquisar = Nomeia(new QPushButton("Pesquisar", PageEmprestimo), "BtPesquisar"));
        v->addLayout(f);
        v->addWidget(GridEmprestimo = Tabela(PageEmprestimo, "GridEmprestimo"), 1);
    }
    (new QVBoxLayout(PageCartConv))->addWidget(GridCartConv = Tabela(PageCartConv, "GridCartConv"));
    {
        auto* v = new QVBoxLayout(PageOS);
        // Orders above and their details below have the same stretch, so they share the free
        // height evenly.
        v->addWidget(GridOs = Tabela(PageOS, "GridOs"), 1);
        auto* c = new QHBoxLayout();
        // PMontaOrdensServico reads both boxes on each load, and PMontaPecasOS reads this one
        // again for the parts.
        c->addWidget(ckOsCanceladas = Nomeia(new QCheckBox("Exibir O.S.'s cancelados", PageOS), "ckOsCanceladas"));
        c->addWidget(ckOrcVencidos = Nomeia(new QCheckBox(ToQString("Exibir orçamentos com validade vencida"), PageOS),
                                            "ckOrcVencidos"));
        v->addLayout(c);
        PageItensOS = Nomeia(new QTabWidget(PageOS), "PageItensOS");
        plat::qt::GuardaPaginas(PageItensOS);
        // Services must stay the first page, because PMontaServicosOS goes back to it by index 0
        // for each order.
        auto* s = Pagina(PageItensOS, "tsServicos", "Serviços");
        auto* p = Pagina(PageItensOS, "tsPecas", "Peças");
        (new QVBoxLayout(s))->addWidget(GridServicos = Tabela(s, "GridServicos"));
        (new QVBoxLayout(p))->addWidget(GridPecas = Tabela(p, "GridPecas"));
        // The services and parts shown here follow the order that is current in the grid above.
        v->addWidget(PageItensOS, 1);
    }
    (new QVBoxLayout(pgDepositos))->addWidget(dbgDepositos = Tabela(pgDepositos, "dbgDepositos"));
    (new QVBoxLayout(pgMovDinheiro))->addWidget(dbgMovDinheiro = Tabela(pgMovDinheiro, "dbgMovDinheiro"));
}
