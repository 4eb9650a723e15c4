/*
 * Checks the search window for requests of unavailable products and the report printed from them.
 * The search tests fill the filters, run the search and read the result set. The report tests
 * build on the same fixture and add a print folder, a printer row and replaced prompts, so a print
 * runs unattended and leaves a page file. That file is read back as lines, which are checked by
 * their content and by the column where each value starts.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <QRadioButton>
#include <QTest>

#include "platform/data/rowset.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "../../../search-print/printer/pasta.h"
#include "solprod.h"
#include "backoffice/exchanges/unavailable/ui/pesqsolprodnaodisp.h"
#include "backoffice/exchanges/unavailable/ui/rlsolprod.h"
#include "support/aplicacao.h"

namespace {

using plat::qt::FromQString;

class PesquisaIndisponiveis : public mvtest::SolProd {
protected:
    // The application must exist before windows are built; the base set-up then fills the
    // database.
    void SetUp() override {
        mvtest::AplicacaoDeTeste("ui_solprod_test");
        SolProd::SetUp();
    }
    // Collects the request numbers of the result set, leaving it at its end. Sorting makes the
    // comparison independent of the query's order, and duplicates are kept, so a request listed
    // twice fails the test.
    std::vector<int> Numeros(TfrmPesqSolProdNaoDisp& t) {
        std::vector<int> v;
        for (t.Resultado()->First(); !t.Resultado()->Eof(); t.Resultado()->Next())
            v.push_back(t.Resultado()->FieldByName("NUM_SOLICITACAO").AsInteger());
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(PesquisaIndisponiveis, FindsTheBranchsRequestsOnceEach) {
    // Request 1 has two items of product 000010, request 2 is older and has no seller, and request
    // 3 belongs to branch 02, so it must stay out of every result while branch 01 is logged in.
    Solicitacao(1, "01", "00000123", {"000010/0102/1", "000010/0103/1", "000020/0000/1"});
    Solicitacao(2, "01", "00000000", {"000020/0000/1"}, "2024-01-10", "0000");
    Solicitacao(3, "02", "00000123", {"000010/0102/1"});
    // One search per row; an empty string leaves that filter out, and esperado holds the numbers
    // in ascending order.
    struct Caso {
        const char *vendedor, *cliente, *produto, *ini, *fim;
        std::vector<int> esperado;
    } casos[] = {
        {"", "", "", "", "", {1, 2}},
        {"", "", "10", "", "", {1}},  // two matching items, listed once
        {"7", "", "", "", "", {1}},
        {"", "123", "", "", "", {1}},
        {"", "", "", "01/01/2025", "31/12/2025", {1}},
    };
    for (const auto& c : casos) {
        TfrmPesqSolProdNaoDisp t(nullptr, con.get());
        t.CodVendedor->setText(c.vendedor);
        t.CodCliente->setText(c.cliente);
        t.CodProd->setText(c.produto);
        t.DtInicial->SetValue(c.ini);
        t.DtFim->SetValue(c.fim);
        t.BtPesqClick();
        EXPECT_EQ(Numeros(t), c.esperado) << c.vendedor << c.cliente << c.produto << c.ini;
        // The search pads the typed seller, "7" becoming "0007".
        if (*c.vendedor) {
            EXPECT_EQ(FromQString(t.CodVendedor->text()), "0007");
        }
        // Empty dates are replaced by a range wide enough to take in both stored dates, and the
        // replacement shows in the fields.
        if (!*c.ini) {
            EXPECT_EQ(t.DtInicial->Texto(), "01/01/1950");
            EXPECT_EQ(t.DtFim->Texto(), "01/01/2999");
        }
    }
    TfrmPesqSolProdNaoDisp t(nullptr, con.get());
    // Confirming before a search has no row to take, so the chosen number stays 0.
    t.BtOKClick();
    EXPECT_EQ(t.SolicitacaoEscolhida, 0);
    t.BtPesqClick();
    t.BtOKClick();
    EXPECT_GT(t.SolicitacaoEscolhida, 0);
    t.CodVendedor->setText("99");
    t.BtPesqClick();
    EXPECT_EQ(Ultima(), "Vendedor não cadastrado.");
}

// Adds printing to the search fixture: the port leads to a file, and the prompts are answered by
// callbacks.
class Relatorio : public PesquisaIndisponiveis {
protected:
    mvtest::PastaImpressao pasta;
    void SetUp() override {
        PesquisaIndisponiveis::SetUp();
        // LPT1 is mapped to a file in the test's folder, so the raw output never reaches a device.
        pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
        SistemaChamador = "MVC";
        // The row's SISTEMA is the same 'MVC' given to SistemaChamador above, and its PORTA is the
        // LPT1 mapped to a file.
        Exec("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASRODAPE, "
             "LINHASCABECALHO, PORTA, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES ('MVC', 'RlSolPro', '0', '*DEFAULT*', "
             "66, 0, 0, 'LPT1', 'pfEpson9pinos', 'F', 'F')");
        // These callbacks are static and outlive a test. Setting both for every test keeps a
        // callback replaced by one report test from reaching the next.
        TRlSolProd::PerguntaImpressao() = [] { return std::string("I"); };
        TRlSolProd::ProcessaEventos() = [] {};
    }
    void TearDown() override {
        // Puts back the answer "C", so later tests in the process do not inherit "I".
        TRlSolProd::PerguntaImpressao() = [] { return std::string("C"); };
        PesquisaIndisponiveis::TearDown();
    }
    // Prints and answers the report's lines (from its saved page file).
    std::vector<std::string> Imprime(TRlSolProd& t) {
        // The print choices are global, so they are reset before being filled; nothing from an
        // earlier print remains.
        EscolhaTelaImp() = TEscolhaTelaImp{};
        EscolhaTelaImp().acao = "I";
        EscolhaTelaImp().salvarArquivo = true;
        EscolhaTelaImp().arquivoSalvar = pasta.Caminho("rel.txt");
        t.BtnImprimirClick();
        std::vector<std::string> linhas;
        TFilePage paginas;
        paginas.setNomeArquivo(pasta.Caminho("rel.txt"));
        // Without a page file the answer is an empty list, which a caller can tell apart from a
        // printed report.
        if (!paginas.abre()) return linhas;
        std::string texto;
        // Pages count from 1 and the loop ends at the first one that cannot be read. Line ends are
        // unified before splitting, so no line keeps a trailing carriage return.
        for (int p = 1; paginas.lePagina(p, texto); ++p)
            for (const auto& l : plat::SplitString(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll), "\n"))
                linhas.push_back(l);
        return linhas;
    }
    // Returns the first line that contains the text anywhere, not just at its start, or
    // "<nenhuma>". That marker has nine characters, so slicing it at a far column throws; check
    // that the line was found before using substr.
    static std::string Com(const std::vector<std::string>& linhas, const std::string& inicio) {
        for (const auto& l : linhas)
            if (l.find(inicio) != std::string::npos) return l;
        return "<nenhuma>";
    }
};

TEST_F(Relatorio, GradesPrintOnlyWithGradeControl) {
    Solicitacao(1, "01", "00000123", {"000020/0000/2", "000010/0102/1"});
    for (const char* controle : {"S", "N"}) {
        Exec(std::string("UPDATE PARAFAT SET CONTROLEGRADE = '") + controle + "'");
        // The UPDATE changes nothing while the table has no rows, so the first pass may have to
        // insert one; the second pass then finds it.
        if (Conta("SELECT COUNT(*) FROM PARAFAT") == 0) Exec(std::string("INSERT INTO PARAFAT (CONTROLEGRADE) VALUES ('") + controle + "')");
        TRlSolProd t(nullptr, con.get());
        const auto linhas = Imprime(t);
        ASSERT_FALSE(linhas.empty());
        const bool grades = *controle == 'S';
        EXPECT_EQ(Com(linhas, "GRADE PADR") != "<nenhuma>", grades) << controle;
        // Grade 0102 is made of sub-grades 01 'AZUL' and 02 'P', which print together as "AZUL P".
        EXPECT_EQ(Com(linhas, "AZUL P") != "<nenhuma>", grades) << controle;
        EXPECT_NE(Com(linhas, "RELATORIO DE SOLICITACAO DE PRODUTOS NAO DISPONIVEIS"), "<nenhuma>");
        EXPECT_NE(Com(linhas, "Período: 01/01/1950 à 01/01/2999"), "<nenhuma>");
        if (grades) {
            // The two layouts put different things on the product line: with grades the grade code
            // starts at column 70, counted from 0, and without them the request date starts at
            // column 97.
            EXPECT_EQ(Com(linhas, "000010").substr(70, 4), "0102");
        } else {
            EXPECT_EQ(Com(linhas, "000010").substr(97, 10), "05/03/2025");
        }
    }
}

TEST_F(Relatorio, CustomerLayoutGroupsByRequestAtItsColumns) {
    Solicitacao(1, "01", "00000123", {});
    // Inserted by hand because Solicitacao writes its own description, and this test needs a text
    // to search for and a quantity with thousands and decimals.
    Exec("INSERT INTO SOL_PROD_IND_I (NUM_SOLICITACAO, CODPROD, DESCRICAO, CODGRADE, QTDE_SOL) VALUES "
         "(1, '000020', 'PARAFUSO SEXTAVADO 8', '0000', 1234.5)");
    Solicitacao(2, "01", "00000000", {"000020/0000/1"}, "2025-03-06", "0000");
    TRlSolProd t(nullptr, con.get());
    // Asking for customer data forces grouping by customer and closes the grouping by product.
    t.ChDadosCliente->click();
    EXPECT_TRUE(t.RbCliente->isChecked());
    EXPECT_FALSE(t.RbProduto->isEnabled());
    const auto linhas = Imprime(t);
    const std::string item = Com(linhas, "PARAFUSO SEXTAVADO 8");
    ASSERT_NE(item, "<nenhuma>");
    EXPECT_EQ(item.substr(10, 6), "000020");
    // 1234.5 prints as "1.234,50", eight characters, so eight blanks fill the column of 16 to its
    // left.
    EXPECT_EQ(item.substr(68, 16), "        1.234,50");
    const std::string pedido = Com(linhas, "00000001  00000123");
    ASSERT_NE(pedido, "<nenhuma>");
    EXPECT_EQ(pedido.substr(95, 16), "0007-JOAO VENDAS");
    EXPECT_EQ(pedido.substr(153, 2), "01");
    // A request without seller prints none.
    const std::string semVendedor = Com(linhas, "00000002  00000000");
    // The branch code takes columns 153 and 154, so the trimmed line is 155 long: a missing seller
    // leaves blanks and does not shift what follows.
    EXPECT_EQ(plat::TrimRight(semVendedor).size(), 155u) << semVendedor;
}

TEST_F(Relatorio, BranchRangeMustGrowAndEscCanStopTheReport) {
    // Both branches exist, so the refusal below comes from their order, 01 after 03, and not from
    // an unknown code.
    Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'MATRIZ')");
    Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('03', 'FILIAL 3')");
    {
        TRlSolProd t(nullptr, con.get());
        t.CodEmpresa1->setText("3");
        EXPECT_TRUE(t.ConfereEmpresa(t.CodEmpresa1));
        t.CodEmpresa2->setText("1");
        EXPECT_FALSE(t.ConfereEmpresa(t.CodEmpresa2));
        EXPECT_EQ(Ultima(), "A segunda empresa ou filial não pode ser inferior a primeira.");
        EXPECT_EQ(FromQString(t.CodEmpresa2->text()), "");
    }
    Solicitacao(1, "01", "00000123", {"000020/0000/1", "000010/0102/1", "000030/0042/1"});
    TRlSolProd t(nullptr, con.get());
    int linhasLidas = 0;
    // The report calls this while it runs, and the first call plants Esc as the last key pressed.
    // The counter then shows how far the report went.
    TRlSolProd::ProcessaEventos() = [&t, &linhasLidas] {
        if (++linhasLidas == 1) t.SetUltimaTecla(Qt::Key_Escape);
    };
    msgs->script.push_back(plat::MsgButton::Yes);
    const auto linhas = Imprime(t);
    EXPECT_EQ(Ultima(), "Você está cancelando o processo de dados do relatório.\rConfirmar o cancelamento?");
    // Three items are stored, but the callback ran once and the bar stopped at 1, so the
    // cancellation took effect straight away.
    EXPECT_EQ(linhasLidas, 1);
    // The interrupted report still saves its page, closing it with this notice.
    EXPECT_NE(Com(linhas, "**** RELATORIO INTERROMPIDO PELO USUARIO ****"), "<nenhuma>");
    EXPECT_FALSE(t.Imprimindo());
    EXPECT_EQ(t.Barra->value(), 1);
}

TEST_F(Relatorio, NothingToPrintSaysSo) {
    TRlSolProd t(nullptr, con.get());
    // No request is stored, so the click ends in a message and there is no page file to read.
    t.BtnImprimirClick();
    EXPECT_EQ(Ultima(), "Não existem dados a serem impressos.");
}

} // namespace
