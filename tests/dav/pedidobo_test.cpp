/*
 * Checks the questions the order business object answers about order headers. It uses the shared
 * connection from TConexao, so the fixture must register one before any lookup; the first test
 * removes it to show that blank keys are answered without a query.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "dav/pedidobo.h"
#include "dav/pedidoc.h"
#include "platform/db/db.h"
#include "support/testdb.h"

namespace {

TEST(PedidoBO, ChaveEmBrancoNaoConsultaOBanco) {
    // No shared connection at all: a question that reached the database would fail.
    TConexao::ResetInstance();
    // Spaces alone count as blank, and one blank part of the key is enough to give no order.
    EXPECT_FALSE(TPedidoBO::get().buscarPedido("001", "55", "   ", "", 0));
    EXPECT_FALSE(TPedidoBO::get().buscarPedido(" ", "55", "00000001", "", 0));
    EXPECT_FALSE(TPedidoBO::get().buscarPedido("001", "", "00000001", "", 0));
}

class PedidoBOTest : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::get().setConexao(conexao_.get());
    }
    // Drops the shared pointer before the fixture destroys the connection behind it.
    void TearDown() override { TConexao::ResetInstance(); }
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(PedidoBOTest, PerguntasSobreOsCabecalhos) {
    // Order 56/00000002 records that it was imported from 55/00000001.
    conexao_->ExecuteDirect(
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, "
        "CODPEDIDOIMPORTADO) VALUES ('001', '56', '00000002', '001', '55', '00000001')");
    TPedidoBO& bo = TPedidoBO::getInstancia();
    // The key asked about is the source order's, which has no header row of its own here.
    EXPECT_TRUE(bo.existePedidoImportado("001", "55", "00000001", false));
    EXPECT_FALSE(bo.existePedidoImportado("001", "55", "00000009", false));
    EXPECT_FALSE(bo.possuiNFeVinculada("001", "56", "00000002"));
    auto pedido = bo.buscarPedido("001", "56", "00000002", "", 0);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->Codpedido, "00000002");
    EXPECT_FALSE(bo.buscarPedido("001", "56", "00000003", "", 0));
}

} // namespace
