/*
 * Drives the supplier selection screen and the functions behind it against a test database seeded
 * with three suppliers. Some tests build a query from a TFiltros, run it with Abre and compare the
 * supplier codes that come back; others open the form with a Tag of 0 (printed listing), 1 (result
 * on screen) or 2 (labels), fill its boxes and press its buttons or keys. The form reaches the
 * print question, the outputs and the supplier search through replaceable static hooks, which the
 * fixture points at its own members, so a test reads there what the form would have asked or
 * produced. The remaining tests check plain formatting functions with no database. Expected values
 * depend on the seed rows, so a change to those rows ripples through the whole suite.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "platform/data/rowset.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "support/geometria.h"
#include "platform/report/canvascm.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/pasta.h"
#include "backoffice/lookups/ui/pesqfornece.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/selections/dmpesquisa.h"
#include "backoffice/selections/ui/comum.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/selections/ui/listafornece.h"
#include "backoffice/selections/ui/configvendas.h"
#include "backoffice/selections/ui/tabetqconfigclifor.h"
#include "backoffice/selections/etiquetasselecao.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "core/usorotina.h"
#include "loopback/semsigpipe.h"

namespace {

using plat::qt::ToQString;

// The hooks installed in SetUp capture this fixture, so they are valid only while the current test
// runs; the next SetUp replaces them. A test that needs another print answer assigns
// PerguntaImpressao again itself, and then perguntas no longer grows.
class FiltroFo : public mvtest::BaseSelecoes {
protected:
    // Gets one entry per print question, so an empty vector proves that the form stopped before
    // asking.
    std::vector<std::string> perguntas;
    std::vector<std::string> saidasTotal;
    // Held by value, so the last output can still be examined after the form that produced it has
    // moved on.
    plat::report::DisplayList ultimaTotal, ultimasEtiquetas;
    int pesquisas = 0;

    // The base SetUp has to come first, because the inserts go through con straight away.
    void SetUp() override {
        BaseSelecoes::SetUp();
        auto ex = [this](const std::string& s) { con->ExecuteDirect(s); };
        ex("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO')");
        ex("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00100', 'SAO PAULO', 'SP')");
        ex("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('001', 'INDUSTRIA')");
        ex("INSERT INTO CADLINHA (CODLINHA, DESCRICAO) VALUES (7, 'FERRAGENS')");
        ex("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE, ESTADO, CEP, PESSOA_FJ, CODTIPO, COMISSAO) "
           "VALUES ('000001', 'ALFA LTDA', '00100', 'SP', '12345678', 'J', '001', 1.5)");
        ex("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE, ESTADO, CEP, PESSOA_FJ, COMISSAO) "
           "VALUES ('000002', 'BETA SA', '00100', 'SP', '01001000', 'J', 2)");
        ex("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE, ESTADO, CEP, PESSOA_FJ, COMISSAO) "
           "VALUES ('000003', 'GAMA ME', '00100', 'SP', '30110000', 'F', 0.5)");
        ex("INSERT INTO LINHASFORNEC (CODFORNEC, CODLINHA) VALUES ('000002', 7)");
        TFFiltroFo::PerguntaImpressao() = [this] {
            perguntas.push_back("?");
            return std::string("C");
        };
        // Records the print answer handed over by the form together with the finished list, so
        // tests can check that the answer arrives unchanged.
        TFFiltroFo::SaidaTotal() = [this](TFListaFornece& l, const std::string& e) {
            saidasTotal.push_back(e);
            ultimaTotal = l.Lista();
        };
        TFFiltroFo::SaidaEtiquetas() = [this](const plat::report::DisplayList& l) { ultimasEtiquetas = l; };
        TFFiltroFo::PesquisaFornecedor() = [this](QWidget*) { ++pesquisas; };
    }

    // Tag is set before show so that the form appears already in its mode. The window is then made
    // active because Qt reports hasFocus only for widgets of the active window, and many tests
    // check the focus.
    std::unique_ptr<TFFiltroFo> Tela(int tag) {
        auto t = std::make_unique<TFFiltroFo>(nullptr, con.get());
        t->Tag = tag;
        t->show();
        QApplication::setActiveWindow(t.get());
        return t;
    }
    // Rewinds first, so it lists the whole set in query order wherever the cursor was, and leaves
    // the cursor at the end.
    static std::vector<std::string> Codigos(plat::RowSet& rs) {
        std::vector<std::string> out;
        for (rs.First(); !rs.Eof(); rs.Next()) out.push_back(rs.FieldByName("CODFORNEC").AsString());
        return out;
    }
    // A parameter that is absent gives "<nenhum>" rather than an empty text, so a test can tell it
    // from one bound to an empty value.
    static std::string Param(const filtrofo::TConsulta& c, const std::string& nome) {
        for (const auto& [n, v] : c.parametros)
            if (n == nome) return v.AsString();
        return "<nenhum>";
    }
};

// In code order the listing query widens empty boxes to the range 000001 to 999999 and finds all
// three suppliers. The label screen, with the same boxes left empty, ends in the no-data message
// with its grid hidden.
TEST_F(FiltroFo, NumericOrderWithEmptyBoxesListsAllButTheLabelsFindNothing) {
    filtrofo::TFiltros f;
    f.numerica = true;
    const auto lista = filtrofo::MontaSelecao(f);
    EXPECT_EQ(Param(lista, "PCODFORINI"), "000001");
    EXPECT_EQ(Param(lista, "PCODFORFIM"), "999999");
    plat::RowSet rs;
    filtrofo::Abre(*con, lista, rs);
    EXPECT_EQ(Codigos(rs), (std::vector<std::string>{"000001", "000002", "000003"}));

    auto t = Tela(2);
    t->TipoOrdem->SetItemIndex(1);
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Não há dados para estes filtros!"));
    EXPECT_TRUE(t->GridEtiq->isHidden());
    EXPECT_TRUE(t->BtOk->isEnabled());  // the effect of "&Limpar"
}

// The same filter goes to both builders: MontaSelecao honours codLinha and finds only 000002,
// while MontaSelecaoEtiqueta ignores it and returns all three.
TEST_F(FiltroFo, AProductLineNarrowsTheListingNotTheLabels) {
    filtrofo::TFiltros f;
    f.codLinha = "7";
    plat::RowSet rs;
    filtrofo::Abre(*con, filtrofo::MontaSelecao(f), rs);
    EXPECT_EQ(Codigos(rs), (std::vector<std::string>{"000002"}));
    filtrofo::Abre(*con, filtrofo::MontaSelecaoEtiqueta(f), rs);
    EXPECT_EQ(Codigos(rs), (std::vector<std::string>{"000001", "000002", "000003"}));
    // Alphabetical with names: either text kept; the postcode order for the labels.
    f.nome1 = "ALFA";
    f.nome2 = "GAMA";
    f.codLinha.clear();
    // BETA SA sorts between ALFA and GAMA yet must be missing, which shows that the listing takes
    // the two names as alternatives and not as the ends of a range.
    filtrofo::Abre(*con, filtrofo::MontaSelecao(f), rs);
    EXPECT_EQ(Codigos(rs), (std::vector<std::string>{"000001", "000003"}));
    f.nome1.clear();
    f.nome2.clear();
    f.ordemCep = true;
    filtrofo::Abre(*con, filtrofo::MontaSelecaoEtiqueta(f), rs);
    // The postcodes 01001000, 12345678 and 30110000 give this order, which differs from both the
    // code order and the name order.
    EXPECT_EQ(Codigos(rs), (std::vector<std::string>{"000002", "000001", "000003"}));
    f.pessoa = "F";
    filtrofo::Abre(*con, filtrofo::MontaSelecaoEtiqueta(f), rs);
    EXPECT_EQ(Codigos(rs), (std::vector<std::string>{"000003"}));
}

// A supplier another writer stored in small letters is listed by a part of its name typed in
// either case, and falls in the labels' name range typed in either case; the range is served by
// the index of the upper-cased name.
TEST_F(FiltroFo, NamesStoredInSmallLettersAreSelected) {
    con->ExecuteDirect("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE, ESTADO, PESSOA_FJ) "
                       "VALUES ('000004', 'joana souza', '00100', 'SP', 'F')");
    // The first member picks the label query. In the listing, NINGUEM matches nothing, so "Joana
    // S" alone must find the row. In the labels, "J" to "JOANA" must still take in JOANA SOUZA
    // although it sorts after JOANA, so the upper end covers names that begin with it. "i" to "jz"
    // leaves out GAMA ME below and keeps JOANA SOUZA, since JO comes before JZ.
    const std::tuple<bool, const char*, const char*> casos[] = {
        {false, "joana", ""}, {false, "SOUZA", ""}, {false, "NINGUEM", "Joana S"}, {true, "J", "JOANA"}, {true, "i", "jz"}};
    for (const auto& [etiquetas, nome1, nome2] : casos) {
        SCOPED_TRACE(std::string(nome1) + "/" + nome2);
        filtrofo::TFiltros f;
        f.nome1 = nome1;
        f.nome2 = nome2;
        const auto c = etiquetas ? filtrofo::MontaSelecaoEtiqueta(f) : filtrofo::MontaSelecao(f);
        plat::RowSet rs;
        filtrofo::Abre(*con, c, rs);
        EXPECT_EQ(Codigos(rs), (std::vector<std::string>{"000004"}));
        // The index is demanded of the range query alone; the listing looks for the text anywhere
        // in the name.
        if (!etiquetas) continue;
        plat::db::Query q(*con);
        q.SetSQL(c.sql);
        // The right rows could also come from a full scan, so the plan itself is searched for the
        // index. Comparing any expression other than the indexed one would lose it without
        // changing the result.
        EXPECT_NE(q.Plan().find("IX_FORNECE_NOME_MAIUSC"), std::string::npos) << q.Plan();
    }
}

// Leaving a code box with Enter pads the code and shows the name, so 3 becomes 000003. With 2 in
// the last box the range would run from 000003 down to 000002; the form then warns, empties the
// last box and keeps the focus there.
TEST_F(FiltroFo, FirstCodeAboveTheLastIsCaughtLeavingTheLastWithEnter) {
    auto t = Tela(0);
    t->TipoOrdem->SetItemIndex(1);
    t->CodForInic->setFocus();
    t->CodForInic->setText("3");
    QTest::keyClick(t->CodForInic, Qt::Key_Return);
    EXPECT_EQ(t->CodForInic->text(), "000003");
    EXPECT_EQ(t->MostraFornec1->text(), "GAMA ME");
    t->CodForFim->setFocus();
    t->CodForFim->setText("2");
    QTest::keyClick(t->CodForFim, Qt::Key_Return);
    EXPECT_TRUE(Mostrou("Fornecedor inicial não pode ser maior que fornecedor final!"));
    EXPECT_TRUE(t->CodForFim->text().isEmpty());
    EXPECT_TRUE(t->CodForFim->hasFocus());
    // An unknown code, and an empty one that opens the search.
    msgs->shown.clear();
    t->CodForFim->setText("9");
    // A wrong code only warns. The search counter stays at 0 here and goes to 1 below, when Enter
    // is pressed on the empty box.
    QTest::keyClick(t->CodForFim, Qt::Key_Return);
    EXPECT_TRUE(Mostrou("Fornecedor não encontrado!"));
    EXPECT_EQ(pesquisas, 0);
    t->CodForFim->setFocus();
    t->CodForFim->clear();
    QTest::keyClick(t->CodForFim, Qt::Key_Return);
    EXPECT_EQ(pesquisas, 1);
}

// Ok validates the boxes one after another and gives up at a bad one, leaving the selection open
// for correction. The boxes are not reset between the rounds, so the order of the steps is part of
// the test.
TEST_F(FiltroFo, ChecksOfOkStopAtTheFirstFailure) {
    auto t = Tela(0);
    t->CodTipo->setText("9");
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Tipo de fornecedor inválido!"));
    EXPECT_EQ(msgs->shown.back().title, "Aviso");
    // A refused check must not lock the button; Ok goes disabled only once a result is on screen.
    EXPECT_TRUE(t->BtOk->isEnabled());
    t->CodTipo->setText("1");
    t->Estado->setText("XX");
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Estado inválido!"));
    t->CodCidade->setText("555");
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Código da Cidade não Cadastrado!"));
    t->CodTipoPes->setText("X");
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Tipo de pessoa inválido!"));
    // The wrong person kind stays in its box for correction, unlike a wrong last supplier code,
    // which is emptied.
    EXPECT_EQ(t->CodTipoPes->text(), "X");
}

// With Tag 1 there is no choice of report kind and the result takes the place of the selection
// group. Ok and Configurar stay off while it is shown, and Limpar brings the selection back.
TEST_F(FiltroFo, ModeOneShowsTheConfiguredColumnsOnScreen) {
    auto t = Tela(1);
    EXPECT_TRUE(t->TipoRelatorio->isHidden());
    t->BtOkClick();
    EXPECT_TRUE(t->GridVendas->isVisible());
    EXPECT_EQ(t->GridVendas->rowCount(), 3);
    // The configured widths grow to the codes ("000001", not "000…").
    for (const auto& f : mvtest::VerificaGeometria::CelulasCortadas(*t->GridVendas, "FFiltroFo")) ADD_FAILURE() << f;
    EXPECT_FALSE(t->BtOk->isEnabled());
    EXPECT_FALSE(t->BtConfig->isEnabled());
    EXPECT_TRUE(t->GrupoSelecao->isHidden());
    t->btLimparClick();
    EXPECT_TRUE(t->BtOk->isEnabled());
    EXPECT_TRUE(t->GridVendas->isHidden());
}

// A listing the printer refused leaves the selection as it was before Ok, filters and all: Ok prints
// again at once, and the failure is told each time.
TEST_F(FiltroFo, AListingThePrinterRefusedLeavesTheSelectionAsBeforeAndPrintsAgain) {
    mvtest::PastaImpressao pasta;
    // On Linux /dev/full can be opened but refuses each write with a "no space" error, which gives
    // a printer failure without a real printer.
    pasta.Portas("PADRAO=LPT1\r\nLPT1=/dev/full\r\n");
    // The fixture's own answer is "C"; this listing has to go out to the port, and the answer "I"
    // takes it there.
    TFFiltroFo::PerguntaImpressao() = [] { return std::string("I"); };
    auto t = Tela(0);
    t->CodTipo->setText("001");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // A click on a disabled button does nothing, so without this check a second pass on a
        // locked form would show up only as a missing exception.
        ASSERT_TRUE(t->BtOk->isEnabled());
        std::vector<std::string> falhas;
        // QTest delivers the click synchronously, so an exception thrown by the handler comes out
        // of mouseClick itself. It is collected rather than asserted here, so that a pass with no
        // exception fails on the size check below.
        try {
            QTest::mouseClick(t->BtOk, Qt::LeftButton);
        } catch (const std::exception& e) {
            falhas.push_back(e.what());
        }
        ASSERT_EQ(falhas.size(), 1u);
        // rfind with position 0 tests the start of the text only, so the cause that follows may
        // vary.
        EXPECT_EQ(falhas[0].rfind("O relatório \"LISTAGEM DE FORNECEDORES\" não foi impresso", 0), 0u) << falhas[0];
        EXPECT_EQ(t->PageControl->currentWidget(), t->TabSelecao);
        EXPECT_TRUE(t->BtOk->isEnabled());
        EXPECT_TRUE(t->BtConfig->isEnabled());
        EXPECT_TRUE(t->GridVendas->isHidden());
        EXPECT_FALSE(t->TipoRelatorio->isHidden());
        EXPECT_EQ(t->CodTipo->text(), "001");
    }
}

// With no column marked as default and none chosen, the listing has nothing to print. The warning
// has to come before the print question, which is why perguntas must stay empty.
TEST_F(FiltroFo, NoListingColumnIsAWarning) {
    con->ExecuteDirect("UPDATE VARCOREL SET PADRAO = 'N' WHERE NOMEFORM = 'FFILTROFO'");
    auto t = Tela(0);
    t->BtOkClick();
    EXPECT_TRUE(Mostrou("Não existem campos definidos para este relatório."));
    EXPECT_TRUE(perguntas.empty());
}

// The gap after a title depends on how much wider the column is than the title. Width 13 leaves 3
// spare places, and the title takes 10 + 2 = 12. Width 14 leaves 4, and the column takes 14 + 3 =
// 17. The second title therefore starts at 12 and the whole line is 29 long.
TEST(FiltroFoCabecalho, TitleSpacingByWidth) {
    TColunaConsulta a, b;
    a.descricao = "Fornecedor";  // 10 characters
    a.tamanho = 13;
    b.descricao = "Fornecedor";
    b.tamanho = 14;
    std::vector<int> pos;
    EXPECT_EQ(filtrofo::MontaCabecalho({a, b}, pos), "Fornecedor  Fornecedor       ");
    EXPECT_EQ(pos, (std::vector<int>{0, 12}));
}

TEST_F(FiltroFo, TabuladoListingWithTotalsAndCount) {
    TGradeConsulta g;
    // Builds one column description; total "S" asks for a sum of the column, and an empty mask
    // leaves the value as it is.
    auto coluna = [](std::string tabela, std::string campo, std::string titulo, int tamanho, std::string mascara,
                     std::string total, int indice) {
        TColunaConsulta c;
        c.tabela = std::move(tabela);
        c.campo = std::move(campo);
        c.descricao = std::move(titulo);
        c.tamanho = tamanho;
        c.mascara = std::move(mascara);
        c.totalCol = std::move(total);
        c.coluna = indice;
        return c;
    };
    // The widths cover both spacing cases. Código takes 6 + 2 = 8 places, Cidade 12 + 3 = 15,
    // Comissão 8 + 2 = 10 and Conta 10 + 3 = 13, so the columns start at 0, 8, 23 and 33 and the
    // line is 46 wide.
    g.colunas = {coluna("FORNECE", "CODFORNEC", "Código", 6, "", "", 0),
                 coluna("CIDADES", "CIDADE", "Cidade", 12, "", "", 1),
                 coluna("FORNECE", "COMISSAO", "Comissão", 10, "##0.00", "S", 2),
                 coluna("CONTACT", "DESCRICAO", "Conta", 10, "", "", 3)};
    plat::RowSet rs;
    filtrofo::TFiltros f;
    f.numerica = true;
    filtrofo::Abre(*con, filtrofo::MontaSelecao(f), rs);
    filtrofo::TTabelasCadastro tabelas;
    // The lookup tables have to be loaded before the grid is filled, because PreencheGrade
    // receives them together with the supplier rows.
    tabelas.Carrega(*con);
    filtrofo::PreencheGrade(g, rs, tabelas, *con, "001");
    ASSERT_EQ(g.linhas.size(), 4u);  // three suppliers and the empty last row
    // The grid holds the plain value 1,5; the mask ##0.00 is applied only in printing, where the
    // same cell reads 1,50. No account belongs to this supplier, so the last cell is empty.
    EXPECT_EQ(g.linhas[0], (std::vector<std::string>{"000001", "SAO PAULO", "1,5", ""}));
    // 1.5 + 2 + 0.5 = 4. A column not marked for totals keeps "0".
    EXPECT_EQ(g.totais[2], "4");
    EXPECT_EQ(g.totais[0], "0");

    // Prints into memory so that the lines can be read from Conteudo. The date and time are
    // switched off to keep the text equal from run to run, and the header is prepared before
    // inicializa.
    TPrintFast p;
    p.GerarRelatorioMemoria = true;
    p.ForcarGuardarConteudo = true;
    p.SetPageHeader(true);
    p.HeaderData.PrintDateTime = false;
    filtrofo::PreparaCabecalhoTabulado(p, g);
    ASSERT_TRUE(p.inicializa());
    filtrofo::ImprimeTabulado(p, g);
    std::vector<std::string> linhas;
    for (const auto& l : p.Conteudo) linhas.push_back(plat::TrimRight(l));
    // Gives the index of the line, or the number of lines when it is not there, so "less than
    // size" means found. It compares whole lines, which is why trailing blanks are trimmed above.
    auto acha = [&linhas](const std::string& s) { return std::find(linhas.begin(), linhas.end(), s) - linhas.begin(); };
    EXPECT_LT(acha("Código  Cidade" + std::string(9, ' ') + "Comissão  Conta"), static_cast<long>(linhas.size()));
    EXPECT_LT(acha("000001  SAO PAULO" + std::string(8, ' ') + "1,50"), static_cast<long>(linhas.size()));
    const long tot = acha("Totalização");
    ASSERT_LT(tot, static_cast<long>(linhas.size()));
    // The amount column starts at 23 and its mask is 6 characters wide, so the 4 characters of
    // "4,00" are pushed right to position 25, in line with the 1,50 above.
    EXPECT_EQ(linhas[static_cast<size_t>(tot + 1)], std::string(25, ' ') + "4,00");
    // The empty last row of the grid is not counted: four rows, but three records.
    const long total = acha("Total de registros ..: 3");
    ASSERT_LT(total, static_cast<long>(linhas.size()));
    // The rule is as wide as the header: 8 + 15 + 10 + 13 = 46.
    EXPECT_EQ(linhas[static_cast<size_t>(total - 1)], std::string(46, '-'));
    EXPECT_NE(linhas[0].find("LISTAGEM DE FORNECEDORES"), std::string::npos);
}

// An empty selection still yields the Total form: the output hook is called once, and the list
// carries the title and a count of 0 but no supplier block.
TEST_F(FiltroFo, TotalFormOfAnEmptySelectionHasHeaderAndZero) {
    auto t = Tela(0);
    // Replacing the hook after the form exists is enough, since it is called only when Ok is
    // pressed.
    TFFiltroFo::PerguntaImpressao() = [] { return std::string("V"); };
    t->TipoRelatorio->SetItemIndex(1);
    t->MostraFornec1->setText("NINGUEM");
    t->MostraFornec2->setText("NINGUEM");
    t->BtOkClick();
    ASSERT_EQ(saidasTotal, (std::vector<std::string>{"V"}));
    const auto textos = ultimaTotal.Texts(0);
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Listagem de Fornecedores"), textos.end());
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Total de registros ..: 0"), textos.end());
    EXPECT_TRUE(ultimaTotal.Named("CodFornec").empty());
}

// The texts are made by static functions from plain maps, so this test fills the maps by hand and
// needs no database.
TEST(ListaFornece, BlockValues) {
    TFListaFornece::TTabelas t;
    t.cidades["00100"] = "SAO PAULO";
    t.contas["42"] = "FORNECEDORES";
    t.caixa["0101001"] = "ALUGUEL";
    t.tipos["001"] = "INDUSTRIA";
    EXPECT_EQ(TFListaFornece::Cidade(t, "00100"), "00100 - SAO PAULO");
    // A code missing from its map gives an empty text, not the bare code followed by a dash.
    EXPECT_EQ(TFListaFornece::Cidade(t, "00999"), "");
    EXPECT_EQ(TFListaFornece::ContaContabil(t, "42"), "42 - FORNECEDORES");
    EXPECT_EQ(TFListaFornece::ContaContabil(t, ""), "");
    // The cash account is split as 2, 2 and 3 digits: 0101001 becomes 01.01.001.
    EXPECT_EQ(TFListaFornece::ContaCaixa(t, "0101001"), "01.01.001 - ALUGUEL");
    EXPECT_EQ(TFListaFornece::Tipo(t, "001"), "001 - INDUSTRIA");
    EXPECT_EQ(TFListaFornece::TipoPessoa("F"), "Física");
    EXPECT_EQ(TFListaFornece::TipoPessoa("J"), "Jurídica");
    EXPECT_EQ(TFListaFornece::Cep("12345678"), "12345-678");
    EXPECT_EQ(TFListaFornece::CgcCpf("F", "12345678901"), "123.456.789-01");
    EXPECT_EQ(TFListaFornece::CgcCpf("J", "11222333000181"), "11.222.333/0001-81");
}

// Without a configured layout the grid has three columns and the suppliers found start out marked,
// so the count is 3.
TEST_F(FiltroFo, LabelGridMarksAndCounts) {
    auto t = Tela(2);
    t->MostraFornec1->setText("");
    t->BtOkClick();
    ASSERT_TRUE(t->GridEtiq->isVisible());
    EXPECT_EQ(t->GridEtiq->rowCount(), 3);
    EXPECT_EQ(t->GridEtiq->columnCount(), 3);
    EXPECT_EQ(t->QtdEtiquetas(), 3);
    EXPECT_EQ(t->StatusBar->text(), "Quantidade de Etiquetas: 3");
    // AlternaMarca counts rows from one while the grid items count from zero, so 2 clears the mark
    // in item row 1.
    t->AlternaMarca(2);
    EXPECT_EQ(t->QtdEtiquetas(), 2);
    EXPECT_TRUE(t->GridEtiq->item(1, 0)->text().isEmpty());
    EXPECT_TRUE(t->BtImp->isEnabled());
}

// A layout whose stored command holds a second statement is treated as if it had no configuration:
// Imprimir warns and no label comes out. The same open grid prints once the command is replaced by
// one from MontaComandoCliFor.
TEST_F(FiltroFo, ConfiguredLayoutWithAForeignCommandIsNotConfigured) {
    con->ExecuteDirect("INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, TABELA, COMANDO, LINHA, COLUNA, LARGURA, ALTURA) "
                       "VALUES ('005', 'FORN', 'F', 'SELECT NOME FROM FORNECE; DELETE FROM FORNECE', 5, 1, 7, 4)");
    auto t = Tela(2);
    t->TipoRelatorio->SetItemIndex(2);
    t->CodEtiq->setText("5");
    t->BtOkClick();
    ASSERT_TRUE(t->GridEtiq->isVisible());
    // A configured layout adds a fourth column, the number of copies.
    EXPECT_EQ(t->GridEtiq->columnCount(), 4);
    EXPECT_EQ(t->GridEtiq->rowCount(), 4);  // and the empty row for manual entry
    t->BtImpClick();
    EXPECT_TRUE(Mostrou("A etiqueta deve ser Configurada!"));
    EXPECT_TRUE(ultimasEtiquetas.items.empty());

    const std::string bom = MontaComandoCliFor({"FORNECE.NOME", "FORNECE.CEP"}, "F");
    plat::db::Query q(*con);
    // The table is changed while the grid is already filled, so the test also fixes that the
    // command is read when printing and not when Ok was pressed.
    q.SetSQL("UPDATE CONFIGETIQUETA SET COMANDO = :C WHERE CODETIQ = '005'");
    q.ParamByName("C").AsString(bom);
    q.ExecSQL();
    // Column 3 holds the copies, so the first supplier must appear three times in the output.
    t->GridEtiq->item(0, 3)->setText("3");
    t->BtImpClick();
    int alfa = 0;
    for (const auto& it : ultimasEtiquetas.items) alfa += it.text == "ALFA LTDA";
    EXPECT_EQ(alfa, 3);
}

// Runs the label query and the text label printer together without the form. The code range 000001
// to 000002 gives two records, one for each of the two marks passed to the printer.
TEST_F(FiltroFo, TextLabelsOfTheSupplierFileFromTheLabelQuery) {
    filtrofo::TFiltros f;
    f.numerica = true;
    f.codIni = "000001";
    f.codFim = "000002";
    plat::RowSet rs;
    filtrofo::Abre(*con, filtrofo::MontaSelecaoEtiqueta(f), rs);
    ASSERT_EQ(rs.RecordCount(), 2);
    filtrofo::TTabelasCadastro tabelas;
    tabelas.Carrega(*con);
    const auto layout = etqselecao::LeTabEtq(*con, "2");
    TPrintFast p;
    p.GerarRelatorioMemoria = true;
    p.ForcarGuardarConteudo = true;
    // With no page header the labels begin at Conteudo[0], and the 1000 lines per page keep a page
    // break out of the ten lines checked.
    p.SetPageHeader(false);
    p.QtLines = 1000;
    p.PageWidth = etqselecao::LarguraPaginaTexto(layout);
    ASSERT_TRUE(p.inicializa());
    EXPECT_EQ(etqselecao::ImprimeEtiquetasTexto(p, layout, rs, {true, true}, "FORNECE",
                                                [&tabelas](const std::string& n) { return tabelas.Tabela(n); }),
              2);
    // Two across: one row of labels (5 lines), then the empty block of the last print.
    ASSERT_EQ(p.Conteudo.size(), 10u);
    EXPECT_EQ(plat::TrimRight(p.Conteudo[0]), "ALFA LTDA" + std::string(31, ' ') + "BETA SA");
    EXPECT_EQ(plat::TrimRight(p.Conteudo[3]), "12345-678  SAO PAULO" + std::string(14, ' ') + "SP    01001-000  SAO PAULO" + std::string(14, ' ') + "SP");
}

// Follows the rows of the configured label grid, where column 0 is the mark, 1 the code, 2 the
// name and 3 the copies. The last row stays empty for a code typed by hand and is not counted as a
// label.
TEST_F(FiltroFo, ConfiguredLabelGridEnterAndDelete) {
    auto t = Tela(2);
    con->ExecuteDirect("INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, TABELA, LINHA, COLUNA) VALUES ('007', 'F', 'F', 5, 1)");
    t->TipoRelatorio->SetItemIndex(2);
    t->CodEtiq->setText("007");
    t->MostraFornec1->setText("ALFA");
    // The same text at both ends still selects ALFA LTDA, because the upper end takes in names
    // that begin with it.
    t->MostraFornec2->setText("ALFA");
    t->BtOkClick();
    ASSERT_EQ(t->GridEtiq->rowCount(), 2);
    EXPECT_EQ(t->QtdEtiquetas(), 1);
    // A code typed in the empty row: padded, looked up, marked with one copy.
    t->GridEtiq->setCurrentCell(1, 1);
    t->GridEtiq->item(1, 1)->setText("3");
    t->EnterGradeEtiqueta();
    EXPECT_EQ(t->GridEtiq->item(1, 1)->text(), "000003");
    EXPECT_EQ(t->GridEtiq->item(1, 2)->text(), "GAMA ME");
    EXPECT_EQ(t->GridEtiq->item(1, 3)->text(), "1");
    EXPECT_EQ(t->QtdEtiquetas(), 2);
    // The typed code used up the empty row, so a new one is added below and the cursor moves to
    // it, ready for the next code.
    ASSERT_EQ(t->GridEtiq->rowCount(), 3);
    EXPECT_EQ(t->GridEtiq->currentRow(), 2);
    // An unknown code empties its row.
    t->GridEtiq->item(2, 1)->setText("99");
    t->EnterGradeEtiqueta();
    EXPECT_TRUE(Mostrou("Fornecedor não Encontrado"));
    EXPECT_TRUE(t->GridEtiq->item(2, 1)->text().isEmpty());
    // Delete asks and removes the row.
    msgs->script.push_back(plat::MsgButton::Yes);
    t->GridEtiq->setCurrentCell(0, 1);
    // The answer has to be in the script before this call, as the question is asked inside it.
    t->DeleteGradeEtiqueta();
    EXPECT_TRUE(Mostrou("Confirma exclusão do item ?"));
    EXPECT_EQ(t->GridEtiq->rowCount(), 2);
    // The rows below move up: GAMA ME is now row 0 and the empty row is row 1.
    EXPECT_EQ(t->GridEtiq->item(0, 1)->text(), "000003");
    EXPECT_EQ(t->QtdEtiquetas(), 1);
}

// Escape works in two steps. With a result on screen it acts like Limpar and keeps the window;
// with the selection on screen it closes the window.
TEST_F(FiltroFo, EscapeClearsAShownResultThenCloses) {
    auto t = Tela(1);
    t->BtOkClick();
    ASSERT_TRUE(t->GridVendas->isVisible());
    QTest::keyClick(t->GridVendas, Qt::Key_Escape);
    EXPECT_TRUE(t->GridVendas->isHidden());
    EXPECT_TRUE(t->isVisible());
    QTest::keyClick(t->CodTipo, Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
}

// The same button leads to two places: the column choice for the listing, or the label layouts
// when the label screen has the configured kind selected. Both windows are replaced by hooks that
// only record the call.
TEST_F(FiltroFo, ConfigureOpensTheColumnsOrTheSupplierLayouts) {
    auto t = Tela(0);
    int colunas = 0;
    MostraConfigVendas() = [&colunas](TFConfigVendas&) { ++colunas; };
    EXPECT_FALSE(t->ColunasConfiguradas());
    t->BtConfigClick();
    EXPECT_EQ(colunas, 1);
    EXPECT_TRUE(t->ColunasConfiguradas());
    // The column window works through globals, which the form points at its own table just before
    // opening it. The pointer leads into the form, so the form has to outlive its use.
    EXPECT_EQ(TabVarCorel, &t->VarCorel());
    EXPECT_EQ(NomeFormVarCorel, "FFILTROFO");

    auto e = Tela(2);
    con->ExecuteDirect("INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, TABELA, LINHA, COLUNA) VALUES ('004', 'F', 'F', 5, 1)");
    std::vector<std::pair<int, std::string>> abertas;
    MostraTabEtqConfigCliFor() = [&abertas](TFTabEtqConfigCliFor& tela) {
        abertas.emplace_back(tela.Tag, plat::qt::FromQString(tela.CodEtiq->text()));
    };
    e->TipoRelatorio->SetItemIndex(2);
    e->CodEtiq->setText("4");
    e->BtConfigClick();
    ASSERT_EQ(abertas.size(), 1u);
    // The layout window is opened with Tag 1 for suppliers, and the typed 4 reaches it padded to
    // 004.
    EXPECT_EQ(abertas[0].first, 1);
    EXPECT_EQ(abertas[0].second, "004");
}

TEST_F(FiltroFo, EnterOnAnEmptyTypeDropsItsList) {
    auto t = Tela(0);
    t->CodTipo->setFocus();
    QTest::keyClick(t->CodTipo, Qt::Key_Return);
    EXPECT_TRUE(t->MostraTipoFor->Aberta());
    // The list is closed by hand so that no popup is left open when the form is destroyed.
    t->MostraTipoFor->hidePopup();
}

// The column choice lives in the database but lasts only as long as the screen. Closing it clears
// the selection marks and puts ORDEM back to ORDPAD, here in nine rows that had all been set to 7.
TEST_F(FiltroFo, LeavingUndoesTheColumnsChosenForTheListing) {
    auto t = Tela(0);
    con->ExecuteDirect("UPDATE VARCOREL SET SELECIONADO = 'S', ORDEM = 7 WHERE NOMEFORM = 'FFILTROFO'");
    QTest::keyClick(t->CodTipo, Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VARCOREL WHERE NOMEFORM = 'FFILTROFO' AND SELECIONADO = 'S'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VARCOREL WHERE NOMEFORM = 'FFILTROFO' AND ORDEM = ORDPAD"), 9);
    // Closing clears the global pointer although the object itself is still held by t.
    EXPECT_EQ(FFiltroFo, nullptr);
}

// Checks the captions together with the values that ListaFornece formats, for the single supplier
// matched by ALFA.
TEST_F(FiltroFo, TotalFormBlocksOfTheSelectedSuppliers) {
    auto t = Tela(0);
    TFFiltroFo::PerguntaImpressao() = [] { return std::string("I"); };
    t->TipoRelatorio->SetItemIndex(1);
    t->MostraFornec1->setText("ALFA");
    t->BtOkClick();
    ASSERT_EQ(saidasTotal, (std::vector<std::string>{"I"}));
    // Returns the text of the first item with that name; the marker for a missing item makes a
    // failed comparison readable instead of indexing an empty result.
    auto texto = [this](const char* nome) {
        const auto v = ultimaTotal.Named(nome);
        return v.empty() ? std::string("<nenhum>") : v[0]->text;
    };
    EXPECT_EQ(ultimaTotal.Named("CodFornec").size(), 1u);
    EXPECT_EQ(texto("CodFornec"), "Código : 000001");
    EXPECT_EQ(texto("Cidade"), "Cidade: 00100 - SAO PAULO");
    EXPECT_EQ(texto("Cep"), "CEP: 12345-678");
    EXPECT_EQ(texto("Tipo"), "Tipo: 001 - INDUSTRIA");
    EXPECT_EQ(texto("TipoPessoa"), "Tipo Pessoa: Jurídica");
    EXPECT_EQ(texto("LbTotal"), "Total de registros ..: 1");
    EXPECT_EQ(ultimaTotal.Named("Quadro").size(), 1u);
    // The run ends with the screen cleared.
    EXPECT_TRUE(t->MostraFornec1->text().isEmpty());
}

TEST_F(FiltroFo, EscapeClosesAnOpenColumnConfigurationWithTheScreen) {
    auto t = Tela(0);
    // The configuration window uses this global table, so it has to be set before the window is
    // created.
    TabVarCorel = &t->VarCorel();
    // Not held by a smart pointer because closing the window also deletes it; the global
    // FConfigVendas shows when that has happened.
    auto* config = new TFConfigVendas;
    config->show();
    // Showing the second window may take the activation, so the form is made active again before
    // it gets the key.
    QApplication::setActiveWindow(t.get());
    con->ExecuteDirect("UPDATE VARCOREL SET SELECIONADO = 'S' WHERE NOMEFORM = 'FFILTROFO'");
    QTest::keyClick(t->CodTipo, Qt::Key_Escape);
    // Deletion requested with deleteLater waits for an event loop, which a test does not run, so
    // the pending deletions are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FConfigVendas, nullptr);
    EXPECT_FALSE(t->isVisible());
    // Closed, not confirmed: the screen's own reset is what the table keeps.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VARCOREL WHERE NOMEFORM = 'FFILTROFO' AND SELECIONADO = 'S'"), 0);

    // With a result on screen the same key closes the configuration and leaves the result.
    auto v = Tela(1);
    v->BtOkClick();
    ASSERT_TRUE(v->GridVendas->isVisible());
    TabVarCorel = &v->VarCorel();
    (new TFConfigVendas)->show();
    QApplication::setActiveWindow(v.get());
    QTest::keyClick(v->GridVendas, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FConfigVendas, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->GridVendas->isVisible());
}

// The key reaches the form through the open list's own view.
TEST_F(FiltroFo, EscapeOnAnOpenListEmptiesItsCodeAndKeepsTheScreen) {
    auto t = Tela(0);
    struct Caso {
        QLineEdit* codigo;
        QComboBox* lista;
        const char* valor;
    };
    // Each pair starts with a code filled in, so an empty box afterwards can only come from
    // Escape. The codes may be given without their leading zeros.
    for (const Caso& c : {Caso{t->CodTipo, t->MostraTipoFor, "1"}, Caso{t->CodCidade, t->MostraCidade, "100"},
                          Caso{t->CodTipoPes, t->MostraTipoPes, "J"}}) {
        SCOPED_TRACE(c.valor);
        c.codigo->setText(c.valor);
        c.lista->setFocus();
        c.lista->showPopup();
        QApplication::processEvents();
        ASSERT_TRUE(c.lista->view()->isVisible());
        // The key is sent to the view because an open combo box shows its list in a popup, and
        // that popup is what receives the keyboard.
        QTest::keyClick(c.lista->view(), Qt::Key_Escape);
        EXPECT_TRUE(c.codigo->text().isEmpty());
        EXPECT_FALSE(c.lista->view()->isVisible());
        EXPECT_TRUE(c.codigo->hasFocus());
        EXPECT_TRUE(t->isVisible());
    }
    EXPECT_FALSE(t->MostraTipoFor->Aberta());
    EXPECT_EQ(t->MostraTipoPes->currentIndex(), -1);
    // The line list closes itself; the screen stays.
    t->MostraLinha->setFocus();
    t->MostraLinha->showPopup();
    QApplication::processEvents();
    QTest::keyClick(t->MostraLinha->view(), Qt::Key_Escape);
    EXPECT_TRUE(t->isVisible());
    t->MostraLinha->hidePopup();
}

// Index 0 of the list is F and index 1 is J; -1 means nothing chosen. Where the focus goes depends
// on the code being valid, empty or wrong, and on whether Enter was the key that left the box.
TEST_F(FiltroFo, PersonKindFocusFollowsTheCodeAndTheKey) {
    auto t = Tela(0);
    // A filled code left with Enter goes straight to "&Ok" with its item chosen.
    t->CodTipoPes->setFocus();
    t->CodTipoPes->setText("J");
    QTest::keyClick(t->CodTipoPes, Qt::Key_Return);
    EXPECT_TRUE(t->BtOk->hasFocus());
    EXPECT_EQ(t->MostraTipoPes->currentIndex(), 1);
    // An empty one left with Enter goes on to its list, dropped with "F" proposed.
    t->CodTipoPes->setFocus();
    t->CodTipoPes->clear();
    QTest::keyClick(t->CodTipoPes, Qt::Key_Return);
    EXPECT_TRUE(t->MostraTipoPes->view()->isVisible());
    EXPECT_EQ(t->MostraTipoPes->currentIndex(), 0);
    t->MostraTipoPes->hidePopup();
    EXPECT_TRUE(t->MostraTipoPes->hasFocus());
    // A choice by mouse writes the code and moves on.
    emit t->MostraTipoPes->activated(1);
    // The signal is emitted by hand because Qt sends activated only for a choice made by the user,
    // not for setCurrentIndex.
    EXPECT_EQ(t->CodTipoPes->text(), "J");
    EXPECT_FALSE(t->MostraTipoPes->hasFocus());
    // Chosen with Enter in the open list: the code is written, and leaving the list with that
    // Enter checks it and goes to "&Ok".
    t->MostraTipoPes->setFocus();
    t->MostraTipoPes->showPopup();
    QApplication::processEvents();
    // This only moves the highlight in the open list; the code is written when Enter picks the
    // highlighted row.
    t->MostraTipoPes->view()->setCurrentIndex(t->MostraTipoPes->model()->index(0, 0));
    QTest::keyClick(t->MostraTipoPes->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(t->CodTipoPes->text(), "F");
    EXPECT_FALSE(t->MostraTipoPes->view()->isVisible());
    EXPECT_TRUE(t->BtOk->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
    // A wrong code keeps its text, empties the list and takes the focus back.
    t->CodTipoPes->setFocus();
    t->CodTipoPes->setText("X");
    QTest::keyClick(t->CodTipoPes, Qt::Key_Return);
    EXPECT_TRUE(Mostrou("Tipo de pessoa inválido!"));
    EXPECT_EQ(t->CodTipoPes->text(), "X");
    EXPECT_EQ(t->MostraTipoPes->currentIndex(), -1);
    EXPECT_TRUE(t->CodTipoPes->hasFocus());
    // Checked by "&Ok" (no Enter) an empty code sends the focus to "&Ok" too.
    t->CodTipoPes->clear();
    t->CodTipoPes->setFocus();
    // An empty person kind is valid, as it means no filter, so the check returns true.
    EXPECT_TRUE(t->CodTipoPesExit());
    EXPECT_TRUE(t->BtOk->hasFocus());
}

// The caption is reported once per showing; "&Limpar" and the outputs report nothing.
TEST_F(FiltroFo, UsageIsReportedOncePerShowing) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs at the same time out of each other's folder.
    const fs::path pasta = fs::temp_directory_path() / ("mv_filtrofo_uso_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    httplib::Server servidor;
    // The server handles requests on its own threads while the test reads corpos, so both sides
    // take this lock.
    std::mutex mutex;
    std::vector<std::string> corpos;
    servidor.Post("/uso", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        corpos.push_back(req.body);
        res.set_content("{}", "application/json");
    });
    // The system picks a free port. Binding before the thread starts makes the number known in
    // time for the settings file below.
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    std::thread fio([&] {
        loopback::SemSigpipeNestaLinha();
        servidor.listen_after_bind();
    });
    while (!servidor.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The address has to be on disk and the folder set in the environment before the form is
    // shown, because showing it sends the first report.
    std::ofstream(pasta / "Mirvano.ini") << "[USOROTINA]\r\nURL=http://127.0.0.1:" << porta << "/uso\r\n";
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // Waits up to five seconds for pending reports before counting, so a late or surplus one is
    // seen as well. The lock is taken only after the wait; held during it, it would keep the
    // handler from storing the very report being waited for.
    auto conta = [&] {
        EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(5000));
        std::lock_guard lock(mutex);
        return corpos.size();
    };

    auto t = Tela(1);
    EXPECT_EQ(conta(), 1u);
    t->BtOkClick();
    t->btLimparClick();
    t->CodTipo->setFocus();
    EXPECT_EQ(conta(), 1u);
    // Hiding and showing the same form counts as a new showing, so the total goes from 1 to 2.
    t->hide();
    t->show();
    EXPECT_EQ(conta(), 2u);
    {
        std::lock_guard lock(mutex);
        // The accented letters are written as their UTF-8 bytes, so the comparison does not depend
        // on the encoding of the source.
        EXPECT_NE(corpos[0].find("\"tela\":\"Sele\xC3\xA7\xC3\xA3o para Listagem\""), std::string::npos) << corpos[0];
    }
    ::unsetenv("MV_EXE_DIR");
    // The listening call blocks its thread, so the server has to be stopped before the join or the
    // test would hang.
    servidor.stop();
    fio.join();
    fs::remove_all(pasta);
}

// Follows the layout code and the product line code through empty, unknown and known values, and
// checks which boxes and buttons the report kind turns on and off.
TEST_F(FiltroFo, ReportKindConfigureAndTheLayoutAndLineChecks) {
    con->ExecuteDirect("INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, TABELA, LINHA, COLUNA) VALUES ('004', 'ENVELOPE', 'F', 5, 1)");
    auto t = Tela(2);
    EXPECT_FALSE(t->TipoRelatorio->Item(1)->isEnabled());  // no "Total" for labels
    t->TipoRelatorio->SetItemIndex(2);
    EXPECT_TRUE(t->CodEtiq->isEnabled());
    EXPECT_TRUE(t->CodEtiq->hasFocus());
    EXPECT_TRUE(t->BtConfig->isEnabled());
    t->BtOkClick();
    // The configured kind needs a layout, so Ok stops here before any grid is shown.
    EXPECT_TRUE(Mostrou("Informe qual etiqueta."));
    EXPECT_TRUE(t->GridEtiq->isHidden());
    t->CodEtiq->setText("9");
    QTest::keyClick(t->CodEtiq, Qt::Key_Return);
    EXPECT_TRUE(Mostrou("Etiqueta não cadastrada!"));
    EXPECT_TRUE(t->CodEtiq->text().isEmpty());
    t->CodEtiq->setFocus();
    t->CodEtiq->setText("4");
    QTest::keyClick(t->CodEtiq, Qt::Key_Return);
    EXPECT_EQ(t->CodEtiq->text(), "004");
    // The list beside the box follows the padded code, so the two must agree.
    EXPECT_EQ(t->MostraEtiq->Chave(), "004");
    // Back to "Tabulado": the layout goes and "&Configurar" with it, until "&Limpar".
    t->TipoRelatorio->SetItemIndex(0);
    EXPECT_TRUE(t->CodEtiq->text().isEmpty());
    EXPECT_FALSE(t->CodEtiq->isEnabled());
    EXPECT_FALSE(t->BtConfig->isEnabled());
    t->btLimparClick();
    EXPECT_TRUE(t->BtConfig->isEnabled());

    // Product lines: unknown is a warning, a code that is no number is only cleared.
    msgs->shown.clear();
    t->edCodLinha->setFocus();
    t->edCodLinha->setText("8");
    QTest::keyClick(t->edCodLinha, Qt::Key_Return);
    EXPECT_TRUE(Mostrou("Linha inválida!"));
    EXPECT_TRUE(t->edCodLinha->text().isEmpty());
    EXPECT_TRUE(t->edCodLinha->hasFocus());
    t->edCodLinha->setText("7");
    // Setting the text alone already moves the list to the line; Enter is not needed for that.
    EXPECT_EQ(t->MostraLinha->Chave(), "7");
    QTest::keyClick(t->edCodLinha, Qt::Key_Return);
    // A line code is left as typed, unlike supplier and layout codes, which are padded with zeros.
    EXPECT_EQ(t->edCodLinha->text(), "7");
    msgs->shown.clear();
    t->edCodLinha->setFocus();
    t->edCodLinha->setText("X");
    QTest::keyClick(t->edCodLinha, Qt::Key_Return);
    EXPECT_TRUE(t->edCodLinha->text().isEmpty());
    EXPECT_TRUE(msgs->shown.empty());
}

TEST_F(FiltroFo, EnterMovesOnUpMovesBackExceptInTheLineListAndTheGrids) {
    auto t = Tela(2);
    t->Estado->setFocus();
    QTest::keyClick(t->Estado, Qt::Key_Up);
    // The previous box is taken from the focus rather than named, so the test holds for any tab
    // order as long as Up and Enter are opposites.
    QWidget* anterior = QApplication::focusWidget();
    ASSERT_NE(anterior, nullptr);
    EXPECT_NE(anterior, t->Estado);
    QTest::keyClick(anterior, Qt::Key_Return);
    EXPECT_TRUE(t->Estado->hasFocus());
    // The line list keeps Up for its own rows.
    t->MostraLinha->setFocus();
    QTest::keyClick(t->MostraLinha, Qt::Key_Up);
    EXPECT_TRUE(t->MostraLinha->hasFocus());
    t->BtOkClick();
    ASSERT_TRUE(t->GridEtiq->isVisible());
    t->GridEtiq->setFocus();
    t->GridEtiq->setCurrentCell(2, 1);
    // In the grid Up has to change the row, from 2 to 1, and must not be taken as a move to the
    // previous box.
    QTest::keyClick(t->GridEtiq, Qt::Key_Up);
    EXPECT_TRUE(t->GridEtiq->hasFocus());
    EXPECT_EQ(t->GridEtiq->currentRow(), 1);
}

} // namespace
