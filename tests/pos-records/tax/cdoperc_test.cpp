/*
 * Checks how CDOPERC rows are looked up by code through buscar. A test opens its own database and
 * connection, seeds or drops the table with plain SQL, then builds the DAO on that connection. A
 * code without a row gives a null pointer, while a query that fails throws plat::Exception.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/tax/cdopercdao.h"
#include "support/testdb.h"

TEST(TCdopercDaoImpl, MissingCodeGivesNothing) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCdopercDaoImpl dao(*con);
    EXPECT_EQ(dao.buscar("999"), nullptr);
}

TEST(TCdopercDaoImpl, RowFillsABlankRecord) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CDOPERC (CODOPER, DESCRICAO, ATUALEST, COMISSAO, PERCENTUAL, "
                       "INTCXA, NAOGERAPISCOFINS, NOTACOMPLEMENTODIFAL) "
                       "VALUES ('5102', 'VENDA', 'S', 'N', 2.5, '2', 1, 1)");
    TCdopercDaoImpl dao(*con);
    auto op = dao.buscar("5102");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Codoper, "5102");
    EXPECT_EQ(op->Descricao, "VENDA");
    EXPECT_EQ(op->Atualest, "S");
    EXPECT_EQ(op->Comissao, "N");
    EXPECT_DOUBLE_EQ(op->Percentual, 2.5);
    EXPECT_EQ(op->Intcxa, "2");
    EXPECT_EQ(op->Naogerapiscofins, 1);
    EXPECT_TRUE(op->Notacomplementodifal);
    // Null columns leave the blank record's zero, not the constructor's values.
    EXPECT_EQ(op->PisCofinsIncideICMS, 0);
    EXPECT_EQ(op->OrigemProcessoC111, 0);
    TCdoperc novo;
    EXPECT_EQ(novo.PisCofinsIncideICMS, 1);
    EXPECT_EQ(novo.OrigemProcessoC111, 2);
}

TEST(TCdopercDaoImpl, CodeWithAQuoteIsLookedUpLiterally) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    // The doubled quote is SQL escaping, so the stored code is A'B, the same text that buscar
    // receives below without escaping.
    con->ExecuteDirect("INSERT INTO CDOPERC (CODOPER, DESCRICAO) VALUES ('A''B', 'ASPAS')");
    con->ExecuteDirect("INSERT INTO CDOPERC (CODOPER, DESCRICAO) VALUES ('X', 'OUTRA')");
    TCdopercDaoImpl dao(*con);
    auto op = dao.buscar("A'B");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Descricao, "ASPAS");
    // Spliced into the statement, this text would make the condition true for the seeded rows and
    // return a record. Null shows that the whole string was compared as one code.
    EXPECT_EQ(dao.buscar("X' OR '1'='1"), nullptr);
}

TEST(TCdopercDaoImpl, FailingQueryNamesTheTable) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("DROP TABLE CDOPERC");
    TCdopercDaoImpl dao(*con);
    try {
        dao.buscar("5102");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // rfind with position 0 can match at the start alone, so 0 means the message has this
        // prefix. The cause after it is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível retornar o registro da tabela CDOPERC. ", 0), 0u) << e.what();
    }
}
