/*
 * Runs return files from start to end on a test database and checks what they leave behind: titles
 * in DOCUREC, receipts in MOVIREC, bank entries in MOVIBAN, result rows in memory, the last
 * message and the file itself. Each of these tests writes a file, gives its path to Tela and calls
 * Executa, whose result tells whether the run completed. A completed run marks the first line of
 * the file, and that mark makes a second run refuse it. The runs that fail on a header, an account
 * or a database error must leave no postings and an unmarked file. Tests without a database cover
 * the rejection texts and the reading of lines, fields, amounts and dates.
 */
#include <unistd.h>

#include "backoffice/bank-collection/retorno/ambienteretorno.h"

namespace {

using mvtest::ContaRegistros;
using mvtest::LinhaCnab;
using mvtest::Sql;
using mvtest::Um;

class Retorno : public mvtest::AmbienteRetorno {};

// The invalid-layout box, then the line and field that failed.
std::string InvalidoUnibanco(const std::string& falha) {
    // The parts are separated by a lone carriage return. Callers compare the whole text, so
    // changing one word here affects each layout case.
    return "Não é possível fazer o processamento deste arquivo.\rArquivo inválido para o layout do Unibanco.\r"
           "Verifique se este arquivo já foi processado.\rEm caso de dúvidas favor ligar para a Jix Informática.\r" +
           falha;
}

TEST_F(Retorno, UnibancoConfirmsRejectsAndSettlesThenMarksTheFile) {
    Titulo("NF200", 50);
    // The order matters for NF123: "02" confirms it first, then "06" settles it. NF999 has no
    // title in the database and is rejected with code 48.
    const std::string arq = Arquivo("UNI0305.RET", {CabecalhoUnibanco(), DetalheUnibanco("02", "NF123").str(),
                                                    DetalheUnibanco("03", "NF999").Poe(380, "48").str(),
                                                    DetalheUnibanco("06", "NF123", 10000).str(), Rodape(5)});
    auto p = Tela("0409", arq);
    ASSERT_TRUE(p->Executa());
    EXPECT_EQ(msgs->shown.back().text, "Processamento do arquivo retorno finalizado.");
    // Only the "02" record counts as an entry.
    EXPECT_EQ(p->QtdeEntradas, 1);
    // Joining the columns checks the row in one comparison, and a null in one of them would make
    // the whole text null. The cast fixes two decimals: 10000 in the file is 100.00 here.
    EXPECT_EQ(Um(*con, "SELECT NOSSONUMERO || '/' || SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC"
                       " WHERE CODDOCTO = 'NF123'"),
              "12345678901/2/100.00");
    // The confirmation leaves no row here; the rejection and the settlement leave one each.
    ASSERT_EQ(p->Tabelas.GravaOcorrencias.size(), 2u);
    const auto ocorrencias = p->Tabelas.OcorrenciasPorIndice();
    EXPECT_EQ(ocorrencias[0]->TipoOcorre, "2");
    EXPECT_EQ(ocorrencias[0]->Motivo,
              "48 -- Código de rejeição não identificado. Consultar seu banco/agência.");
    // No title was found for this record, so the text keeps the padding of its ten-character
    // field.
    EXPECT_EQ(ocorrencias[0]->Documento, "SEUNF999  ");
    EXPECT_EQ(ocorrencias[1]->TipoOcorre, "4");
    EXPECT_EQ(Um(*con, "SELECT TIPOMOV || '/' || SIST_MANU || '/' || CODFORMAPGTO || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || ESTORNADO"
                       " || '/' || CODBANCOPGTO FROM MOVIREC"),
              "04/B/05/100.00/N/0409");
    // The bank entry must carry the same NUMORD as the receipt, which is what links the two, so
    // the expected number is read from MOVIREC.
    EXPECT_EQ(Um(*con, "SELECT DC || '/' || NUMDOC || '/' || TIPOLANC || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || CODBANCO || '/' ||"
                       " CONTA || '/' || NUMORD FROM MOVIBAN"),
              "C/S/N/REC/100.00/0409/0012345-6/" + Um(*con, "SELECT NUMORD FROM MOVIREC"));
    // The mark and its two spaces take 23 characters and are put in front of the line, not written
    // over it. The other seven of these 30 are the start of the old header, now shifted to the
    // right.
    EXPECT_EQ(Le(arq).substr(0, 30), "ARQUIVO JA PROCESSADO  02RETOR");

    // The same file again: Unibanco has no file check, its header check refuses the marked line,
    // naming the mark as the cause, not the field it pushed aside.
    msgs->Clear();
    auto outra = Tela("0409", arq);
    EXPECT_FALSE(outra->Executa());
    EXPECT_EQ(msgs->shown.back().text,
              InvalidoUnibanco("Linha 1: o arquivo traz a marca \"ARQUIVO JA PROCESSADO\" de um processamento anterior."));
    // Still the one receipt of the first run.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 1);
}

// The receivables' indexes were made on empty tables; the run measures them on the rows they hold
// before it reads a line, so that the optimizer does not read them as an empty table's.
TEST_F(Retorno, TheRunMeasuresTheReceivablesIndexesBeforeItReadsTheFile) {
    // Gives twenty titles with distinct codes and numbers, NF9100 with 9100 up to NF9119 with
    // 9119. NF123 is the twenty-first.
    for (int i = 0; i < 20; ++i) Titulo("NF9" + std::to_string(100 + i), 10, "9" + std::to_string(100 + i));
    auto seletividade = [&](const char* indice) {
        // In millionths: the text of a decimal follows the Brazilian settings.
        return std::stod(Um(*con, std::string("SELECT CAST(COALESCE(RDB$STATISTICS, 0) * 1000000 AS INTEGER) FROM"
                                              " RDB$INDICES WHERE RDB$INDEX_NAME = '") + indice + "'")) / 1e6;
    };
    // Without this starting point the later values would not show that the run itself did the
    // measuring.
    ASSERT_EQ(seletividade("DOCUREC_NOSSONUMERO"), 0);
    ASSERT_EQ(seletividade("DOCUREC_CODDOCTO"), 0);
    const std::string arq = Arquivo("UNI.RET", {CabecalhoUnibanco(), DetalheUnibanco("06", "NF123", 10000).str(), Rodape(3)});
    ASSERT_TRUE(Tela("0409", arq)->Executa());
    // Firebird's statistic is one divided by the number of distinct keys: 1/21 is about 0.047619,
    // read as 47619 millionths.
    EXPECT_NEAR(seletividade("DOCUREC_NOSSONUMERO"), 1.0 / 21, 0.0001);  // 20 our-numbers and the blank one
    EXPECT_NEAR(seletividade("DOCUREC_CODDOCTO"), 1.0 / 21, 0.0001);
}

TEST_F(Retorno, AWrongHeaderOrAnUnknownAccountKeepsNothing) {
    // The cases fail at three depths: a wrong bank in the header, a trailer where the first detail
    // belongs, and a well-formed detail whose branch and account are not registered.
    struct Caso {
        std::string cabecalho, detalhe, mensagem;
    } casos[] = {
        {LinhaCnab(400).Poe(1, "02RETORNO").Poe(77, "341ITAU").str(), DetalheUnibanco("02", "NF123").str(),
         InvalidoUnibanco("Linha 1, campo banco (posições 77 a 79): esperado \"409\", encontrado \"341\".")},
        {CabecalhoUnibanco(), Rodape(2),
         InvalidoUnibanco("Linha 2, campo tipo de registro (posições 1 a 1): esperado \"1\", encontrado \"9\".")},
        {CabecalhoUnibanco(), DetalheUnibanco("02", "NF123").Poe(18, "9999").Poe(22, "555555").str(),
         "A conta 555555 e/ou agência 9999 deste retorno \rnão foram localizadas para a empresa/filial selecionada "
         "\"01\"."},
    };
    for (const auto& c : casos) {
        msgs->Clear();
        bool limpou = false;
        // The last record is a good settlement in each case, so an empty MOVIREC shows that
        // nothing after the failure was posted.
        const std::string arq = Arquivo("X.RET", {c.cabecalho, c.detalhe, DetalheUnibanco("06", "NF123", 10000).str()});
        auto p = Tela("0409", arq);
        // Must be set before Executa, which calls it when the file is refused. It captures limpou
        // by reference, so that variable is declared before the object.
        p->Tela.LimpaCodBanco = [&] { limpou = true; };
        EXPECT_FALSE(p->Executa());
        EXPECT_EQ(msgs->shown.back().text, c.mensagem);
        EXPECT_TRUE(limpou);
        // A refused file must not leave a transaction open on the shared connection.
        EXPECT_FALSE(con->InTransaction());
        EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);
        // The first and third cases carry a "02" record for NF123, which would have filled this
        // number had it been accepted.
        EXPECT_EQ(Um(*con, "SELECT COALESCE(NOSSONUMERO, '') FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "");
        // A marked file would begin with "ARQUIVO", exactly seven characters, so comparing seven
        // is enough.
        EXPECT_EQ(Le(arq).substr(0, 7), c.cabecalho.substr(0, 7));
    }
}

TEST_F(Retorno, ADatabaseErrorMidFileRollsEverythingBack) {
    Titulo("NF200", 50);
    Titulo("NF300", 70);
    // The trigger lets NF123 and NF200 through and fails on NF300, so two receipts have already
    // been inserted in the transaction when the error comes.
    Sql(*con, {"CREATE EXCEPTION E_RETORNO_TESTE 'falha forcada no terceiro registro'",
               "CREATE TRIGGER T_RETORNO_TESTE FOR MOVIREC BEFORE INSERT AS BEGIN"
               " IF (NEW.CODDOCTO = 'NF300') THEN EXCEPTION E_RETORNO_TESTE; END"});
    // The second and third records get eleven-digit numbers of their own at position 127, so that
    // they do not point to one title.
    const std::string arq =
        Arquivo("UNI.RET", {CabecalhoUnibanco(), DetalheUnibanco("06", "NF123", 10000).str(),
                            DetalheUnibanco("06", "NF200", 5000).Poe(127, "22222222222").str(),
                            DetalheUnibanco("06", "NF300", 7000).Poe(127, "33333333333").str(), Rodape(5)});
    auto p = Tela("0409", arq);
    EXPECT_FALSE(p->Executa());
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().kind, plat::MsgKind::Error);
    // Only the start is fixed; the database's own message follows it.
    EXPECT_EQ(msgs->shown.back().text.rfind("Erro no processamento do arquivo retorno.\r", 0), 0u);
    EXPECT_NE(msgs->shown.back().text.find("falha forcada no terceiro registro"), std::string::npos);
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 0);
    // Titles settled before the error must be back in situation '1' along with the rest.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DOCUREC WHERE SITUACAO <> '1'"), 0);
    // The file stays unmarked, so it can be processed again once the cause is removed.
    EXPECT_EQ(Le(arq).substr(0, 9), "02RETORNO");
}

TEST_F(Retorno, ALiquidationIsPostedOnceAndOnlyInTheLoggedBranch) {
    // Already settled: kind "3"; a nosso número that belongs to another branch: not found.
    Sql(*con, {"INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, ESTORNADO, NUMORD)"
               " VALUES ('01', '00000123', 'FT', 'NF123', '04', 'N', '000000000001')"});
    // The run works in branch "01"; this title is in "02" and has the number that the second
    // record carries.
    Titulo("NF777", 80, "000009999999999", "02");
    // With the "CERET" header the number is a fifteen-digit field at position 63. The records name
    // no document, so the title can only be found by that number.
    const std::string arq =
        Arquivo("UNI.RET", {CabecalhoUnibanco("CERET"),
                            DetalheUnibanco("06", "", 10000).Poe(63, "000001234567890").str(),
                            DetalheUnibanco("06", "", 8000).Poe(63, "000009999999999").str(), Rodape(4)});
    // Gives NF123 the number of the first record; it has to be there before Executa looks it up.
    Sql(*con, {"UPDATE DOCUREC SET NOSSONUMERO = '000001234567890' WHERE CODDOCTO = 'NF123'"});
    auto p = Tela("0409", arq);
    ASSERT_TRUE(p->Executa());
    const auto o = p->Tabelas.OcorrenciasPorIndice();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0]->Motivo, "Documento já liquidado no banco de dados.");
    // The record named no document, so this one comes from the title that was found.
    EXPECT_EQ(o[0]->Documento, "NF123");
    EXPECT_EQ(o[1]->Motivo, "Liquidação não realizada. Documento não localizado no banco de dados");
    // The single row is the one inserted above; neither record added a receipt.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 1);
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF777'"), "1");
}

TEST(RejeicaoBancaria, TextsByBankAndCode) {
    // Only the first two characters of the codes count: "4863" reads as 48. An unknown code, an
    // unknown bank and an empty code all get the general text, the last with nothing before its
    // dashes. Trailing spaces and the "|" inside a text belong to the expected result.
    struct Caso {
        const char *codigos, *banco, *esperado;
    } casos[] = {
        {"48", "0237", "48 -- Cep inválido"},
        {"01", "0237", "01 -- Código de rejeição não identificado. Consultar seu banco/agência."},
        {"aa", "0104", "aa -- Código de rejeição não identificado. Consultar seu banco/agência."},
        {"", "0237", " -- Código de rejeição não identificado. Consultar seu banco/agência."},
        {"4863", "0237", "48 -- Cep inválido"},
        {"09", "0999", "09 -- Código de rejeição não identificado. Consultar seu banco/agência."},
        {"63", "0001", "63 -- Entrada para título já cadastrado"},
        {"A4", "0033", "A4 -- Sacado DDA"},
        {"43", "0104", "43 -- Prazo para Baixa/Devolução Inválido "},
        {"07", "0756", "07 -- Agência/conta/Digito - |Inválido"},
        {"TA", "0756", "TA -- Lote Não Aceito - Totais do Lote com Diferença"},
        {"08", "0341", "08 -- Não informado ou deslocado"},
        {"10", "0341", "10 -- Não informado ou deslocado"},
    };
    for (const auto& c : casos) EXPECT_EQ(TProcessaRetorno::FMsgRejeicao(c.codigos, c.banco), c.esperado) << c.codigos;
    // The sizes guard the tables as a whole: a lost entry would raise no error, its code would
    // just fall back to the general text.
    EXPECT_EQ(TamanhoTabelaRejeicao("0001"), 64u);
    EXPECT_EQ(TamanhoTabelaRejeicao("0237"), 27u);
    EXPECT_EQ(TamanhoTabelaRejeicao("0104"), 242u);
    EXPECT_EQ(TamanhoTabelaRejeicao("0756"), 90u);
    EXPECT_EQ(TamanhoTabelaRejeicao("0033"), 65u);
    EXPECT_EQ(TamanhoTabelaRejeicao("0341"), 55u);
    // The longest text is longer than a result row's reason, which keeps its first 100 bytes.
    TTabelasRetorno t;
    t.AddRejeitado({"01", "", "", "", "", TProcessaRetorno::FMsgRejeicao("21", "0341")});
    EXPECT_EQ(t.Rejeitados[0].Motivo.size(), 100u);
}

} // namespace

namespace {

TEST(ArquivoRetornoBytes, LinesFieldsAmountsAndDates) {
    // The process id keeps runs at the same time from sharing a folder.
    const auto pasta = std::filesystem::temp_directory_path() / ("mv-arqret-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const auto caminho = (pasta / "R.RET").string();
    {
        // Binary mode writes the line ends exactly as given, on which this check depends.
        std::ofstream f(caminho, std::ios::binary);
        // Mixes CRLF with a bare LF, has an empty line in the middle and no line end at the last
        // one. All four must count as lines, without a carriage return left in them.
        f << "1ação\r\n2\n\r\n3 fim";
    }
    TArquivoRetorno a;
    ASSERT_TRUE(a.Carrega(caminho));
    ASSERT_EQ(a.Linhas.size(), 4u);
    // Windows-1252 stays as bytes: "ção" is three bytes, positions count bytes.
    EXPECT_EQ(a.Linhas[0], "1ação");
    // Positions start at 1: "1" and "a" take the first two, so position 3 is "ç".
    EXPECT_EQ(Campo(a.Linhas[0], 3, 2), "çã");
    EXPECT_EQ(a.Linhas[2], "");
    EXPECT_EQ(a.Linhas[3], "3 fim");
    EXPECT_EQ(a.ReadLn(), "1ação");
    // Goes back to the first line, so exactly four reads reach the end. One more read gives an
    // empty text instead of failing.
    a.Rewind();
    for (int i = 0; i < 4; ++i) a.ReadLn();
    EXPECT_TRUE(a.Eof());
    EXPECT_EQ(a.ReadLn(), "");
    EXPECT_FALSE(a.Carrega((pasta / "NADA.RET").string()));
    std::filesystem::remove_all(pasta);

    // A field running past the end of the line is cut to what is there, and one starting beyond it
    // is empty.
    EXPECT_EQ(Campo("abc", 3, 5), "c");
    EXPECT_EQ(Campo("abc", 4, 1), "");
    EXPECT_EQ(DataComBarras("040325"), "04/03/25");
    EXPECT_EQ(DataComBarras("04032025"), "04/03/2025");
    // The last two digits are the cents: 12345 becomes 123.45.
    EXPECT_DOUBLE_EQ(ValorCampo("0000000012345"), 123.45);
    EXPECT_DOUBLE_EQ(ValorCampo("0000000000000"), 0);
    // A letter among the digits must throw. A conversion stopping at the "A" would silently give
    // 12.34.
    EXPECT_THROW(ValorCampo("00000001234A5"), std::exception);
    // Dates that do not exist, the all-zero one included, give value 0, which callers can test.
    // Years of two and of four digits are both read.
    EXPECT_EQ(DataRetorno("31/02/25").value, 0);
    EXPECT_EQ(DataRetorno("00/00/00").value, 0);
    EXPECT_NE(DataRetorno("28/02/2025").value, 0);
}

} // namespace
