/*
 * Checks the stock reservation DAOs, the customer lookup with its complement, and the ownership of
 * items inside a sale. The database tests start from a fresh connection per test and write
 * reservations through the DAO, then search them with different keys to show which parts of a key
 * must match. The last test needs no database: it follows an item into a sale and then copies it.
 */
#include <gtest/gtest.h>

#include "dav/clientedao.h"
#include "dav/reservas.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"
#include "support/testdb.h"

namespace {

class ReservasTest : public ::testing::Test {
protected:
    void SetUp() override { conexao_ = banco_.Connect(); }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // The database is declared before the connection, so the connection is destroyed first.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(ReservasTest, CabecalhoPorPedidoETipo) {
    TReservascDaoImpl dao(*conexao_);
    // Only the step between two calls is checked, because the first number depends on the
    // generator's current value.
    const int primeiro = dao.proximoCodigo();
    EXPECT_EQ(dao.proximoCodigo(), primeiro + 1);
    struct Linha {
        int codigo;
        const char* pedido;
        const char* tipo;
    };
    // The three reservations differ in order type, "56", none and "55", which is what the searches
    // below tell apart.
    for (const Linha& l : {Linha{1, "000777", "56"}, Linha{2, "000778", ""}, Linha{3, "000779", "55"}}) {
        TReservasc r;
        r.Codreserva = l.codigo;
        r.Filiais().Codempresa = "001";
        r.Cliente().Codcliente = "000010";
        r.Codpedido = l.pedido;
        r.TipoPedido = l.tipo;
        EXPECT_TRUE(dao.gravar(r));
    }
    EXPECT_FALSE(dao.buscarPorPedido("001", "000777", "55", false));
    // A blank type means no filter by type, so the "56" reservation is found where "55" missed it.
    EXPECT_TRUE(dao.buscarPorPedido("001", "000777", " ", false));
    // Asked for type "55", this search also accepts a reservation stored without a type.
    auto semTipo = dao.buscar("001", "000778", true, "55");
    ASSERT_TRUE(semTipo);
    EXPECT_EQ(semTipo->Codreserva, 2);
    EXPECT_EQ(semTipo->Cliente().Codcliente, "000010");
    EXPECT_TRUE(dao.buscar("001", "000779", true, "55"));
    // The quote must be taken as part of the value: the search finds no row instead of failing on
    // a broken statement.
    EXPECT_FALSE(dao.buscar("001", "0'77", true, "55"));
    EXPECT_TRUE(dao.existe(3, "001", "55"));
    EXPECT_FALSE(dao.existe(1, "001", "55"));
    EXPECT_TRUE(dao.excluir(3));
    // A second delete matches no row and returns false.
    EXPECT_FALSE(dao.excluir(3));
}

TEST_F(ReservasTest, ItensComESemSequencia) {
    TReservasiDaoImpl dao(*conexao_);
    TReservasi i;
    i.Codreserva = 1;
    i.GetProduto()->Codprod = "000123";
    i.Codgrade = "0001";
    i.Sequencia = 1;
    i.Quantidade = 2;
    // The flag says whether the sequence is ignored when looking for a row to update; false makes
    // it part of the match.
    EXPECT_TRUE(dao.gravar(i, false));
    // Matching without the sequence moves the row to the new sequence.
    i.Sequencia = 7;
    i.Quantidade = 5;
    EXPECT_TRUE(dao.gravar(i, true));
    EXPECT_FALSE(dao.existe(1, "000123", 1, "0001"));
    // With the sequence, another sequence is another row.
    i.Sequencia = 8;
    EXPECT_TRUE(dao.gravar(i, false));
    EXPECT_TRUE(dao.existe(1, "000123", 8, "0001"));
    auto porSequencia = dao.buscarPorSequencia(1, "000123", 7);
    ASSERT_TRUE(porSequencia);
    EXPECT_DOUBLE_EQ(porSequencia->Quantidade, 5);
    // Sequence 7 exists with grade 0001 only, so another grade must not find it.
    EXPECT_FALSE(dao.buscar(1, "000123", "0002", 7));
    EXPECT_TRUE(dao.excluir(*porSequencia));
    EXPECT_FALSE(dao.existeReservaGrade(1, "000123", "0001", 7));
}

TEST_F(ReservasTest, ClienteComComplemento) {
    Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, ESTADO) VALUES ('000010', 'MARIA', 'SP')");
    Executa("INSERT INTO COMPCLIE (CODCLIENTE, NUMERONFE) VALUES ('000010', '12')");
    TClienteDao dao(*conexao_);
    auto cliente = dao.buscar("000010");
    ASSERT_TRUE(cliente);
    EXPECT_EQ(cliente->Nome, "MARIA");
    ASSERT_TRUE(cliente->Compclie);
    EXPECT_EQ(cliente->Compclie->Numeronfe, "12");
    EXPECT_FALSE(dao.buscar("0'10"));
}

// The sale takes over the item and sets its link back to the sale; the returned pointer is valid
// only while the sale keeps the item. A copy gets its own product, so changing one does not touch
// the other, and has no sale, since it is not in any sale's list.
TEST(Venda, ItemPertenceAVendaEACopiaNaoLevaAVenda) {
    TVenda venda;
    auto item = std::make_unique<TItem>();
    item->Quantidade = 2;
    item->SetProduto(std::make_unique<TProduto>());
    item->GetProduto()->Codprod = "000123";
    TItem* p = venda.adicionarItem(std::move(item));
    EXPECT_EQ(p->GetVenda(), &venda);
    EXPECT_EQ(venda.vItens->GetItem(0), p);
    auto copia = plat::CopyObjectAs(*p);
    EXPECT_EQ(copia->GetVenda(), nullptr);
    EXPECT_DOUBLE_EQ(copia->Quantidade, 2);
    ASSERT_TRUE(copia->GetProduto());
    EXPECT_NE(copia->GetProduto(), p->GetProduto());
    EXPECT_EQ(copia->GetProduto()->Codprod, "000123");
    EXPECT_EQ(venda.vGravaFatura, toNenhum);
}

} // namespace
