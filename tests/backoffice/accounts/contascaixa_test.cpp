/*
 * Checks the rules for hierarchical cash account codes, first as plain text functions and then
 * against a test database. The text tests compare refusal messages, parent keys and listing forms
 * with fixed tables. The database tests share a fixture that opens one connection per test,
 * through which rows are inserted with raw SQL and marks are read back by a separate query. What
 * the tested functions store or report is thus checked independently of them.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/testdb.h"
#include "backoffice/accounts/contascaixa.h"

namespace {

using namespace contascaixa;

// Digits group as 2, 2 and 3. A 4-digit code has its first 2 digits as parent and a 7-digit code
// its first 4, padded with spaces to 7 characters; a top-level or refused length gives an empty
// parent. The listing form keeps both dots even when groups are missing, so "010" becomes "01.0.".
TEST(ContasCaixa, CodeLengthsKeysAndListingText) {
    struct Caso {
        const char* digitos;
        const char* recusa;
        const char* superior;
        const char* listagem;
    } casos[] = {
        {"", "Conta não pode ficar em branco.", "", ".."},
        {"1", "A conta caixa deve ter 2, 4 ou 7 dígitos.", "", "1.."},
        {"01", "", "", "01.."},
        {"010", "A conta caixa deve ter 2, 4 ou 7 dígitos.", "", "01.0."},
        {"0102", "", "01     ", "01.02."},
        {"01020", "A conta caixa deve ter 2, 4 ou 7 dígitos.", "", "01.02.0"},
        {"010203", "A conta caixa deve ter 2, 4 ou 7 dígitos.", "", "01.02.03"},
        {"0102003", "", "0102   ", "01.02.003"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitos);
        EXPECT_EQ(RecusaTamanho(c.digitos), c.recusa);
        EXPECT_EQ(ChaveSuperior(c.digitos), c.superior);
        EXPECT_EQ(CodigoListagem(c.digitos), c.listagem);
    }
    // Stored codes may carry the padding of the fixed width.
    EXPECT_EQ(CodigoListagem("01     "), "01..");
    // Unlike ChaveSuperior, this accepts unfinished codes: 3 digits already give the 2-digit
    // parent, and 5 digits the 4-digit one.
    EXPECT_EQ(ChaveNaturezaSuperior("010"), "01     ");
    EXPECT_EQ(ChaveNaturezaSuperior("01020"), "0102   ");
}

TEST(ContasCaixa, SubAccountNatureAndTheReadOnlyProgram) {
    // The parent's nature comes first and the subaccount's second. An empty parent nature, as
    // tested below, restricts nothing.
    EXPECT_EQ(RecusaNatureza("D", "C"),
              "A conta de nível superior foi cadastrada com a natureza débito, a subconta não pode ser diferente.");
    EXPECT_EQ(RecusaNatureza("C", "D"),
              "A conta de nível superior foi cadastrada com a natureza crédito, a subconta não pode ser diferente.");
    EXPECT_EQ(RecusaNatureza("D", "D"), "");
    EXPECT_EQ(RecusaNatureza("", "C"), "");
    EXPECT_FALSE(FPermiteAlterar(kSistemaSomenteConsulta));
    EXPECT_TRUE(FPermiteAlterar("MVC"));
    EXPECT_TRUE(FPermiteAlterar(""));
}

class ContasCaixaBanco : public ::testing::Test {
protected:
    // Declared before con, so the connection is built from a live database and closed before that
    // database is destroyed.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Returns the account's marks in ascending order, each followed by a space, such as "3 7 ", or
    // an empty string when there are none.
    std::string Marcas(const std::string& conta) {
        plat::db::Query q(*con);
        q.SetSQL("SELECT CONTAREDU FROM PCONTAS_CONTACT WHERE CONTACXA = :C ORDER BY CONTAREDU");
        q.ParamByName("C").AsString(conta);
        std::string r;
        for (q.Open(); !q.Eof(); q.Next()) r += q.Fields(0).AsString() + " ";
        return r;
    }
};

TEST_F(ContasCaixaBanco, UsageProbes) {
    struct Caso {
        const char* sql;
        bool movimentada;
        bool fornecedor;
    } casos[] = {
        {"INSERT INTO DOCUPAG (CODEMPRESA, NUMDOCPAG, CONTACXA) VALUES ('01', '1', '0101001')", true, false},
        {"INSERT INTO MOVIMEN (CODEMPRESA, CONTACX) VALUES ('01', '0101001')", true, false},
        {"INSERT INTO FORNECE (CODFORNEC, CONTACX) VALUES ('000001', '0101001')", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // Checked before the insert, so a true result afterwards comes from this case's row alone.
        // It also shows that the previous case was cleaned up.
        EXPECT_FALSE(FContaCaixaMovimentada(*con, "0101001"));
        EXPECT_FALSE(FContaCaixaEmFornecedor(*con, "0101001"));
        Exec(c.sql);
        EXPECT_EQ(FContaCaixaMovimentada(*con, "0101001"), c.movimentada);
        EXPECT_EQ(FContaCaixaEmFornecedor(*con, "0101001"), c.fornecedor);
        // The neighbouring code differs only in its last digit, which would expose a probe that
        // matches by prefix.
        EXPECT_FALSE(FContaCaixaMovimentada(*con, "0101002"));
        Exec("DELETE FROM DOCUPAG");
        Exec("DELETE FROM MOVIMEN");
        Exec("DELETE FROM FORNECE");
    }
}

TEST_F(ContasCaixaBanco, MarksAreStoredWholeOrNotAtAll) {
    GravaMarcas(*con, "0101001", {3, 7});
    EXPECT_EQ(Marcas("0101001"), "3 7 ");
    // An empty list clears the account, so a call replaces the whole set instead of adding to it.
    GravaMarcas(*con, "0101001", {});
    EXPECT_EQ(Marcas("0101001"), "");
    GravaMarcas(*con, "0101001", {2, 5});
    // The second insert fails (the same account twice): the earlier marks stay.
    EXPECT_THROW(GravaMarcas(*con, "0101001", {4, 4}), std::exception);
    // Getting "2 5 " back means that both the removal of the old marks and the first insert of 4
    // were undone.
    EXPECT_EQ(Marcas("0101001"), "2 5 ");
    // An open transaction would take in the later statements on this same connection.
    EXPECT_FALSE(con->InTransaction());
    ApagaMarcas(*con, "0101001");
    EXPECT_EQ(Marcas("0101001"), "");
}

} // namespace
