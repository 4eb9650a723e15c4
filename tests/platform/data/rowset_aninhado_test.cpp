/*
 * Runs a three-level chain of in-memory row sets, where items follow the current header row and
 * lots follow the current item. Rows are appended while the links are active, so each detail takes
 * its key from its master, and the tests then move the masters and check what remains visible
 * below them.
 */
#include <gtest/gtest.h>

#include "platform/data/rowset.h"

namespace {

using plat::FieldType;
using plat::RowSet;
using plat::Variant;

// What the exchange screens ask of the row set: numbered rows, nested details that follow
// their master's row, sums over what is shown, multi-field locate, predicate filters, cancel.
TEST(RowSetAninhado, DetailsOfADetailFollowTheChainAndSumsSeeOnlyTheirRows) {
    RowSet cab, itens, lotes;
    cab.AddField("ID", FieldType::AutoInc);
    cab.AddField("CLIENTE", FieldType::String, 8);
    itens.AddField("ID", FieldType::Integer);
    itens.AddField("ITEM", FieldType::AutoInc);
    itens.AddField("VALOR", FieldType::Float);
    lotes.AddField("ITEM", FieldType::Integer);
    lotes.AddField("LOTE", FieldType::String, 10);
    lotes.AddField("QTDE", FieldType::Float);
    for (const char* c : {"A", "B"}) {
        cab.Append();
        cab.FieldByName("CLIENTE").AsString(c);
        cab.Post();
    }
    cab.First();
    EXPECT_EQ(cab.FieldByName("ID").AsInteger(), 1);
    // Linked while cab is on row 1, so the items appended below belong to header 1 although the
    // loop never sets their ID.
    itens.SetMaster(&cab, "ID", "ID");
    lotes.SetMaster(&itens, "ITEM", "ITEM");
    for (double v : {10.0, 2.5}) {
        itens.Append();
        itens.FieldByName("VALOR").AsFloat(v);
        itens.Post();
        // The item just posted is the current one, so this lot takes its ITEM number.
        lotes.Append();
        lotes.FieldByName("LOTE").AsString(v > 5 ? "L1" : "L2");
        lotes.FieldByName("QTDE").AsFloat(v);
        lotes.Post();
    }
    EXPECT_DOUBLE_EQ(itens.Sum("VALOR"), 12.5);
    cab.Next();
    EXPECT_EQ(itens.RecordCount(), 0);
    // Header B has no items, and without a current item there are no lots either.
    EXPECT_EQ(lotes.RecordCount(), 0);
    cab.First();
    itens.First();
    EXPECT_EQ(lotes.RecordCount(), 1);
    EXPECT_EQ(lotes.FieldByName("LOTE").AsString(), "L1");
    itens.Next();
    EXPECT_EQ(lotes.FieldByName("LOTE").AsString(), "L2");

    // Cancel drops an appended row; a predicate filter narrows the sum.
    itens.Append();
    itens.FieldByName("VALOR").AsFloat(99);
    itens.Cancel();
    EXPECT_EQ(itens.RecordCount(), 2);
    itens.SetFilter([](RowSet& r) { return r.FieldByName("VALOR").AsFloat() > 5; });
    itens.SetFiltered(true);
    EXPECT_DOUBLE_EQ(itens.Sum("VALOR"), 10);
    itens.SetFiltered(false);

    cab.SetMaster(nullptr, "", "");
    // Unlinked, so that Locate searches all the lots and not only those of the current item.
    lotes.SetMaster(nullptr, "", "");
    EXPECT_TRUE(lotes.Locate("ITEM;LOTE", {Variant(2), Variant("l2")}, plat::loCaseInsensitive));
    // Both values exist, but in different rows: L2 belongs to item 2. All the fields must match in
    // the same row.
    EXPECT_FALSE(lotes.Locate("ITEM;LOTE", {Variant(1), Variant("L2")}));
}

} // namespace
