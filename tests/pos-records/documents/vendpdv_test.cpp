/*
 * Tests the two updates of a point of sale line, the full one and the apportionment one, and the
 * closing record TEncerra. Both updates work on the single row that the fixture inserts, but take
 * the product code from different fields of the line. They return false when no row matches and
 * throw when the database refuses the statement.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/documents/vendpdv.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"
#include "support/testdb.h"

namespace {

// Fills the shared key parts and leaves both product codes unset, because each update reads its
// own and the test must choose which one to fill.
std::unique_ptr<TVendpdv> Linha() {
    auto l = std::make_unique<TVendpdv>();
    l->Pdv = "0001";
    l->Cupom = "000123";
    l->Item = "001";
    l->Codgrade = "0000";
    l->Filial->Codempresa = "001";
    return l;
}

class VendpdvTest : public ::testing::Test {
protected:
    void SetUp() override {
        con_ = db_.Connect();
        // Inserted without ID_ITEM, as the point of sale does: the default 0 keys the updates.
        con_->ExecuteDirect("INSERT INTO VENDPDV (PDV, CUPOM, ITEM, CODPROD, CODGRADE, CODEMPRESA, CODCLIENTE, "
                            "TOTALRATEADO) VALUES ('0001', '000123', '001', '000777', '0000', '001', '000010', 0)");
    }
    // Reads the first row without a condition, which is enough because the table holds one row.
    // The argument may be an SQL expression as well as a column name.
    std::string Texto(const char* coluna) {
        plat::db::Query q(*con_);
        q.SetSQL(std::string("SELECT ") + coluna + " FROM VENDPDV");
        q.Open();
        return q.Fields(0).AsString();
    }
    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
};

TEST_F(VendpdvTest, FullUpdateWithoutCustomerWritesTheWalkInCode) {
    auto l = Linha();
    l->Produto->Codprod = "000777";
    // With no customer object the update still writes the column, replacing the seeded 000010 with
    // eight zeros.
    l->Cliente.reset();
    l->Quantidade = 2.5;
    l->Descricao = "CAFE";
    l->Casasdecimaisqtde = 3;
    TVendpdvDaoImpl dao(*con_);
    EXPECT_TRUE(dao.alterar(*l));
    EXPECT_EQ(Texto("CODCLIENTE"), "00000000");
    EXPECT_EQ(Texto("DESCRICAO"), "CAFE");
    EXPECT_EQ(Texto("CASASDECIMAISQTDE"), "3");
    l->Item = "002";
    EXPECT_FALSE(dao.Atualiza(*l));
}

TEST_F(VendpdvTest, ApportionmentIsKeyedByTheLinesOwnProductCode) {
    auto l = Linha();
    l->Produto->Codprod = "000777";  // the full update's key, not this one's
    l->TotalRateado = 9.5;
    l->Valoricms = 1.71;
    TVendpdvDaoImpl dao(*con_);
    // The line's own Codprod is still empty, so no row matches even though the product record has
    // the right code.
    EXPECT_FALSE(dao.alterarRateio(*l));
    l->Codprod = "000777";
    EXPECT_TRUE(dao.AtualizaRateio(*l));
    // Scaled by ten and cast to an integer, 9.5 reads as 95, so the check does not depend on how
    // decimals are written.
    EXPECT_EQ(Texto("CAST(TOTALRATEADO * 10 AS INTEGER)"), "95");
    // The apportionment leaves the customer alone, unlike the full update.
    EXPECT_EQ(Texto("CODCLIENTE"), "000010");
}

TEST_F(VendpdvTest, DatabaseErrorNamesTheClass) {
    // Removes a column that the apportionment writes, so its statement must fail.
    con_->ExecuteDirect("ALTER TABLE VENDPDV DROP VALORICMS");
    auto l = Linha();
    try {
        TVendpdvDaoImpl(*con_).alterarRateio(*l);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar atualizar os dados da TVendpdvDaoImpl.\r"
                                              "Motivo: ",
                                              0),
                  0u);
    }
}

TEST(TEncerra, SubtotalAndAdjustmentKind) {
    TEncerra e;
    // With neither discount nor surcharge the kind is one blank, not an empty text.
    EXPECT_EQ(e.Tipodescacresc(), " ");
    e.SetVlrdinheiro(100);
    e.SetVlrtroco(10);
    e.SetVlrdesconto(5);
    // Cash less change plus discount: 100 - 10 + 5 = 95. The surcharge of 2 set below is taken off
    // again, giving 93.
    EXPECT_DOUBLE_EQ(e.Subtotal(), 95);
    EXPECT_EQ(e.Tipodescacresc(), "D");
    e.SetVlracrescimo(2);
    // When both amounts are present the discount decides the kind; A appears only once the
    // discount is back to 0.
    EXPECT_EQ(e.Tipodescacresc(), "D");
    EXPECT_DOUBLE_EQ(e.Subtotal(), 93);
    e.SetVlrdesconto(0);
    EXPECT_EQ(e.Tipodescacresc(), "A");
    ASSERT_NE(e.GetFilial(), nullptr);
    e.GetItens()->Add(Linha());
    EXPECT_EQ(e.GetItens()->GetItem(0)->Item, "001");
}

TEST(TVendpdv, PublishedPropertiesAndEmptySubRecords) {
    TVendpdv l;
    ASSERT_NE(l.GetProduto(), nullptr);
    ASSERT_NE(l.GetCliente(), nullptr);
    ASSERT_NE(l.GetFilial(), nullptr);
    EXPECT_NE(l.ClassInfo()->FindProperty("Totalitemimpressora"), nullptr);
    EXPECT_NE(l.ClassInfo()->FindProperty("Produto"), nullptr);
}

} // namespace
