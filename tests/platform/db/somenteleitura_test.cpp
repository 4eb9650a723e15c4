/*
 * Checks, on a test database, how the connection tells reading from writing. One test asks for the
 * kind of a statement that was set but not run; the other opens a read-only transaction, reads
 * through it and expects a deletion to fail.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/testdb.h"

namespace {

using Kind = plat::db::Query::StatementKind;

TEST(SomenteLeitura, TheServerNamesTheStatementKind) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    struct Caso {
        const char* sql;
        Kind kind;
    };
    // RETURNING turns a DELETE into ExecProcedure, so a caller looking for Kind::Delete alone
    // would miss it.
    for (const Caso& c : {Caso{"SELECT NOME FROM VENDEND", Kind::Select},
                          Caso{"SELECT NOME FROM VENDEND FOR UPDATE", Kind::SelectForUpdate},
                          Caso{"INSERT INTO VENDEND (CODVENDEDOR) VALUES ('1')", Kind::Insert},
                          Caso{"UPDATE VENDEND SET NOME = 'X'", Kind::Update}, Caso{"DELETE FROM VENDEND", Kind::Delete},
                          Caso{"DELETE FROM VENDEND RETURNING CODVENDEDOR", Kind::ExecProcedure},
                          Caso{"CREATE TABLE T_KIND (A INTEGER)", Kind::Ddl}}) {
        plat::db::Query q(*con);
        q.SetSQL(c.sql);
        EXPECT_EQ(q.Kind(), c.kind) << c.sql;
    }
    // Asking for a kind must leave no transaction open behind it.
    EXPECT_FALSE(con->InTransaction());
}

TEST(SomenteLeitura, NoWriteGetsThroughAReadOnlyTransaction) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0001', 'ANA')");
    con->StartReadOnlyTransaction(9);
    EXPECT_TRUE(con->InTransaction(9));
    plat::db::Query q(*con);
    q.SetSQL("SELECT NOME FROM VENDEND");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "ANA");
    q.Close();
    plat::db::Query d(*con);
    d.SetSQL("DELETE FROM VENDEND");
    EXPECT_THROW(d.ExecSQL(), plat::db::DbError);
    con->Commit(9);
    EXPECT_FALSE(con->InTransaction());
    // The same query reopens after the commit, and finding a row shows that the refused DELETE
    // removed nothing.
    q.Open();
    EXPECT_FALSE(q.Eof());
}

} // namespace
