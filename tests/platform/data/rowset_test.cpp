/*
 * Exercises the in-memory row set, first filled from a database query and then built by hand. The
 * fixture's thousand computed rows make the expected positions, counts and sums easy to derive for
 * indexes, searches, filters and aggregates. The hand-built sets cover editing rules, type
 * conversion, bookmarks, change notices and master-detail links. Writing follows one cycle
 * throughout: Append or Edit, set fields, then Post or Cancel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "support/testdb.h"

using plat::FieldType;
using plat::RowSet;
using plat::Variant;

namespace {

// 1,000 rows: ID 1..1000, NOME "Item<i mod 10>" in upper case for odd ids, lower for even,
// VALOR i / 2.
class RowSetDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db.Connect();
        conn->ExecuteDirect("CREATE TABLE T_RS (ID INTEGER NOT NULL, NOME VARCHAR(20), VALOR NUMERIC(9,2))");
        // The loop runs inside the server, so a single statement creates the thousand rows.
        conn->ExecuteDirect(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
            "INSERT INTO T_RS VALUES (:I, IIF(MOD(:I, 2) = 1, 'ITEM', 'item') || MOD(:I, 10), :I / 2.0); "
            "I = I + 1; END END");
        plat::db::Query q(*conn);
        q.SetSQL("SELECT ID, NOME, VALOR FROM T_RS ORDER BY ID");
        // The rows are copied into memory in ID order, which is the order the set keeps until an
        // index is chosen.
        rs.LoadFromQuery(q);
    }

    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> conn;
    RowSet rs;
};

TEST_F(RowSetDbTest, FillsTypedFieldsFromTheQuery) {
    ASSERT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.FieldDefs(0).type, FieldType::Integer);
    EXPECT_EQ(rs.FieldDefs(1).type, FieldType::String);
    EXPECT_EQ(rs.FieldDefs(1).size, 20);
    // NUMERIC(9,2) arrives as Currency, not as a float.
    EXPECT_EQ(rs.FieldDefs(2).type, FieldType::Currency);
    EXPECT_EQ(rs.RecordCount(), 1000);
    rs.First();
    EXPECT_EQ(rs.FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(rs.FieldByName("NOME").AsString(), "ITEM1");
    // Row 1 holds 1 / 2.0, and the text form uses the decimal comma.
    EXPECT_EQ(rs.FieldByName("VALOR").AsString(), "0,5");
    int n = 0;
    for (rs.First(); !rs.Eof(); rs.Next()) ++n;
    EXPECT_EQ(n, 1000);
}

TEST_F(RowSetDbTest, IndexesLocateFilterAndSumAsTheTableSays) {
    // After the index name come the key fields, the descending ones and the case-insensitive ones.
    // VALOR is listed as descending, so id 1000, with 500.00, comes first.
    rs.AddIndex({"PorValor", "VALOR", "VALOR", ""});
    rs.AddIndex({"PorNome", "NOME;ID", "", "NOME"});

    rs.SetIndexName("PorValor");
    rs.First();
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 1000);
    rs.Last();
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 1);

    // Case-insensitive ascending: "item0" (even) and "ITEM1" (odd) interleave by name, not case.
    rs.SetIndexName("PorNome");
    rs.First();
    // Names ending in 0 sort first, and ID breaks the tie among them: 10, then 20.
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 10);
    rs.Next();
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 20);
    EXPECT_TRUE(rs.FindKey({"ITEM3", 13}));
    EXPECT_EQ(rs.FieldByName("NOME").AsString(), "ITEM3");
    // Id 14 exists but is named "item4", so the pair has no row.
    EXPECT_FALSE(rs.FindKey({"ITEM3", 14}));
    rs.FindNearest({"item4"});
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 4);
    // "ITEM45" falls after every "item4" and before "ITEM5", so the nearest row not below it is id
    // 5.
    rs.FindNearest({"ITEM45"});
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 5);

    struct Case {
        const char* fields;
        std::vector<Variant> values;
        unsigned options;
        bool found;
        int id;
    };
    // PorNome is still active, so a search with several matches stops at the first one in that
    // order: the partial "ite" gives id 10. Without loCaseInsensitive "ITEM4" misses, because even
    // ids are in lower case. The text "250,5" is converted before it is compared with VALOR.
    const Case cases[] = {
        {"ID", {500}, 0, true, 500},
        {"NOME;ID", {"item4", 24}, 0, true, 24},
        {"NOME;ID", {"ITEM4", 24}, 0, false, 0},
        {"NOME;ID", {"ITEM4", 24}, plat::loCaseInsensitive, true, 24},
        {"NOME", {"ite"}, plat::loPartialKey, true, 10},
        {"NOME", {"IT"}, plat::loPartialKey | plat::loCaseInsensitive, true, 10},
        {"VALOR", {250.0}, 0, true, 500},
        {"VALOR", {"250,5"}, 0, true, 501},
        {"ID", {1001}, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(rs.Locate(c.fields, c.values, c.options), c.found);
        if (c.found) {
            EXPECT_EQ(rs.FieldByName("ID").AsInteger(), c.id);
        }
    }

    struct Sum {
        int above;
        int count;
        double sum;
        int min;
        int max;
    };
    int limit = 0;
    // Captures limit by reference, so the loop has to set it before installing the filter again.
    auto above = [&limit](RowSet& r) { return r.FieldByName("VALOR").AsFloat() > limit; };
    rs.SetFiltered(true);
    // VALOR above 400 means ids 801 to 1000: 200 rows, whose ids add up to 180100 and whose values
    // to half of that, 90050. The comparison is strict, so a limit of 500 leaves nothing.
    for (const Sum& s : {Sum{400, 200, 90050, 801, 1000}, Sum{0, 1000, 250250, 1, 1000}, Sum{500, 0, 0, 0, 0}}) {
        limit = s.above;
        rs.SetFilter(above);
        EXPECT_EQ(rs.RecordCount(), s.count) << s.above;
        EXPECT_DOUBLE_EQ(rs.Sum("VALOR"), s.sum);
        EXPECT_EQ(rs.Count("ID"), s.count);
        EXPECT_EQ(rs.Min("ID").AsInteger(), s.min);
        EXPECT_EQ(rs.Max("ID").AsInteger(), s.max);
        // Over no rows Min is null, and that null read as an integer gives the 0 expected above.
        EXPECT_EQ(rs.Min("ID").IsNull(), s.count == 0);
    }
    rs.SetFiltered(false);
    EXPECT_EQ(rs.RecordCount(), 1000);
}

TEST_F(RowSetDbTest, DeclaredFieldsTakeOnlyTheirColumnsInTheirTypes) {
    RowSet mine;
    mine.AddField("NOME", FieldType::String, 3);
    mine.AddField("VALOR", FieldType::Float);
    mine.AddField("MARCA", FieldType::Boolean);
    plat::db::Query q(*conn);
    // Descending order puts id 3 first: "ITEM3" is cut to "ITE" and VALOR is 1.5.
    q.SetSQL("SELECT ID, NOME, VALOR FROM T_RS WHERE ID <= 3 ORDER BY ID DESC");
    mine.LoadFromQuery(q);
    ASSERT_EQ(mine.FieldCount(), 3);
    EXPECT_EQ(mine.RecordCount(), 3);
    mine.First();
    EXPECT_EQ(mine.FieldByName("NOME").AsString(), "ITE");
    EXPECT_DOUBLE_EQ(mine.FieldByName("VALOR").AsFloat(), 1.5);
    // A declared field without a column in the query stays null, and a column that was not
    // declared, such as ID, is left out.
    EXPECT_TRUE(mine.FieldByName("MARCA").IsNull());
    EXPECT_FALSE(mine.FindField("ID"));
}

TEST(RowSet, TextIsCutToItsSizeAndTypesConvert) {
    RowSet rs;
    rs.AddField("COD", FieldType::AutoInc);
    rs.AddField("NOME", FieldType::String, 5);
    rs.AddField("PRECO", FieldType::Currency);
    rs.AddField("DATA", FieldType::DateTime);
    rs.AddField("ATIVO", FieldType::Boolean);
    rs.Append();
    rs.FieldByName("NOME").AsString("ABCDEFG");
    // Currency keeps four decimals, so 1234,56789 is rounded to 1234.5679.
    rs.FieldByName("PRECO").AsString("1234,56789");
    rs.FieldByName("DATA").AsString("05/03/2024");
    rs.FieldByName("ATIVO").AsString("True");
    rs.Post();
    rs.Append();
    // Only the name is set: COD numbers itself, and the untouched PRECO stays null, which reads as
    // empty text.
    rs.FieldByName("NOME").AsString("X");
    rs.Post();
    rs.First();
    EXPECT_EQ(rs.FieldByName("NOME").AsString(), "ABCDE");
    EXPECT_EQ(rs.FieldByName("COD").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(rs.FieldByName("PRECO").AsCurrency(), 1234.5679);
    EXPECT_EQ(rs.FieldByName("DATA").AsDateTime(), plat::EncodeDate(2024, 3, 5));
    EXPECT_TRUE(rs.FieldByName("ATIVO").AsBoolean());
    rs.Next();
    EXPECT_EQ(rs.FieldByName("COD").AsInteger(), 2);
    EXPECT_TRUE(rs.FieldByName("PRECO").IsNull());
    EXPECT_EQ(rs.FieldByName("PRECO").AsString(), "");

    EXPECT_THROW(rs.FieldByName("NOME").AsString("Y"), plat::EDataSetError);  // not editing
    EXPECT_THROW(rs.FieldByName("NADA"), plat::EDataSetError);
    rs.Edit();
    EXPECT_THROW(rs.FieldByName("PRECO").AsString("abc"), plat::EConvertError);
    // The failed conversion leaves the row in edit, so the edit is dropped before the set becomes
    // read-only.
    rs.Cancel();
    rs.SetReadOnly(true);
    EXPECT_THROW(rs.Append(), plat::EDataSetError);
    EXPECT_THROW(rs.Edit(), plat::EDataSetError);
}

TEST(RowSet, EditRepositionsInTheOrderAndBookmarksSurvive) {
    RowSet rs;
    rs.AddField("ID", FieldType::Integer);
    rs.AddField("NOME", FieldType::String, 10);
    for (auto [id, nome] : {std::pair{1, "C"}, {2, "A"}, {3, "B"}}) {
        rs.Append();
        rs.FieldByName("ID").AsInteger(id);
        rs.FieldByName("NOME").AsString(nome);
        rs.Post();
    }
    rs.SetIndexFieldNames("NOME");
    rs.First();
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 2);
    // The bookmark marks the row with id 2, not its position: it still finds that row after the
    // rename to Z moves it from first to last.
    auto b = rs.GetBookmark();
    rs.Edit();
    rs.FieldByName("NOME").AsString("Z");
    rs.Post();
    EXPECT_EQ(rs.RecNo(), 3);  // stays on the edited row, now last
    rs.First();
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 3);
    rs.GotoBookmark(b);
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 2);
    // The jump above made id 2 current, so that is the row deleted, and its bookmark stops being
    // valid.
    rs.Delete();
    EXPECT_FALSE(rs.BookmarkValid(b));
    EXPECT_THROW(rs.GotoBookmark(b), plat::EDataSetError);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Lookup("ID", {1}, "NOME").AsString(), "C");
    // A lookup without a match gives null instead of raising an error.
    EXPECT_TRUE(rs.Lookup("ID", {2}, "NOME").IsNull());
}

TEST(RowSet, WithoutAnOrderAnEditedRowKeepsItsPlace) {
    RowSet rs;
    rs.AddField("ID", FieldType::Integer);
    rs.AddField("MARCA", FieldType::String, 1);
    for (int id = 1; id <= 3; ++id) {
        rs.Append();
        rs.FieldByName("ID").AsInteger(id);
        rs.Post();
    }
    // Marking every row in a First/Next loop reaches each row once.
    for (rs.First(); !rs.Eof(); rs.Next()) {
        rs.Edit();
        rs.FieldByName("MARCA").AsString("S");
        rs.Post();
    }
    for (int i = 0; i < 3; ++i) {
        // ValueAt and TextAt count rows and fields from 0, while RecNo counts rows from 1.
        EXPECT_EQ(rs.ValueAt(i, 0).AsInteger(), i + 1);
        EXPECT_EQ(rs.TextAt(i, 1), "S");
    }
    rs.SetRecNo(2);
    rs.Edit();
    rs.FieldByName("MARCA").AsString("N");
    rs.Post();
    EXPECT_EQ(rs.RecNo(), 2);
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 2);
}

TEST(RowSet, MovingPostsAPendingEditAndViewsHearOnlyWhenEnabled) {
    RowSet rs;
    rs.AddField("ID", FieldType::Integer);
    std::vector<RowSet::Change> heard;
    rs.Subscribe([&heard](RowSet::Change c, int) { heard.push_back(c); });
    rs.DisableControls();
    for (int i = 1; i <= 3; ++i) {
        rs.Append();
        rs.FieldByName("ID").AsInteger(i);
        rs.Post();
    }
    EXPECT_TRUE(heard.empty());
    rs.EnableControls();
    // The changes made while the controls were disabled are not replayed; a single Reset stands
    // for all of them.
    EXPECT_EQ(heard, std::vector<RowSet::Change>{RowSet::Change::Reset});
    rs.Append();
    rs.FieldByName("ID").AsInteger(4);
    rs.First();  // posts the new row
    EXPECT_EQ(rs.State(), plat::DataSetState::Browse);
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.Last();
    EXPECT_EQ(rs.FieldByName("ID").AsInteger(), 4);
    EXPECT_TRUE(rs.Eof());
}

TEST(RowSet, DetailFollowsItsMasterRow) {
    RowSet master, detail;
    master.AddField("PEDIDO", FieldType::Integer);
    detail.AddField("PEDIDO", FieldType::Integer);
    detail.AddField("ITEM", FieldType::String, 10);
    for (int p : {10, 20}) {
        master.Append();
        master.FieldByName("PEDIDO").AsInteger(p);
        master.Post();
    }
    // Filled before the link is made, so these rows keep their own PEDIDO. No master row has 30,
    // so "d" is hidden while the link lasts.
    for (auto [p, item] : {std::pair{10, "a"}, {20, "b"}, {10, "c"}, {30, "d"}}) {
        detail.Append();
        detail.FieldByName("PEDIDO").AsInteger(p);
        detail.FieldByName("ITEM").AsString(item);
        detail.Post();
    }
    detail.SetMaster(&master, "PEDIDO", "PEDIDO");
    master.First();
    EXPECT_EQ(detail.RecordCount(), 2);
    EXPECT_EQ(detail.FieldByName("ITEM").AsString(), "a");
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("ITEM").AsString(), "b");
    detail.Append();  // takes the master's key
    detail.FieldByName("ITEM").AsString("e");
    detail.Post();
    EXPECT_EQ(detail.RecordCount(), 2);
    EXPECT_EQ(detail.FieldByName("PEDIDO").AsInteger(), 20);
    detail.SetMaster(nullptr, "", "");
    // Without a master every row is visible again: the four loaded at first plus "e".
    EXPECT_EQ(detail.RecordCount(), 5);
}

} // namespace
