/*
 * Checks the static helpers that work out single pieces of an NF-e: the lot text of an item,
 * decimal and GTIN formatting, the share of an amount that falls to an item, and the cancellation
 * XML. The lot and sharing tests insert rows through a fixture's connection and then call the
 * helper on that same connection, comparing its result with a literal. The formatting tests need
 * no database, and the cancellation test compares the bytes of a temporary file. Expected texts
 * are exact, so a change in spacing, separators or line ends makes them fail.
 */
#include "nfe/engine/gerarxmlnfe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "support/testdb.h"

namespace {

using G = TClassGerarXmlNfe;

class LotesTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();

    void SetUp() override {
        cn->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, TIPOPROD) VALUES ('P1', 'P')");
    }
    // Registers a lot of product 'P1'. A null date is stored as SQL NULL through Clear, which lets
    // a test tell a missing date from a given one.
    void Lote(const char* codLote, const char* fab, const char* val) {
        plat::db::Query q(*cn);
        q.SetSQL("INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, DT_FABRICACAO, "
                 "DT_VALIDADE) VALUES ('001', '01', '000001', 'NF1', 'P1', :L, :F, :V)");
        q.ParamByName("L").AsString(codLote);
        if (fab) q.ParamByName("F").AsString(fab); else q.ParamByName("F").Clear();
        if (val) q.ParamByName("V").AsString(val); else q.ParamByName("V").Clear();
        q.ExecSQL();
    }
    // A movement of the item (order 'PED1', item 7) in the table given.
    void Movimento(const char* tabela, const char* tipoMov, const char* codLote, double qtd, const char* fab,
                   const char* val) {
        plat::db::Query q(*cn);
        // A table name cannot be a bound parameter, so it is joined into the text; the values are
        // still bound.
        q.SetSQL(std::string("INSERT INTO ") + tabela +
                 " (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE, DT_FABRICACAO, "
                 "DT_VALIDADE) VALUES ('001', :T, 'PED1', 'P1', :L, 7, :Q, :F, :V)");
        q.ParamByName("T").AsString(tipoMov);
        q.ParamByName("L").AsString(codLote);
        q.ParamByName("Q").AsFloat(qtd);
        if (fab) q.ParamByName("F").AsString(fab); else q.ParamByName("F").Clear();
        if (val) q.ParamByName("V").AsString(val); else q.ParamByName("V").Clear();
        q.ExecSQL();
    }
    // Asks for the lots of order 'PED1', item 7, the keys that Movimento writes. With pdv true the
    // rows come from MVLOTES, otherwise from LOTEMOVBAIXA.
    std::string Texto(bool pdv = false, const char* tipo = "51") {
        plat::db::Query q(*cn);
        return G::RetornaTextoLotes(q, "001", "PED1", tipo, "P1", 7, pdv);
    }
};

TEST_F(LotesTest, EveryLotFoundIsListedWithSeparatorsBetween) {
    // The movements below carry no dates, so the ones printed are those registered here.
    for (const char* l : {"A", "B", "C"}) Lote(l, "01/01/2025", "01/01/2026");
    Movimento("LOTEMOVBAIXA", "51", "A", 1, nullptr, nullptr);
    Movimento("LOTEMOVBAIXA", "51", "B", 2.5, nullptr, nullptr);
    Movimento("LOTEMOVBAIXA", "51", "C", 3, nullptr, nullptr);
    EXPECT_EQ(Texto(),
              "Lote: A Qtd: 1.00 Fab: 01/01/2025 Val: 01/01/2026; "
              "Lote: B Qtd: 2.50 Fab: 01/01/2025 Val: 01/01/2026; "
              "Lote: C Qtd: 3.00 Fab: 01/01/2025 Val: 01/01/2026");
}

TEST_F(LotesTest, LotMissingFromTheRegisterAddsNoEntryButTheSeparatorStays) {
    Lote("A", "01/01/2025", "01/01/2026");
    Movimento("LOTEMOVBAIXA", "51", "A", 1, nullptr, nullptr);
    Movimento("LOTEMOVBAIXA", "51", "B", 1, nullptr, nullptr);
    // The separator follows the movements, not the lots found: B has a movement but no register
    // entry, so the text ends in "; " after A.
    EXPECT_EQ(Texto(), "Lote: A Qtd: 1.00 Fab: 01/01/2025 Val: 01/01/2026; ");
}

TEST_F(LotesTest, DatesComeFromOnePlace) {
    Lote("A", "01/01/2025", "01/01/2026");
    Lote("B", "02/02/2025", nullptr);
    Movimento("LOTEMOVBAIXA", "51", "A", 1, "05/05/2024", "05/05/2027");  // both: the movement's
    Movimento("LOTEMOVBAIXA", "51", "B", 1, "05/05/2024", nullptr);       // one missing: the lot's
    // The two dates are taken as a pair. B's movement has only a manufacture date, so even that
    // one is dropped for the lot's 02/02/2025, and the expiry stays blank because the lot has
    // none.
    EXPECT_EQ(Texto(), "Lote: A Qtd: 1.00 Fab: 05/05/2024 Val: 05/05/2027; Lote: B Qtd: 1.00 Fab: 02/02/2025 Val: ");
}

TEST_F(LotesTest, PointOfSaleMovementsAreAlwaysOfType06) {
    Lote("A", "01/01/2025", "01/01/2026");
    Movimento("MVLOTES", "06", "A", 1, nullptr, nullptr);
    Movimento("MVLOTES", "51", "A", 9, nullptr, nullptr);  // never read
    // Type "51" is passed, yet the row of type '06' is read: the quantity is 1.00, not the 9 of
    // the '51' row.
    EXPECT_EQ(Texto(true, "51"), "Lote: A Qtd: 1.00 Fab: 01/01/2025 Val: 01/01/2026");

    // Any other order type: nothing, and the caller's query is left as it was.
    plat::db::Query q(*cn);
    // RDB$DATABASE is Firebird's one-row system table, handy for a query that is open before the
    // call. If the helper touched the query before checking the type, its text or active state
    // would differ afterwards.
    q.SetSQL("SELECT 1 FROM RDB$DATABASE");
    q.Open();
    EXPECT_EQ(G::RetornaTextoLotes(q, "001", "PED1", "06", "P1", 7, true), "");
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.SQL(), "SELECT 1 FROM RDB$DATABASE");
    EXPECT_EQ(Texto(false, "06"), "");  // order write-offs of another type: none
}

TEST_F(LotesTest, CallersTransactionSeesItsOwnRows) {
    cn->StartTransaction(1);
    Lote("A", "01/01/2025", "01/01/2026");
    Movimento("LOTEMOVBAIXA", "51", "A", 1, nullptr, nullptr);
    // The rows are not committed yet; they are visible because the query runs on the connection
    // that inserted them.
    EXPECT_EQ(Texto(), "Lote: A Qtd: 1.00 Fab: 01/01/2025 Val: 01/01/2026");
    cn->Rollback(1);
}

TEST(FormataDecimal, FullStopWhateverTheSettings) {
    EXPECT_EQ(G::FormataDecimal(2, 2.5), "2.50");
    // Rounded to four places, not cut off, and without a thousands separator.
    EXPECT_EQ(G::FormataDecimal(4, 1234.56789), "1234.5679");
    EXPECT_EQ(G::FormataDecimal(0, 3.2), "3");
}

TEST(RetornaGTIN, DigitsOfAGtinLengthOnly) {
    // segundo chooses which of the two codes is examined, and the other is ignored: an empty c1
    // gives "" even when c2 is valid. The accepted lengths shown are 8, 12, 13 and 14 digits.
    struct Caso { bool segundo; const char* c1; const char* c2; const char* esperado; };
    const Caso casos[] = {
        {false, "7891234567895", "", "7891234567895"},
        {false, "12345678", "", "12345678"},
        {false, "123456789012", "", "123456789012"},
        {false, "12345678901234", "", "12345678901234"},
        {false, "789123456789A", "", ""},
        {false, "12345", "", ""},
        {false, "", "7891234567895", ""},
        {false, "1234567890", "", ""},
        {true, "7891234567895", "123", ""},
        {true, "abc", "12345678", "12345678"},
    };
    for (const Caso& c : casos) EXPECT_EQ(G::RetornaGTIN(c.segundo, c.c1, c.c2), c.esperado) << c.c1 << "/" << c.c2;
}

class RateioTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();

    void Item(const char* prod, const char* tipo, double total, double aliq) {
        plat::db::Query q(*cn);
        q.SetSQL("INSERT INTO PRODUTO (CODPROD, TIPOPROD) VALUES (:P, :T)");
        q.ParamByName("P").AsString(prod);
        q.ParamByName("T").AsString(tipo);
        q.ExecSQL();
        // The same query object is reused, so its parameters must be bound again after the new
        // text is set.
        q.SetSQL("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, TOTALRATEADO, ALIQICM) "
                 "VALUES ('001', '123', '1', :P, '0', :V, :A)");
        q.ParamByName("P").AsString(prod);
        q.ParamByName("V").AsFloat(total);
        q.ParamByName("A").AsFloat(aliq);
        q.ExecSQL();
    }
    // Returns the part of 50.0 that falls to the product on invoice 123; comIcms limits the split
    // to items with an ICMS rate.
    double Parte(const char* prod, bool comIcms = false) {
        return G::RetornaValorRateado(*cn, "001", "123", "1", prod, "0", 50.0, comIcms);
    }
};

TEST_F(RateioTest, ShareOfTheItemsNotServices) {
    Item("A", "P", 30, 18);
    Item("B", "P", 70, 0);
    Item("S", "S", 1000, 18);
    // The sum is 30 + 70 = 100, so A gets 50 * 30 / 100 = 15. Had the service's 1000 been counted,
    // the share would be far smaller. The service itself and the unknown product X get 0.
    EXPECT_DOUBLE_EQ(Parte("A"), 15.0);
    EXPECT_DOUBLE_EQ(Parte("B"), 35.0);
    EXPECT_DOUBLE_EQ(Parte("S"), 0.0);
    EXPECT_DOUBLE_EQ(Parte("X"), 0.0);
    // Only items with ICMS: A carries all of it, B none.
    EXPECT_DOUBLE_EQ(Parte("A", true), 50.0);
    EXPECT_DOUBLE_EQ(Parte("B", true), 0.0);
}

TEST_F(RateioTest, ZeroSumGivesNothing) {
    Item("A", "P", 0, 18);
    Item("B", "P", 0, 18);
    // The item total is the divisor here, so a zero sum has to give 0 instead of a division result
    // that is not a number.
    EXPECT_DOUBLE_EQ(Parte("A"), 0.0);
}

TEST(MontaCancNFe, OneEscapedUtf8LineReplacingTheFile) {
    const std::string arquivo = plat::UniqueTempFile("canc");
    G::MontaCancNFe("2.00", arquivo, "3515", "2", "135000", "Preço & <prazo> ");
    // The expected text is converted from CP1252 to UTF-8 because the reason has an accented
    // letter. Its & and < > appear escaped, and its trailing space is kept.
    EXPECT_EQ(plat::ReadFileBytes(arquivo),
              plat::Cp1252ToUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cancNFe "
                                 "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCanc Id=\"ID3515\">"
                                 "<tpAmb>2</tpAmb><xServ>CANCELAR</xServ><chNFe>3515</chNFe><nProt>135000</nProt>"
                                 "<xJust>Preço &amp; &lt;prazo&gt; </xJust></infCanc></cancNFe>\r\n"));
    // This document is shorter than the first, so any bytes left over from it, or an append, would
    // show in the comparison.
    G::MontaCancNFe("2.00", arquivo, "9", "1", "1", "x");
    EXPECT_EQ(plat::ReadFileBytes(arquivo),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cancNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"2.00\"><infCanc Id=\"ID9\"><tpAmb>1</tpAmb><xServ>CANCELAR</xServ><chNFe>9</chNFe>"
              "<nProt>1</nProt><xJust>x</xJust></infCanc></cancNFe>\r\n");
    plat::DeleteFile(arquivo);
    EXPECT_THROW(G::MontaCancNFe("2.00", "/nonexistent-folder/c.xml", "1", "1", "1", "x"), plat::Exception);
}

} // namespace
