/*
 * Reprints the receipts of settlements stored beforehand and checks what is listed, selected and
 * printed. The fixture writes documents and their movements, then each test searches them through
 * TMovirecDao or TReimpressaoLiquidacao. In the latter the order is fixed: consultaLiquidacoes
 * fills cdsMovirec, marcaDocumentos selects rows by their index there, and imprime prints the
 * selection. Text receipts land in a file of the test's folder, while graphic ones only raise a
 * counter. The answers to message boxes are queued before the call that asks. The printing choices
 * and hooks are shared by the whole program, so they are set before and cleared after each test.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "backoffice/receivables/receipts/recibografico.h"
#include "backoffice/receivables/receipts/reimpressao.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/pasta.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Executa;

class Reimpressao : public mvtest::AmbienteTroca {
protected:
    mvtest::PastaImpressao pasta;
    int graficos = 0;
    void SetUp() override {
        // The base comes first because Executa below needs the connection con.
        AmbienteTroca::SetUp();
        DataTrabalhoTexto = "05/03/2025";
        pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\nPADRAO=LPT1\r\n");
        // The printing choice is emptied before it is filled, so nothing chosen by an earlier test
        // remains in it.
        EscolhaTelaImp() = {};
        EscolhaTelaImp().salvarArquivo = true;
        EscolhaTelaImp().arquivoSalvar = pasta.Caminho("recibo.txt");
        TDMRelReciboGrafLiq::PerguntaImpressao() = [] { return std::string("I"); };
        // The hook keeps a pointer to this fixture, so it must be cleared in TearDown; a call
        // after that would write to a destroyed object.
        TDMRelReciboGrafLiq::Saida() = [this](const plat::report::DisplayList&, bool) { ++graficos; };
        // With TIPORECIBOLIQUIDACAO at 2 the printing asks which model to use, and the tests have
        // to queue an answer. The partial settlement test sets it to 0 and queues none.
        Executa(*con, {"INSERT INTO PARAREC (FORMATORECIBO, TIPORECIBOLIQUIDACAO) VALUES (1, 2)",
                       "INSERT INTO FORPGTO (CODFORMA, DESCFORMA) VALUES ('02', 'DINHEIRO')"});
        Documento("4455", 200);
        Documento("4456", 300);
        Documento("4457", 400);
        // Batch 7 settles 4455 and 4456; batch 8 settles 4457; 4455 also has a single settlement.
        Movimento("4455", "000000000001", 0, 50, "2025-03-01", "02");
        Movimento("4455", "000000000002", 7, 150, "2025-03-04");
        Movimento("4456", "000000000003", 7, 300, "2025-03-04");
        Movimento("4457", "000000000004", 8, 400, "2025-03-04");
    }
    void TearDown() override {
        EscolhaTelaImp() = {};
        TDMRelReciboGrafLiq::PerguntaImpressao() = nullptr;
        TDMRelReciboGrafLiq::Saida() = nullptr;
        DataTrabalhoTexto.clear();
        AmbienteTroca::TearDown();
    }
    void Documento(const std::string& d, double valor) {
        Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, DT_EMISSAO,"
                       " DT_VENCIMENTO, SITUACAO) VALUES ('01', '00000123', 'DP', '" + d + "', " +
                       std::to_string(valor) + ", '2025-01-10', '2025-02-10', '2')"});
    }
    // A lote of 0 marks a single settlement, any other number the batch it belongs to. NUMORD is
    // padded to twelve digits, so comparing it as text gives the same order as comparing it as a
    // number.
    void Movimento(const std::string& d, const std::string& numOrd, int lote, double valor, const std::string& data,
                   const std::string& forma = "") {
        Executa(*con, {"INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                       " JUROSMULTA, VALORDESC, DT_MOVIMENTO, ESTORNADO, ORDEMLIQRECEBER, CODFORMAPGTO) VALUES ('01',"
                       " '00000123', 'DP', '" + d + "', '04', '" + numOrd + "', " + std::to_string(valor) +
                       ", 0, 0, '" + data + "', 'N', " + std::to_string(lote) + ", '" + forma + "')"});
    }
};

// Kind 0 lists single settlements and kind 1 batches, so the seeded rows give 1 and 3. The
// document text with a quote finds nothing and raises no SQL error, because it travels as a bound
// value; spaces around a number are trimmed. The batches are dated 04/03: a period from 02/03 to
// 31/12 holds all three, and one ending on 03/03 holds none. The filters are filled by position,
// so reordering the fields of TFiltroMovirec would silently change the cases.
TEST_F(Reimpressao, ListingFiltersByKindNumberAndPeriodWithBoundValues) {
    TMovirecDao dao(*con);
    struct Caso {
        TFiltroMovirec filtro;
        int tipo;
        size_t achados;
    } casos[] = {
        {{}, 0, 1u},
        {{}, 1, 3u},
        {{"", "7"}, 1, 2u},
        {{"4455'--"}, 0, 0u},
        {{" 4455 "}, 0, 1u},
        {{"", "", "", "", "", "02/03/2025", "31/12/2025"}, 1, 3u},
        {{"", "", "", "", "", "02/03/2025", "03/03/2025"}, 1, 0u},
        {{"", "", "", "", "", "02/03/2025", ""}, 1, 3u},  // one date: no period
        {{"", "", "", "", "00000999"}, 1, 0u},
    };
    for (const auto& c : casos) EXPECT_EQ(dao.listar(c.filtro, c.tipo).size(), c.achados) << c.filtro.CodDocto;
    const auto um = dao.listar({}, 0);
    // The description comes from FORPGTO through the movement's code 02, the one seeded movement
    // that has a payment form.
    EXPECT_EQ(um[0]->Descforma, "DINHEIRO");
}

TEST_F(Reimpressao, BatchSelectionFlipsTheWholeBatchAndTheNotFoundMessage) {
    TReimpressaoLiquidacao r(*con, 1);
    ASSERT_TRUE(r.consultaLiquidacoes({}));
    ASSERT_EQ(r.cdsMovirec.RecordCount(), 3);
    // Finds a row of batch 7 by its content, since the order of the listing is not assumed here.
    // Either of its two rows serves, as marking one marks both.
    int linha7 = -1;
    for (int i = 0; i < 3; ++i)
        if (r.cdsMovirec.TextAt(i, r.cdsMovirec.FieldIndex("ORDEMLIQRECEBER")) == "7") linha7 = i;
    r.marcaDocumentos(linha7);
    EXPECT_EQ(r.selecao().size(), 2u);
    r.marcaDocumentos(linha7);
    EXPECT_TRUE(r.selecao().empty());
    r.marcaDocumentos(linha7);
    // A row of another batch deselects the first.
    for (int i = 0; i < 3; ++i)
        if (!r.selecionado(i)) {
            r.marcaDocumentos(i);
            // Stopping here matters: marking this row deselects batch 7, whose rows would then
            // count as unselected and be marked in turn by the rest of the loop.
            break;
        }
    EXPECT_EQ(r.selecao().size(), 1u);

    TFiltroMovirec nenhum;
    nenhum.OrdemLiqReceber = "99";
    try {
        // A search that finds nothing throws, unlike the grouped document of the next test, which
        // makes it return false. FAIL is reached only if no exception came.
        r.consultaLiquidacoes(nenhum);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Nenhuma liquidação encontrada com os dados informados.");
    }
}

// A row in DOCURECFATURA marks the document as grouped. The search then returns false, leaves the
// data set empty and says why in one message, without an exception.
TEST_F(Reimpressao, GroupedDocumentStopsTheSearch) {
    Executa(*con, {"INSERT INTO DOCURECFATURA (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO) VALUES"
                   " ('01', '00000123', 'DP', '4455')"});
    TReimpressaoLiquidacao r(*con, 0);
    EXPECT_FALSE(r.consultaLiquidacoes({}));
    EXPECT_EQ(r.cdsMovirec.RecordCount(), 0);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "O documento desta liquidação foi agrupado!\rRecibos anteriores não poderão ser "
                                   "reimpressos.");
    EXPECT_EQ(msgs->shown[0].title, "Reimpressão não será gerada.");
}

TEST_F(Reimpressao, AskedModelNoPrintsTheTextReceiptYesTheGraphicSecondCopy) {
    TReimpressaoLiquidacao r(*con, 0);
    ASSERT_TRUE(r.consultaLiquidacoes({}));
    r.marcaDocumentos(0);
    EXPECT_EQ(r.cdsMovirec.TextAt(0, r.cdsMovirec.FieldIndex("FORMAPGTO")), "DINHEIRO");
    // Open value at the settlement: no "06" before it, so the document's open balance (none
    // left) falls back to the document value.
    EXPECT_EQ(r.cdsMovirec.ValueAt(0, r.cdsMovirec.FieldIndex("VALOREMABERTOLIQ")).AsDouble(), 200);
    // The answer has to be queued first, because imprime asks the question and acts on the reply
    // within the same call.
    msgs->script.push_back(plat::MsgButton::No);
    r.imprime(0);
    EXPECT_TRUE(plat::FileExists(pasta.Caminho("recibo.txt")));
    EXPECT_EQ(graficos, 0);
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown[0].text,
              "Deseja imprimir em Modelo Gráfico 80 mm?\rCaso informe NÃO, a impressão será no Modelo Padrão.");
    // The same selection is printed a second time without being marked again; now the graphic
    // output is called and the counter goes from 0 to 1.
    msgs->script.push_back(plat::MsgButton::Yes);
    r.imprime(0);
    EXPECT_EQ(graficos, 1);

    TReimpressaoLiquidacao lote(*con, 1);
    ASSERT_TRUE(lote.consultaLiquidacoes({}));
    lote.marcaDocumentos(0);
    msgs->script.push_back(plat::MsgButton::Yes);
    // A batch asks the same question, and its receipt reaches the graphic output in one call,
    // taking the counter from 1 to 2.
    lote.imprime(0);
    EXPECT_EQ(graficos, 2);
}

TEST_F(Reimpressao, OpenValueAtTheSettlementStartsFromTheLastRenegotiation) {
    Executa(*con, {"INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                   " JUROSMULTA, VALORDESC, ESTORNADO) VALUES ('01', '00000123', 'DP', '9000', '06', '000000000010',"
                   " 500, 0, 0, 'N')",
                   "INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                   " JUROSMULTA, VALORDESC, ESTORNADO) VALUES ('01', '00000123', 'DP', '9000', '05', '000000000011',"
                   " 100, 10, 5, 'N')",
                   "INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                   " JUROSMULTA, VALORDESC, ESTORNADO) VALUES ('01', '00000123', 'DP', '9000', '05', '000000000012',"
                   " 50, 0, 0, 'S')"});
    TReimpressaoLiquidacao r(*con, 0);
        // The settlement of 100 with 10 of interest and 5 of discount took 95 off the principal.
    EXPECT_EQ(r.valorEmAbertoNaLiquidacao("00000123", "DP", "9000", "000000000013"), 500 - (100 - 10 + 5));
    // Only movements before the given number count, so the 06 numbered 10 is not its own base.
    // Document 9000 has no row in DOCUREC to fall back on, and the result is 0.
    EXPECT_EQ(r.valorEmAbertoNaLiquidacao("00000123", "DP", "9000", "000000000010"), 0);
}

TEST_F(Reimpressao, SecondCopyOfAPartialSettlementPrintsWhatWasOpenAtThatSettlement) {
    Documento("5000", 1234.56);
    Executa(*con, {"INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                   " JUROSMULTA, VALORDESC, DT_MOVIMENTO, ESTORNADO) VALUES ('01', '00000123', 'DP', '5000', '05',"
                   " '000000000021', 150, 0, 0, '2025-03-04', 'N')",
                   "INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                   " JUROSMULTA, VALORDESC, DT_MOVIMENTO, ESTORNADO) VALUES ('01', '00000123', 'DP', '5000', '05',"
                   " '000000000022', 200, 0, 0, '2025-03-05', 'N')",
                   "UPDATE PARAREC SET TIPORECIBOLIQUIDACAO = 0"});
    TReimpressaoLiquidacao r(*con, 0);
    TFiltroMovirec filtro;
    filtro.CodDocto = "5000";
    ASSERT_TRUE(r.consultaLiquidacoes(filtro));
    ASSERT_EQ(r.cdsMovirec.RecordCount(), 2);
    // Keyed by NUMORD so that the checks do not depend on the order of the rows; the first key of
    // the map is then the earlier settlement.
    std::map<std::string, double> aberto;
    for (int i = 0; i < 2; ++i)
        aberto[r.cdsMovirec.TextAt(i, r.cdsMovirec.FieldIndex("NUMORD"))] =
            r.cdsMovirec.ValueAt(i, r.cdsMovirec.FieldIndex("VALOREMABERTOLIQ")).AsDouble();
    EXPECT_DOUBLE_EQ(aberto["000000000021"], 1234.56);
    // The first settlement finds the full document value open; the second finds it less the 150
    // already settled: 1234.56 - 150 = 1084.56.
    EXPECT_DOUBLE_EQ(aberto["000000000022"], 1084.56);
    // Finds which of the two rows holds the earlier settlement, because marking and printing work
    // by row index.
    int primeira = aberto.begin()->first == r.cdsMovirec.TextAt(0, r.cdsMovirec.FieldIndex("NUMORD")) ? 0 : 1;
    r.marcaDocumentos(primeira);
    r.imprime(primeira);
    const std::string recibo = plat::ReadFileBytes(pasta.Caminho("recibo.txt"));
    EXPECT_NE(recibo.find("1.234,56"), std::string::npos) << recibo;
    // The second value must be absent too: it would show that the receipt took the balance of the
    // later settlement instead of the one marked.
    EXPECT_EQ(recibo.find("1.084,56"), std::string::npos) << recibo;
}

} // namespace
