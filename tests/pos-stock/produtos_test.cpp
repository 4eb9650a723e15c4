/*
 * Checks the reading and writing of kits, the loading of a product with its stock, and the storing
 * of wholesale discount values. Rows are seeded with plain SQL and read back through the DAOs, or
 * written through the DAOs and counted with SQL. Many cases pin what a return value means when
 * there is nothing to find, write or delete, because callers cannot tell that from an error
 * otherwise.
 */
#include <gtest/gtest.h>

#include "core/globais.h"
#include "dav/valoresdescontoatacado.h"
#include "pos-records/stock/estoque.h"
#include "pos-stock/estoquefixture.h"
#include "stock-products/descontoatacado.h"
#include "stock-products/kit.h"

namespace {

class KitTest : public mvtest::EstoqueFixture {
protected:
    // The base SetUp goes first because it opens the connection and fills the session; the global
    // EmpresaAtual is then set to the same branch as the session.
    void SetUp() override {
        EstoqueFixture::SetUp();
        EmpresaAtual = "001";
    }
};

// A database without the kit table counts as having no kit: the search returns an empty pointer
// and does not throw.
TEST_F(KitTest, SemTabelaNaoHaKit) {
    Executa("DROP TABLE KITCAB");
    EXPECT_FALSE(TKitcabDao(*conexao_).buscar(1));
}

// The header loads although its product 000500 has no PRODUTO row, but the item for the missing
// 000998 is left out. The list therefore exists with zero entries, and GetItem returns null for an
// index outside it, negative ones included. The unset version reads as 0.
TEST_F(KitTest, ComponentesDeProdutosQueNaoExistemMaisDeixamOKitVazio) {
    Executa("INSERT INTO KITCAB (ID_KIT, CODPROD, TIPOPRECO, IDKITJAVA) VALUES (1, '000500', 1, 77)");
    Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE, MPDOBEM) VALUES (1, '000998', '0000', 2, 0)");
    std::unique_ptr<TKitcab> kit = TKitcabDao(*conexao_).buscar(1);
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->Codprod, "000500");
    EXPECT_EQ(kit->IdKitJava, 77);
    EXPECT_EQ(kit->Version.value, 0);
    ASSERT_TRUE(kit->Itens);
    EXPECT_EQ(kit->Itens->Count(), 0);
    EXPECT_EQ(kit->Itens->GetItem(0), nullptr);
    EXPECT_EQ(kit->Itens->GetItem(-1), nullptr);
}

// Three item rows go in and two come out, because 000503 has no PRODUTO row. The ORDER BY fixes
// the positions: index 0 is the row of kit 1 with MPDOBEM 1, index 1 the row of kit 2 with
// quantity 3.
TEST_F(KitTest, CatalogoPreCarregadoCompartilhaOProdutoDeMesmoCodigo) {
    Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO) VALUES ('000501', 'PARAFUSO', 'S')");
    Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO) VALUES ('000502', 'PORCA', 'S')");
    Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE, MPDOBEM) VALUES (1, '000501', '0000', 2, 1)");
    Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE, MPDOBEM) VALUES (2, '000501', '0000', 3, 0)");
    Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE, MPDOBEM) VALUES (2, '000503', '0000', 1, 0)");
    std::unique_ptr<TColKititem> itens = TKititemDao(*conexao_).buscarLista(" Where Id_Kit > 0 Order By Id_Kit ", false, true);
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 2);
    EXPECT_EQ(itens->GetItem(0)->Produto->Descricao, "PARAFUSO");
    // Compares the pointers, not the contents: both items must refer to one product object, so a
    // change made through one item shows in the other.
    EXPECT_EQ(itens->GetItem(0)->Produto, itens->GetItem(1)->Produto);
    EXPECT_EQ(itens->GetItem(0)->MPdoBem, 1);
    EXPECT_DOUBLE_EQ(itens->GetItem(1)->Quantidade, 3);
}

// One kit on the order that holds the product with MPDOBEM 1 gives true. Grade 0001 matches no
// item and gives false. Once a second kit of the same order holds the product too, the answer
// turns false, even though both rows have the flag set.
TEST_F(KitTest, MPdoBemSoComExatamenteUmKit) {
    Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE) "
            "VALUES ('001', '55', '000777', '000501', '0000')");
    Executa("INSERT INTO DOCUMENTOKIT (CODEMPRESA, TIPODOCTO, CODDOCTO, ID_KIT) VALUES ('001', '55', '000777', 1)");
    Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE, MPDOBEM) VALUES (1, '000501', '0000', 2, 1)");
    TKititemDao dao(*conexao_);
    EXPECT_TRUE(dao.usaMPdoBem("000777", "001", "000501", "0000"));
    EXPECT_FALSE(dao.usaMPdoBem("000777", "001", "000501", "0001"));
    // A quote inside the order code must give a plain false and not an SQL error.
    EXPECT_FALSE(dao.usaMPdoBem("0'1", "001", "000501", "0000"));
    Executa("INSERT INTO DOCUMENTOKIT (CODEMPRESA, TIPODOCTO, CODDOCTO, ID_KIT) VALUES ('001', '55', '000777', 2)");
    Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE, MPDOBEM) VALUES (2, '000501', '0000', 1, 1)");
    EXPECT_FALSE(dao.usaMPdoBem("000777", "001", "000501", "0000"));
}

// Follows one kit through insert, update, search and delete. The update finds the row by Id_kit 5,
// which stays the same while the product changes, and the search uses the other key, IdKitJava 9.
TEST_F(KitTest, GravaCabecalhoEItens) {
    TKitcab kit;
    kit.Id_kit = 5;
    kit.Codprod = "000500";
    kit.Tipopreco = 1;
    kit.IdKitJava = 9;
    kit.Version = plat::EncodeDate(2026, 5, 4);
    TKitcabDao dao(*conexao_);
    EXPECT_TRUE(dao.inserir(kit));
    kit.Codprod = "000600";
    EXPECT_TRUE(dao.alterar(kit));
    std::unique_ptr<TKitcab> lido = dao.buscarPorIdKitJava(9);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Codprod, "000600");
    // The kit has no item rows, and this search leaves the list pointer null, so callers must test
    // it before use.
    EXPECT_FALSE(lido->Itens);
    EXPECT_TRUE(dao.excluir(5));
    // The result tells whether a row was deleted, so a second delete of the same id gives false.
    EXPECT_FALSE(dao.excluir(5));
}

// The available quantity is the stock less the blocked part: 8 - 3 = 5. Grade 0000 is described as
// the standard grade, and a product code that is not registered gives an empty pointer.
TEST_F(KitTest, ProdutoDoItemVemComSeuEstoque) {
    Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, GRADE, CONTROLELOTE, CONTROLESERIE) "
            "VALUES ('000501', 'PARAFUSO', 'S', 0, 'N', 'N')");
    Estoque("000501", "0000", 8, 3);
    std::unique_ptr<TProduto> produto =
        TItemBO::getInstancia(*conexao_, "001").buscarProduto("000501", "001", true, true, false, false, false);
    ASSERT_TRUE(produto);
    ASSERT_TRUE(produto->GetEstoque());
    ASSERT_EQ(produto->GetEstoque()->getQuantidadeRegistros(), 1);
    EXPECT_EQ(produto->GetEstoque()->getDescricao(0), "GRADE PADRÃO");
    EXPECT_DOUBLE_EQ(produto->GetEstoque()->getQuantidadeDisponivel(0), 5);
    EXPECT_FALSE(TItemBO::getInstancia(*conexao_, "001").buscarProduto("000999", "001", true, true, false, false, false));
}

class DescontoAtacadoTest : public mvtest::EstoqueFixture {
protected:
    // Builds the values without an order code, since gravar receives it as an argument. Id_item
    // runs from 1 to the count, so the lines of an order differ; a count of 0 gives an empty list.
    // The list owns the entries that AddNew returns.
    static std::unique_ptr<TColValoresdescontoatacado> Valores(int quantos) {
        auto lista = std::make_unique<TColValoresdescontoatacado>();
        for (int i = 1; i <= quantos; ++i) {
            TValoresdescontoatacado* v = lista->AddNew();
            v->Codempresa = "01";
            v->Tipopedido = "55";
            v->Codprod = "000123";
            v->Codgrade = "0000";
            v->Id_item = i;
            v->Quantidade = 12;
            v->ValorInformado = 1.5;
            v->Datapedido = plat::EncodeDate(2026, 5, 4);
        }
        return lista;
    }
};

TEST_F(DescontoAtacadoTest, GravarSubstituiOsValoresDoPedido) {
    TValoresdescontoatacadoDao dao;  // the shared connection
    auto valores = Valores(2);
    EXPECT_TRUE(dao.gravar(valores.get(), "123", "01"));
    EXPECT_EQ(Conta("VALORESDESCONTOATACADO", "CODPEDIDO = '123' AND TIPOPEDIDO = '55'"), 2);

    // An empty list still removes the two stored rows, yet the result is false. A false from
    // gravar therefore does not mean the table was left as it was.
    auto vazia = Valores(0);
    EXPECT_FALSE(dao.gravar(vazia.get(), "123", "01"));
    EXPECT_EQ(Conta("VALORESDESCONTOATACADO"), 0);

    dao.gravar(valores.get(), "123", "01");
    // A null list, unlike an empty one, touches nothing: the two rows written just before are
    // still there.
    EXPECT_FALSE(dao.gravar(nullptr, "123", "01"));
    EXPECT_EQ(Conta("VALORESDESCONTOATACADO"), 2);
    EXPECT_FALSE(dao.inserirLista(vazia.get()));
    // Order 999 has no rows, so there is nothing to delete and the result is false.
    EXPECT_FALSE(dao.excluirPedido("01", "999", "55"));
}

} // namespace
