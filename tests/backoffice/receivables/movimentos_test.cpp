/*
 * Covers postings to the cash book and to the bank book, the locators that reopen a query with
 * whichever filters are given, and the small text routines of receivables. Postings go through the
 * core functions and are then read back with SQL, because defaults such as branch, shift and user
 * are filled in on the way. The cash book needs a SALDOST row for the branch before it accepts a
 * posting, so the first test goes through the refusals in that order.
 */
#include <gtest/gtest.h>

#include "core/globais.h"
#include "core/movimentos.h"
#include "core/rotinasreceber.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

class Movimentos : public mvtest::AmbienteTroca {};

// A branch without a balance row gives a message and false, while a date not after the balance's
// start raises an exception. With the balance starting on 5 March, 6 March is the first day that
// passes.
TEST_F(Movimentos, CashBookPostingsNeedTheBranchsBalanceAndADateAfterItsOpening) {
    EXPECT_FALSE(GravaMoviMen(*con, "01", TDateTime(), "1001", 50, "001", "", "N", "", "N", "DOC1", "C", "000000000001",
                              "REC. DOC1"));
    EXPECT_EQ(msgs->shown.back().text,
              "Saldo desta empresa não foi inicializado!\rO movimento de caixa não será realizado!");
    Executa(*con, {"INSERT INTO SALDOST (CODEMPRESA, DATASALDO, SALDOINICIAL) VALUES ('01', '2025-03-05', 'S')"});
    try {
        GravaMoviMen(*con, "01", TDateTime(), "1001", 50, "001", "", "N", "", "N", "DOC1", "C", "000000000001", "REC");
        // Reached when nothing was thrown; without it a posting wrongly accepted would pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "A data do lançamento do caixa deve ser maior que a data de inicio do saldo da filial (05/03/2025).");
    }
    ASSERT_TRUE(GravaMoviMen(*con, "01", plat::EncodeDate(2025, 3, 6), "1001", 50, "001", "", "N", "", "N", "DOC1",
                             "C", "000000000001", "REC. DOC1"));
    // Read while MOVIMEN holds a single row, before the second posting. No expense branch was
    // given, so the posting branch 01 was stored.
    EXPECT_EQ(Valor(*con, "SELECT CODEMPRESADESPESA || '/' || CODTURNO || '/' || USUARIO FROM MOVIMEN"), "01/001/DEMO");
    EXPECT_EQ(Valor(*con, "SELECT NOMETAB || '/' || ACAO FROM MOVLOG"), "MOVIMEN/Inclusão");
    EXPECT_TRUE(LancaMoviMen(*con, "01", plat::EncodeDate(2025, 3, 6), "1001", "H", "2", "D", "X", "S", 1, "02", "N", ""));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIMEN WHERE CODEMPRESADESPESA = '02'"), 1);
}

TEST_F(Movimentos, BankPostingsAndTheLocatorsBindEveryValue) {
    TMoviBan m;
    m.CodEmpresa = "01";
    m.CodBanco = "001";
    m.CodAgen = "1234";
    // The apostrophe would break a statement built by joining texts, so storing and finding this
    // account shows that it is bound.
    m.Conta = "99'9";
    m.DataMov = plat::EncodeDate(2025, 3, 5);
    m.NumOrd = "000000000009";
    m.DC = "C";
    m.ValorMov = 10;
    m.CtContab = "ABC";
    GravaMoviBan(*con, m);
    // An account that is not a number, 'ABC', is stored as NULL, hence -1 from COALESCE; the blank
    // one posted next through LancaMoviBan is stored as 0.
    EXPECT_EQ(Valor(*con, "SELECT COALESCE(CTCONTAB, -1) || '/' || CODEMPRESAORIGEM FROM MOVIBAN"), "-1/01");
    m.CtContab = "";
    m.NumOrd = "000000000010";
    LancaMoviBan(*con, m);
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIBAN WHERE CTCONTAB = 0"), 1);
    plat::db::Query q(*con);
    // The two blank arguments do not narrow the search; the next call fails on its date, 6 March
    // against a posting of the 5th.
    EXPECT_TRUE(LocalizaMoviBan(q, "01", "001", "", "", "000000000010", plat::EncodeDate(2025, 3, 5), "99'9", "1234"));
    EXPECT_FALSE(LocalizaMoviBan(q, "", "001", "", "", "", plat::EncodeDate(2025, 3, 6), "99'9", "1234"));

    Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, DT_EMISSAO) VALUES"
                   " ('01', 'A/01', '00000123', 'FT', '2025-03-01')"});
    plat::db::Query d(*con);
    EXPECT_TRUE(LocalizaDocuRec(d, "01", "", "FT", "A/01", "", plat::EncodeDate(2025, 3, 1), ""));
    EXPECT_FALSE(LocalizaDocuRec(d, "01", "", "FT", "A/01' OR '1'='1", "", TDateTime(), ""));
    // The fragment '/0' is enough to find 'A/01'. With all filters blank, AbreMoviRec still leaves
    // an open query, here at its end.
    AbreDocuRec(d, "01", "", "", TDateTime(), "/0", "FT");
    EXPECT_FALSE(d.Eof());
    AbreMoviRec(d, "", "", "", TDateTime(), "", "", "");
    EXPECT_TRUE(d.Eof());
}

// No fixture is needed, as these work on their arguments alone. Short input is padded rather than
// refused ('7' becomes two blanks and 7), and unknown codes such as month 13 give an empty text.
// ConverteValor drops the thousands point and reads the comma as the decimal mark.
TEST(TextosReceber, TheShortRoutines) {
    EXPECT_EQ(CopiaDireita("12345", 3), "345");
    EXPECT_EQ(CopiaDireita("7", 3), "  7");
    EXPECT_EQ(CompletaEspacos("  ab ", 4), "ab  ");
    EXPECT_EQ(CentralizaTexto("ab", 6), "  ab  ");
    EXPECT_EQ(SomenteNumerosVirgula(" R$ 1.234,56 "), "1234,56");
    EXPECT_EQ(CapitalizaPalavras("  JOSÉ da SILVA "), "José Da Silva");
    EXPECT_DOUBLE_EQ(ConverteValor("1.234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(ConverteValor(""), 0);
    EXPECT_EQ(DataAmericana("05/03/2025 10:00"), "03/05/2025 10:00");
    EXPECT_EQ(NomeDoMes(3), "Março");
    EXPECT_EQ(NomeDoMes(13), "");
    EXPECT_EQ(MesPorExtenso("12"), "Dezembro");
    EXPECT_EQ(MensagemCampoInexistente("MOVIREC: Dynamic SQL Error Column unknown FIELD 'SIST_MANU' NOT found"),
              "Atenção a Tabela MOVIREC está sem o seguinte campo -> SIST_MANU");
    EXPECT_EQ(PalavraAcaoMovLog("L"), "Liquidação");
    EXPECT_EQ(PalavraAcaoMovLog("Z"), "");
}

} // namespace
