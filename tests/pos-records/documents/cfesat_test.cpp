/*
 * Runs the CFe header and item data access against a test database with one seeded header. Headers
 * are found, changed and deleted by branch, serial number and internal coupon number; items are
 * listed by branch and coupon and come with their product records. Product reading depends on
 * shared singletons, so the fixture registers its connection in TConexao and logs the session in
 * to branch 001 before a test starts.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "pos-records/documents/cfesat.h"
#include "core/conexao.h"
#include "platform/db/db.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "records/produto.h"

namespace {

// The item list reads products through the counter search of the logged branch.
class CfesatTest : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::get().setConexao(conexao_.get());
        TSessao::ResetInstance();
        Executa("INSERT INTO FILIAIS (CODEMPRESA, ESTADO) VALUES ('001', 'PR')");
        TSessao::get().setFilialLogada("001");
        Executa("INSERT INTO CFESATC (CODEMPRESA, NUMEROSERIE, NUMCUPOMINTERNO, CANCELADO, TOTALCUPOM, SINCRONIZADO, "
                "DADOSADIC, IDCAIXA) VALUES ('001', '900001234  ', '55  ', 'N', 12.5, 'S', 'OBS', 4)");
    }
    void TearDown() override {
        // The singletons are reset before the connection is freed, because TConexao was given only
        // a raw pointer to it.
        TSessao::ResetInstance();
        TConexao::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Declared before the connection so that it is destroyed after it.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(CfesatTest, HeaderIsFoundWithItsKeysTrimmed) {
    TCfesatcDao dao(*conexao_);
    // The keys are passed with the trailing blanks they were stored with, while the record returns
    // them trimmed: '55  ' becomes '55'.
    auto c = dao.buscar("001", "900001234  ", "55  ");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Numeroserie, "900001234");
    EXPECT_EQ(c->Numcupominterno, "55");
    EXPECT_EQ(c->Dadosadic, "OBS");
    EXPECT_EQ(c->IDCAIXA, 4);
    EXPECT_DOUBLE_EQ(c->Totalcupom, 12.5);
}

TEST_F(CfesatTest, CancellingKeepsOnlyTheDatePart) {
    TCfesatcDao dao(*conexao_);
    auto c = dao.buscar("001", "900001234  ", "55  ");
    // The search trimmed both keys, so the stored padding is put back before the record is used to
    // address its row in the update.
    c->Numeroserie = "900001234  ";
    c->Numcupominterno = "55  ";
    c->Cancelado = "S";
    c->Sincronizado = "N";
    c->Dt_cancelamento = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0);
    c->Erro_sinc_java = std::string(5000, 'e');
    EXPECT_TRUE(dao.alterar(*c));
    auto lido = dao.buscar("001", "900001234  ", "55  ");
    EXPECT_EQ(lido->Cancelado, "S");
    // The time 14:03:07 is dropped on writing; only 2024-03-05 is left.
    EXPECT_EQ(lido->Dt_cancelamento, plat::EncodeDate(2024, 3, 5));
    EXPECT_EQ(lido->Erro_sinc_java.size(), 5000u);
    EXPECT_TRUE(dao.excluir("001", "900001234  ", "55  "));
    EXPECT_EQ(dao.buscar("001", "900001234  ", "55  "), nullptr);
    EXPECT_TRUE(dao.excluir("001", "X", "Y"));  // nothing matched: still true
}

TEST_F(CfesatTest, ItemsComeWithTheirProductsWhenCoded) {
    TCfesatiDao dao(*conexao_);
    // A coupon without items gives null and not an empty list, so callers must check before they
    // count.
    EXPECT_EQ(dao.listar("001", "55  "), nullptr);
    Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000777', 'CAFE')");
    Executa("INSERT INTO CFESATI (CODEMPRESA, NUMCUPOMINTERNO, CODPROD, CODGRADE, ITEM, QUANTIDADE, CSOSN, IDSEQKIT) "
            "VALUES ('001', '55', '000777', '0000', '001', 2, '102', 0)");
    // The blank product code on item 002 is the case without a product lookup; its Produto is
    // still not null.
    Executa("INSERT INTO CFESATI (CODEMPRESA, NUMCUPOMINTERNO, CODPROD, CODGRADE, ITEM, QUANTIDADE, CSOSN, IDSEQKIT) "
            "VALUES ('001', '55', ' ', '0000', '002', 1, '500', 3)");
    Executa("UPDATE CFESATI SET CFOP = '5102 ' WHERE ITEM = '002'");
    auto itens = dao.listar("001", "55");
    ASSERT_NE(itens, nullptr);
    ASSERT_EQ(itens->Count(), 2);
    ASSERT_NE(itens->GetItem(0)->Produto, nullptr);
    EXPECT_EQ(itens->GetItem(0)->Produto->Descricao, "CAFE");
    EXPECT_EQ(itens->GetItem(1)->Cfop, "5102 ");  // item texts as stored
    ASSERT_NE(itens->GetItem(1)->Produto, nullptr);
    EXPECT_EQ(itens->GetItem(1)->Produto->Codprod, "");  // the empty product it was made with

    auto* item = itens->GetItem(0);
    item->Quantidade = 3;
    item->IdSeqKit = 9;
    EXPECT_TRUE(dao.alterar(*item));
    // Listed again from the database, so the checks see stored values and not the object changed
    // in memory.
    auto relidos = dao.listar("001", "55");
    EXPECT_DOUBLE_EQ(relidos->GetItem(0)->Quantidade, 3);
    EXPECT_EQ(relidos->GetItem(0)->IdSeqKit, 9);
    // An item is addressed by branch, coupon, product, grade and item number. Removing 001 leaves
    // item 002, so the list is still not null.
    EXPECT_TRUE(dao.excluir("001", "55", "000777", "0000", "001"));
    EXPECT_EQ(dao.listar("001", "55")->Count(), 1);
}

} // namespace
