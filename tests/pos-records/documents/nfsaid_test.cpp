/*
 * Tests reading invoice items with their branch, product and product detail, the discount total of
 * an item, and the initial state of an invoice header. The fixture seeds one invoice header and
 * its product; Item and Atacado add lines and wholesale discounts, and Nota builds the header used
 * as a search key. Discount totals join the item rows, the wholesale rows and the cancelled mark
 * of the header, so the tests vary one of these at a time.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/documents/nfsaid.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"
#include "support/testdb.h"

namespace {

class NfsaidiTest : public ::testing::Test {
protected:
    void SetUp() override { Abre(mvtest::TestDatabase()); }
    // Takes the database as an argument so that a test can replace the standard one with the older
    // layout and get the same seed rows.
    void Abre(mvtest::TestDatabase db) {
        // The old connection must close before the database it belongs to is replaced.
        con_.reset();
        db_ = std::move(db);
        con_ = db_.Connect();
        Executa("INSERT INTO FILIAIS (CODEMPRESA, ESTADO) VALUES ('001', 'PR')");
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000123', 'CAFE')");
        Executa("INSERT INTO PRODUTODETALHE (CODPROD, CODCSOSN) VALUES ('000123', '102')");
        Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CANCELADO) "
                "VALUES ('001', '000000050', '01', 'NF', 'N')");
    }
    void Executa(const std::string& sql) { con_->ExecuteDirect(sql); }
    // Invoice number, product and grade are fixed, so rows differ only by series, document code,
    // item id, discount and type. std::to_string writes 2 as 2.000000, which SQL still reads as a
    // number.
    void Item(const char* serie, const char* codpedido, int idItem, double desconto, const char* tipo = "NF") {
        Executa(std::string("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, TIPOPEDIDO, CODPEDIDO, "
                            "ID_ITEM, DESCONTOVLR, TOTALRATEADO, ABATEUICMSDESONERADO, PAGINA) VALUES ('001', "
                            "'000000050', '") +
                serie + "', '000123', '0000', '" + tipo + "', '" + codpedido + "', " + std::to_string(idItem) + ", " +
                std::to_string(desconto) + ", 1.25, 1, 2)");
    }
    void Atacado(const char* codpedido, int idItem, double valor) {
        Executa(std::string("INSERT INTO VALORESDESCONTOATACADO (CODEMPRESA, CODPEDIDO, TIPOPEDIDO, CODPROD, "
                            "CODGRADE, ID_ITEM, VLRDESCONTO) VALUES ('001', '") +
                codpedido + "', 'NF', '000123', '0000', " + std::to_string(idItem) + ", " + std::to_string(valor) + ")");
    }
    static std::unique_ptr<TNfsaidc> Nota(const char* serie) {
        auto nota = std::make_unique<TNfsaidc>();
        // Written without a null check, because the header's constructor already makes its branch
        // record.
        nota->Filiais->Codempresa = "001";
        nota->Tipopedido = "NF";
        nota->Numnf = "000000050";
        nota->Serie = serie;
        return nota;
    }
    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
};

TEST_F(NfsaidiTest, ItemsOfTheInvoiceWithBranchProductAndDetail) {
    Item("01", "55000123", 1, 2);
    Item("02", "55000123", 1, 2);
    TNfsaidiDao dao(*con_);
    // Series 1 must match the stored 01 but not 02, which leaves one of the two lines.
    auto itens = dao.listarDaNota(*Nota("1"));
    ASSERT_NE(itens, nullptr);
    ASSERT_EQ(itens->Count(), 1);
    auto* i = itens->GetItem(0);
    EXPECT_EQ(i->Serie, "01");
    EXPECT_DOUBLE_EQ(i->getTotalrateado(), 1.25);
    EXPECT_TRUE(i->ABATEUICMSDESONERADO);
    EXPECT_EQ(i->Pagina, 2);
    ASSERT_NE(i->Filial, nullptr);
    EXPECT_EQ(i->Filial->Estado, "PR");
    ASSERT_NE(i->Produto, nullptr);
    EXPECT_EQ(i->Produto->Descricao, "CAFE");
    ASSERT_NE(i->Produto->getProdutodetalhe(), nullptr);
    EXPECT_EQ(i->Produto->getProdutodetalhe()->Codcsosn, "102");

    // A blank series lists by branch, type and number only.
    EXPECT_EQ(dao.listarDaNota(*Nota(" "))->Count(), 2);
    auto outra = Nota("1");
    // A lone quote as the type must simply match nothing; pasted raw into the SQL it would break
    // the statement.
    outra->Tipopedido = "'";
    EXPECT_EQ(dao.listarDaNota(*outra), nullptr);
    EXPECT_EQ(dao.listar("Where NUMNF = '999'"), nullptr);
    // An empty condition lists the whole table, here the lines of both series.
    EXPECT_EQ(dao.listar("", true)->Count(), 2);
}

TEST_F(NfsaidiTest, ErrorsOfTheInvoiceListStartWithCR) {
    Executa("DROP TABLE NFSAIDI");
    try {
        TNfsaidiDao(*con_).listarDaNota(*Nota("1"));
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // The message is built with a carriage return in front, so only its first character is
        // checked.
        EXPECT_EQ(e.what()[0], '\r');
    }
}

TEST_F(NfsaidiTest, OlderDatabaseWithoutThePautaColumn) {
    // Replaces the database that SetUp opened.
    Abre(mvtest::TestDatabase::Legacy());
    // Without a product code: the product reader needs the product columns of newer databases.
    Executa("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, TIPOPEDIDO) VALUES ('001', '000000050', '01', "
            "'', 'NF')");
    auto itens = TNfsaidiDao(*con_).listarDaNota(*Nota("01"));
    ASSERT_NE(itens, nullptr);
    // The missing column reads as 0 instead of making the whole list fail.
    EXPECT_DOUBLE_EQ(itens->GetItem(0)->VLRPAUTAFISCAL, 0);
}

TEST_F(NfsaidiTest, ItemDiscountWithWholesaleDiscounts) {
    Item("01", "55000123", 1, 2);
    Item("01", "55000123", 2, 3);
    Atacado("000123", 1, 10);  // the six characters from position 3 of the item's document code
    Atacado("55000123", 2, 20);
    TNfsaidiDao dao(*con_);
    EXPECT_DOUBLE_EQ(dao.totalDescontoItem("001", "000000050", "01", "000123", "1"), 12);
    EXPECT_DOUBLE_EQ(dao.totalDescontoItem("001", "000000050", "01", "000123", "2"), 23);
    // Without an item id every line counts each wholesale discount of the product.
    EXPECT_DOUBLE_EQ(dao.totalDescontoItem("001", "000000050", "01", "000123", ""), 2 + 30 + 3 + 30);
    // Unlike the item list, this search does not bring the series to its stored form, so 1 does
    // not find 01.
    EXPECT_DOUBLE_EQ(dao.totalDescontoItem("001", "000000050", "1", "000123", "1"), 0);  // series as given
    // Only the header changes here; the item rows remain, yet a cancelled invoice contributes no
    // discount.
    Executa("UPDATE NFSAIDC SET CANCELADO = 'S'");
    EXPECT_DOUBLE_EQ(dao.totalDescontoItem("001", "000000050", "01", "000123", "1"), 0);
}

TEST_F(NfsaidiTest, ItemDiscountErrorExplains) {
    Executa("DROP TABLE VALORESDESCONTOATACADO");
    try {
        // The empty item id takes the path that counts each wholesale discount of the product.
        TNfsaidiDao(*con_).totalDescontoItem("001", "000000050", "01", "000123", "");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Houve um problema ao consultar o total de desconto por item nessa NF.\r",
                                              0),
                  0u);
    }
}

TEST(TNfsaidc, StartsWithItsSubRecordsAndMarks) {
    TNfsaidc nota;
    EXPECT_NE(nota.GetFiliais(), nullptr);
    EXPECT_NE(nota.GetCliente(), nullptr);
    EXPECT_NE(nota.GetVendedor(), nullptr);
    // Asserted, since the next line reads through the pointer.
    ASSERT_NE(nota.GetItens(), nullptr);
    EXPECT_EQ(nota.GetItens()->Count(), 0);
    EXPECT_EQ(nota.GetResultadoRecalculo(), "N");
    EXPECT_EQ(nota.GetEMITIDACONTINGTEF(), "N");
    EXPECT_EQ(nota.GetTipoSaldoCredor(), -1);
    EXPECT_EQ(nota.GetTotalnf(), 0);
}

} // namespace
