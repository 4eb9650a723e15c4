/*
 * Checks that ExecInsercaoCompacta leaves in the table the same row that a plain ExecSQL leaves
 * for the same INSERT and values. Compara runs a statement both ways, as row 1 and row 2, and
 * Linha reads each back as text so the two can be compared whole. The values go from empty, zero
 * and null to ordinary ones. Further tests cover lists with expressions, statements other than a
 * simple INSERT, and errors, which must reach the caller.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/insercaocompacta.h"
#include "support/testdb.h"

using plat::db::Connection;
using plat::db::ExecInsercaoCompacta;
using plat::db::Query;

namespace {

class InsercaoCompactaTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db.Connect();
        // The columns differ in type on purpose, since an empty or zero value is converted by
        // different rules in each: CHAR pads with blanks, NUMERIC keeps two decimals, SMALLINT and
        // DATE have their own ranges.
        conn->ExecuteDirect(
            "CREATE TABLE T_IC (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), CODIGO CHAR(5), "
            "VALOR NUMERIC(15,2), QTD DOUBLE PRECISION, CURTO SMALLINT, DATA DATE, OBS BLOB SUB_TYPE 1, "
            "FIXO VARCHAR(10))");
    }

    // Every column of row `id` as text, nulls marked, so two rows compare whole.
    std::string Linha(int id) {
        // ID is left out of the list because it is the one column in which the compared rows
        // differ.
        Query q(*conn);
        q.SetSQL("SELECT NOME, CODIGO, VALOR, QTD, CURTO, DATA, OBS, FIXO FROM T_IC WHERE ID = :ID");
        q.ParamByName("ID").AsInteger(id);
        q.Open();
        EXPECT_FALSE(q.Eof());
        std::string r;
        // A null gives <null> and an empty text gives [], so a value stored as the wrong one of
        // the two shows up.
        for (int i = 0; i < q.FieldCount(); ++i)
            r += q.Fields(i).IsNull() ? std::string("<null>|") : "[" + q.Fields(i).AsString() + "]|";
        return r;
    }

    // One row through the plain statement and the same row compacted, with the values `preenche` sets.
    template <class F>
    void Compara(const std::string& sql, F preenche) {
        Query a(*conn), b(*conn);
        // Empties the table so that one test can call Compara repeatedly with the same keys, 1 and
        // 2.
        a.SetSQL("DELETE FROM T_IC");
        a.ExecSQL();
        a.SetSQL(sql);
        a.ParamByName("ID").AsInteger(1);
        preenche(a);
        EXPECT_EQ(a.ExecSQL(), 1);
        b.SetSQL(sql);
        b.ParamByName("ID").AsInteger(2);
        preenche(b);
        EXPECT_EQ(ExecInsercaoCompacta(b), 1);
        EXPECT_EQ(Linha(1), Linha(2)) << sql;
    }

    // Declared before conn, so the connection is destroyed first and the database after it.
    mvtest::TestDatabase db;
    std::unique_ptr<Connection> conn;
};

const char* const kTodas =
    "INSERT INTO T_IC (ID, NOME, CODIGO, VALOR, QTD, CURTO, DATA, OBS, FIXO) "
    "VALUES (:ID, :NOME, :CODIGO, :VALOR, :QTD, :CURTO, :DATA, :OBS, :FIXO)";

TEST_F(InsercaoCompactaTest, EmptyZeroAndNullValuesStoreTheSameRow) {
    // Empty text, zero integer into a numeric and a small integer, zero double, nulls.
    Compara(kTodas, [](Query& q) {
        q.ParamByName("NOME").AsString("");
        q.ParamByName("CODIGO").AsString("");
        q.ParamByName("VALOR").AsInteger(0);
        q.ParamByName("QTD").AsFloat(0);
        q.ParamByName("CURTO").AsInteger(0);
        q.ParamByName("DATA").Clear();
        q.ParamByName("OBS").AsBlobText("");
        q.ParamByName("FIXO").Clear();
    });
    // Zeros of the other kinds into text and numeric columns.
    Compara(kTodas, [](Query& q) {
        // The parameter's type and the column's differ here, so the zero must become the same text
        // by either route.
        q.ParamByName("NOME").AsInteger(0);
        q.ParamByName("CODIGO").AsFloat(0);
        q.ParamByName("VALOR").AsFloat(0);
        q.ParamByName("QTD").AsInteger(0);
        q.ParamByName("CURTO").AsFloat(0);
        // Day zero is a date like others, not a null.
        q.ParamByName("DATA").AsDate(plat::TDateTime(0));
        q.ParamByName("OBS").Clear();
        q.ParamByName("FIXO").AsString("");
    });
}

TEST_F(InsercaoCompactaTest, OtherValuesStayParameters) {
    Compara(kTodas, [](Query& q) {
        // The apostrophe, the comma and the accents would each matter if this text were written
        // into the SQL.
        q.ParamByName("NOME").AsString("Joãozinho d'Ávila, 10");
        q.ParamByName("CODIGO").AsString("AB");
        q.ParamByName("VALOR").AsFloat(12.345);
        // Negative zero compares equal to 0, so a plain comparison would take it for a zero and
        // could lose its sign.
        q.ParamByName("QTD").AsFloat(-0.0);
        q.ParamByName("CURTO").AsInteger(-3);
        q.ParamByName("DATA").AsDateTime(plat::EncodeDateTime(2024, 2, 29, 13, 14, 15, 0));
        q.ParamByName("OBS").AsBlobText("linha 1\r\nlinha 2");
        // One blank is not an empty text and must be stored as a blank.
        q.ParamByName("FIXO").AsString(" ");
    });
}

TEST_F(InsercaoCompactaTest, ItemsThatAreNotOneParameterKeepTheirText) {
    // Literals with commas and parentheses, an expression over a parameter and a parameter used twice.
    const std::string sql =
        "insert into T_IC (ID, NOME, CODIGO, VALOR, QTD, CURTO, FIXO) values (:ID, 'a, (b)', :CODIGO, "
        ":VALOR * 2, COALESCE(:QTD, 1), :CURTO, :CODIGO)";
    Compara(sql, [](Query& q) {
        q.ParamByName("CODIGO").AsString("");
        q.ParamByName("VALOR").AsFloat(0);
        q.ParamByName("QTD").Clear();
        q.ParamByName("CURTO").AsInteger(7);
    });
    // Equal rows could both be wrong, so the result is spelled out: CODIGO is padded to five
    // blanks, 0 * 2 gives 0, the null QTD becomes 1, DATA and OBS are not in the list, and the
    // second use of :CODIGO leaves FIXO empty.
    EXPECT_EQ(Linha(2), "[a, (b)]|[     ]|[0]|[1]|[7]|<null>|<null>|[]|");
}

TEST_F(InsercaoCompactaTest, OtherStatementsRunAsWritten) {
    Query q(*conn);
    q.SetSQL("INSERT INTO T_IC (ID, NOME) VALUES (:ID, :NOME) RETURNING ID");
    q.ParamByName("ID").AsInteger(5);
    q.ParamByName("NOME").AsString("");
    EXPECT_EQ(ExecInsercaoCompacta(q), 1);
    // The returned row must still be readable through the same query after the call.
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5);
    q.SetSQL("UPDATE T_IC SET NOME = :NOME WHERE ID = :ID");
    q.ParamByName("ID").AsInteger(5);
    q.ParamByName("NOME").AsString("");
    EXPECT_EQ(ExecInsercaoCompacta(q), 1);
    q.SetSQL("UPDATE OR INSERT INTO T_IC (ID, NOME) VALUES (:ID, :NOME) MATCHING (ID)");
    q.ParamByName("ID").AsInteger(5);
    q.ParamByName("NOME").AsString("x");
    EXPECT_EQ(ExecInsercaoCompacta(q), 1);
    // MATCHING (ID) finds row 5 and updates it, so NOME ends as x and the columns never written
    // stay null.
    EXPECT_EQ(Linha(5), "[x]|<null>|<null>|<null>|<null>|<null>|<null>|<null>|");
}

TEST_F(InsercaoCompactaTest, ErrorsAreTheStatementsOwn) {
    Query q(*conn);
    q.SetSQL(kTodas);
    q.ParamByName("ID").AsInteger(1);
    q.ParamByName("NOME").AsString("");
    EXPECT_EQ(ExecInsercaoCompacta(q), 1);
    // The same key again: the engine's primary key violation, whatever went as a literal.
    EXPECT_THROW(ExecInsercaoCompacta(q), plat::db::DbError);
    // A new key, so that the seven characters for CHAR(5) are what fails this time and not the key
    // again.
    q.ParamByName("ID").AsInteger(2);
    q.ParamByName("CODIGO").AsString("ABCDEFG");
    EXPECT_THROW(ExecInsercaoCompacta(q), plat::db::DbError);
}

} // namespace
