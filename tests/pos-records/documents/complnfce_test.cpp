/*
 * Checks the NFCe complement data access on one seeded row: lookup by series, the writing of
 * moments and long text, and an update that matches nothing. Written columns are read back both
 * through buscar and as server text through Coluna, so a fault shared by the write and the read
 * would still show.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/documents/complnfce.h"
#include "support/testdb.h"

namespace {

class ComplnfceTest : public ::testing::Test {
protected:
    void SetUp() override {
        con_ = db_.Connect();
        con_->ExecuteDirect("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CONTACONSULTA) "
                            "VALUES ('001', '000000010', '01', 'T', 2)");
    }
    // The column's value as the server formats it; empty when null.
    std::string Coluna(const char* coluna) {
        plat::db::Query q(*con_);
        q.SetSQL(std::string("SELECT CAST(") + coluna + " AS VARCHAR(30)) AS V FROM COMPLNFCE");
        q.Open();
        // A null column gives the word null, which keeps it apart from an empty text.
        return q.FieldByName("V").IsNull() ? "null" : q.FieldByName("V").AsString();
    }
    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
};

TEST_F(ComplnfceTest, AnySeriesFormFindsTheStoredRow) {
    TComplnfceDao dao(*con_);
    // The forms 1, 001 and 01 must all reach the row stored as 01, and the record returns the
    // stored form, not the one asked for.
    for (const char* serie : {"1", "001", "01"}) {
        auto r = dao.buscar("001", "000000010", serie);
        ASSERT_NE(r, nullptr) << serie;
        EXPECT_EQ(r->Serie, "01");
        EXPECT_EQ(r->CONTACONSULTA, 2);
    }
    EXPECT_EQ(dao.buscar("001", "000000010", "2"), nullptr);
}

TEST_F(ComplnfceTest, DateTimesBoundByTheirRules) {
    TComplnfceDao dao(*con_);
    auto r = dao.buscar("001", "000000010", "1");
    r->Status = "A";
    r->Datahoraprotocolo = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);
    // Far longer than an ordinary text column, to show that the XML is stored and read back uncut.
    r->Protnfeassinadaxml = std::string(40000, 'p');
    r->VersaoLayout = "4.00";
    EXPECT_TRUE(dao.alterar(*r));
    // The server prints four decimals, so 250 milliseconds appear as .2500.
    EXPECT_EQ(Coluna("DATAHORAPROTOCOLO"), "05-MAR-2024 14:03:07.2500");
    EXPECT_EQ(Coluna("ULTIMATRANSMISSAO"), "null");
    EXPECT_EQ(Coluna("DATAHORACONSULTA"), "null");
    // An unset moment is null, never the zero date.
    EXPECT_EQ(Coluna("DATAHORAEMISSAO"), "null");
    auto lido = dao.buscar("001", "000000010", "01");
    EXPECT_EQ(lido->Status, "A");
    EXPECT_EQ(lido->Protnfeassinadaxml.size(), 40000u);
    EXPECT_EQ(lido->VersaoLayout, "4.00");
    EXPECT_EQ(plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", lido->Datahoraprotocolo), "2024-03-05 14:03:07.250");
}

TEST_F(ComplnfceTest, UpdateWithoutRowIsTrue) {
    TComplnfce r;
    r.Codempresa = "002";
    r.Serie = "1";
    // Branch 002 has no row. True here means that the statement ran, not that a row was changed.
    EXPECT_TRUE(TComplnfceDao(*con_).alterar(r));
}

} // namespace
