// The statement-backed data set and its data source on a real embedded database.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "platform/data/lookup.h"
#include "platform/db/db.h"
#include "support/testdb.h"

using plat::db::TDataSet;
using plat::db::TDataSource;
using plat::db::TSimpleDataSet;

namespace {

// Gives each test its own three-row table. The connection is declared after the database, so it is
// destroyed first.
class SimpleDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db.Connect();
        conn->ExecuteDirect("CREATE TABLE T_DS (ID INTEGER NOT NULL, NOME VARCHAR(20))");
        conn->ExecuteDirect("INSERT INTO T_DS VALUES (1, 'UM')");
        conn->ExecuteDirect("INSERT INTO T_DS VALUES (2, 'DOIS')");
        conn->ExecuteDirect("INSERT INTO T_DS VALUES (3, 'TRES')");
    }
    // Inserts through a separate query, behind the data set under test, so the new row shows there
    // only after a Refresh.
    void Insere(int id, const std::string& nome) {
        plat::db::Query q(*conn);
        q.SetSQL("INSERT INTO T_DS VALUES (:PID, :PNOME)");
        q.ParamByName("PID").AsInteger(id);
        q.ParamByName("PNOME").AsString(nome);
        q.ExecSQL();
    }

    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> conn;
};

TEST_F(SimpleDataSetTest, ReadsTheStatementWithItsParametersAndKeepsThemOnRefresh) {
    TSimpleDataSet lista(*conn);
    EXPECT_THROW(lista.Open(), plat::db::EDatabaseError);  // no statement
    lista.SetCommandText("SELECT ID, NOME FROM T_DS WHERE ID >= :PID ORDER BY ID");
    lista.ParamByName("PID").AsInteger(2);
    lista.Open();
    ASSERT_TRUE(lista.Active());
    EXPECT_EQ(lista.RecordCount(), 2);
    EXPECT_EQ(lista.FieldByName("NOME").AsString(), "DOIS");
    EXPECT_FALSE(lista.DataSet().Active());  // the cursor is released once the rows are read

    lista.Last();
    Insere(4, "QUATRO");
    lista.Refresh();
    // The refresh runs again with PID still 2, so it finds ids 2, 3 and the new 4.
    EXPECT_EQ(lista.RecordCount(), 3);
    EXPECT_EQ(lista.RecNo(), 2);  // the same row number
    EXPECT_EQ(lista.FieldByName("NOME").AsString(), "TRES");

    lista.Close();
    EXPECT_FALSE(lista.Active());
    // These columns came from the statement, so they leave with Close; declared ones stay, as the
    // next test shows.
    EXPECT_EQ(lista.FieldCount(), 0);
    lista.SetCommandText("SELECT NOME AS DESCRICAO FROM T_DS WHERE ID = :PID");
    // The parameters belong to the current statement text, which has PID but no PNOME.
    EXPECT_THROW(lista.ParamByName("PNOME"), plat::db::EDatabaseError);
    lista.ParamByName("PID").AsInteger(1);
    lista.Open();
    ASSERT_EQ(lista.FieldCount(), 1);  // a new statement brings its own columns
    EXPECT_EQ(lista.FieldByName("DESCRICAO").AsString(), "UM");
}

TEST_F(SimpleDataSetTest, DeclaredFieldsStayAcrossReadsWithTheirOrder) {
    TSimpleDataSet lista(*conn);
    // Size 2 cuts the names as they are read: DOIS becomes "DO". ID is in the statement but not
    // declared, so it gets no field.
    lista.AddField("NOME", plat::FieldType::String, 2);
    lista.SetCommandText("SELECT ID, NOME FROM T_DS");
    lista.Open();
    // The statement has no ORDER BY; the order is kept by the set itself and applied again after
    // the refresh, which brings "AA" to the front.
    lista.SetIndexFieldNames("NOME");
    lista.First();
    EXPECT_EQ(lista.FieldCount(), 1);
    EXPECT_EQ(lista.FieldByName("NOME").AsString(), "DO");
    Insere(0, "AA");
    lista.Refresh();
    lista.First();
    EXPECT_EQ(lista.RecordCount(), 4);
    EXPECT_EQ(lista.FieldByName("NOME").AsString(), "AA");
    lista.Close();
    EXPECT_EQ(lista.FieldCount(), 1);
    EXPECT_TRUE(lista.IsEmpty());
}

TEST_F(SimpleDataSetTest, AFailedReadLeavesTheSetClosedAndEmpty) {
    TSimpleDataSet lista(*conn);
    lista.SetCommandText("SELECT ID FROM T_DS");
    // Opens successfully first, so the failing Open below has earlier rows and columns to clear.
    lista.Open();
    lista.SetCommandText("SELECT ID FROM T_NAO_EXISTE");
    EXPECT_THROW(lista.Open(), plat::db::DbError);
    EXPECT_FALSE(lista.Active());
    EXPECT_EQ(lista.FieldCount(), 0);
    EXPECT_TRUE(lista.IsEmpty());
}

TEST_F(SimpleDataSetTest, ASourceLinksOrCarriesItsSetAndALookupReadsThroughIt) {
    auto lista = std::make_unique<TSimpleDataSet>(*conn);
    lista->SetCommandText("SELECT ID, NOME FROM T_DS ORDER BY ID");
    lista->Open();
    // Built from a plain pointer, the source only links to the set, and lista remains its owner.
    TDataSource ligada(lista.get());
    EXPECT_FALSE(ligada.OwnsDataSet());
    // Matches the value against ID and shows NOME, so 3 reads as "TRES".
    plat::LookupBinding combo{ligada.DataSet(), "ID", "NOME"};
    EXPECT_EQ(combo.TextOf(plat::Variant(3)), "TRES");

    // Keeps the address, since lista is null after the move. The same object must come out of the
    // owning source.
    TSimpleDataSet* set = lista.get();
    TDataSource dona(std::unique_ptr<TDataSet>(std::move(lista)));
    EXPECT_TRUE(dona.OwnsDataSet());
    EXPECT_EQ(dona.DataSet(), set);
    EXPECT_EQ(dona.DataSet()->RecordCount(), 3);
    dona.SetDataSet(nullptr);  // releases the carried set
    EXPECT_FALSE(dona.OwnsDataSet());
    EXPECT_EQ(dona.DataSet(), nullptr);
}

} // namespace
