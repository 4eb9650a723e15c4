/*
 * Checks the order line record, its list and the DAO that stores, renumbers, filters and lists
 * lines. Most tests build lines of one order through a helper, insert them and compare the
 * sequences that come back, which shows both the selection and the order of the result. The
 * listing calls take a header, a flag, an ordering clause and a return mode, and each test varies
 * one or two of these. A last fixture reads rows written by hand under another database setup.
 */
#include <gtest/gtest.h>

#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/pedidoidao.h"
#include "davfixture.h"
#include "platform/base/exception.h"
#include "records/produto.h"
#include "records/vendas.h"

namespace {

using mvtest::DavFixture;

// An index outside the list gives null instead of an exception, both at 0 on an empty list and
// beyond it, so callers can probe without checking the count.
TEST(Pedidoi, LinhaNovaEListaVazia) {
    TPedidoi l;
    EXPECT_EQ(l.Cancelado, "N");
    EXPECT_EQ(l.Codgrade, "");
    EXPECT_NE(l.GetProduto(), nullptr);
    EXPECT_NE(l.ProdutoAgrupado, nullptr);
    EXPECT_NE(l.EmpresaPedidoAnterior, nullptr);
    TColPedidoi vazia;
    EXPECT_EQ(vazia.Items(0), nullptr);
    EXPECT_EQ(vazia.Items(3), nullptr);
}

// A line may own its product or just refer to one held elsewhere. The inner scope destroys the
// line first, and the product must still be usable afterwards.
TEST(Pedidoi, LinhaQueSeRefereAoProdutoDoItemNaoOLibera) {
    auto produto = std::make_unique<TProduto>();
    produto->Codprod = "000123";
    {
        auto linha = std::make_unique<TPedidoi>();
        linha->ReferirProduto(produto.get());
        EXPECT_EQ(linha->GetCodprod(), "000123");
    }
    EXPECT_EQ(produto->Codprod, "000123");  // still alive and usable
}

class PedidoiDaoTest : public DavFixture {
protected:
    void SetUp() override {
        DavFixture::SetUp();
        // Reading a line back takes its product description from this row.
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000123', 'CAMISA')");
    }
    // A line of document 00000777 (branch 001, type "55", customer 000010).
    std::unique_ptr<TPedidoi> Linha(int seq, int id, double preco = 10, const char* cancelado = "N") {
        auto l = std::make_unique<TPedidoi>();
        l->Codempresa = "001";
        l->Tipopedido = "55";
        l->Codpedido = "00000777";
        l->Codcliente = "000010";
        l->GetProduto()->Codprod = "000123";
        l->Codgrade = "0000";
        l->Quantidade = 2;
        l->Precounit = preco;
        l->Cancelado = cancelado;
        l->Sequencia = seq;
        l->Id_Item = id;
        l->IdSeqKit = 4;
        l->ImportadoComReserva = true;
        l->Datainclusao = plat::EncodeDate(2026, 5, 2);
        return l;
    }
    // Releasing the related records leaves the header without a customer record, so listings are
    // not narrowed to one customer until a test sets it.
    static std::unique_ptr<TPedidoc> Cabecalho() {
        auto p = std::make_unique<TPedidoc>();
        p->LiberarRelacionados();
        p->Codempresa = "001";
        p->Tipopedido = "55";
        p->Codpedido = "00000777";
        return p;
    }
    // A null list gives an empty vector, so a listing that found nothing can be compared like any
    // other.
    static std::vector<int> Sequencias(const TColPedidoi* lista) {
        std::vector<int> s;
        for (int i = 0; lista && i < lista->Count(); ++i) s.push_back(lista->Items(i)->Sequencia);
        return s;
    }
};

// The update writes the grade and price but leaves IDSEQKIT at its inserted value: 9 is set on the
// record and 4 stays in the row.
TEST_F(PedidoiDaoTest, GravaLeEAlteraSemMudarChaveNemKit) {
    TPedidoiDaoImpl dao(*conexao_);
    auto l = Linha(1, 50);
    l->Descontopercentual = 5;
    ASSERT_TRUE(dao.inserir(*l));
    auto lida = dao.buscarPorChave("001", "55", "00000777", "000123", 1, 50);
    ASSERT_TRUE(lida);
    ASSERT_NE(lida->GetProduto(), nullptr);
    EXPECT_EQ(lida->GetProduto()->Descricao, "CAMISA");
    EXPECT_TRUE(lida->ImportadoComReserva);
    EXPECT_DOUBLE_EQ(lida->Descontopercentual, 5);
    EXPECT_EQ(lida->IdSeqKit, 4);

    l->IdSeqKit = 9;
    l->Codgrade = "0002";
    l->Precounit = 12;
    EXPECT_TRUE(dao.alterar(*l));
    EXPECT_EQ(Texto("SELECT IDSEQKIT FROM PEDIDOI"), "4");
    EXPECT_EQ(Texto("SELECT CODGRADE FROM PEDIDOI"), "0002");
    EXPECT_EQ(Texto("SELECT PRECOUNIT FROM PEDIDOI"), "12");
    // The sequence is part of the key. With 2 the update looks for a row that does not exist and
    // returns false, without moving the stored one.
    l->Sequencia = 2;
    EXPECT_FALSE(dao.alterar(*l));

    // The item id is also part of the key: 51 instead of 50 finds nothing although the rest
    // matches.
    EXPECT_FALSE(dao.buscarPorChave("001", "55", "00000777", "000123", 1, 51));
    // Back to the stored sequence, otherwise the delete would search with the wrong key.
    l->Sequencia = 1;
    EXPECT_TRUE(dao.excluir(*l));
    EXPECT_EQ(Conta("PEDIDOI"), 0);
}

// A line without a product is refused with an exception, and the count at the end proves that no
// partial row stays behind.
TEST_F(PedidoiDaoTest, LinhaSemProdutoNaoEGravada) {
    TPedidoiDaoImpl dao(*conexao_);
    auto l = Linha(1, 1);
    l->SetProduto(nullptr);
    try {
        dao.inserir(*l);
        FAIL();
    } catch (const plat::Exception& e) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the detail after "Motivo: " free.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TPedidoiDaoImpl.\rMotivo: ", 0),
                  0u);
    }
    EXPECT_EQ(Conta("PEDIDOI"), 0);
}

TEST_F(PedidoiDaoTest, AjustaSequencia) {
    TPedidoiDaoImpl dao(*conexao_);
    // With no lines to renumber the result is false.
    EXPECT_FALSE(dao.ajustarSequencia("00000777", "001", "55"));
    // Inserted out of order and with gaps: sequences 2, 5 and 9 belong to items 1, 2 and 3. They
    // become 1, 2 and 3, and the cancelled line takes a number like the others.
    dao.inserir(*Linha(9, 3));
    dao.inserir(*Linha(2, 1));
    dao.inserir(*Linha(5, 2, 10, "S"));
    EXPECT_TRUE(dao.ajustarSequencia("00000777", "001", "55"));
    EXPECT_EQ(Texto("SELECT LIST(SEQUENCIA) FROM (SELECT SEQUENCIA FROM PEDIDOI ORDER BY ID_ITEM)"), "1,2,3");
}

TEST_F(PedidoiDaoTest, ListaItensAtivosEPorParametro) {
    TPedidoiDaoImpl dao(*conexao_);
    dao.inserir(*Linha(1, 1));
    dao.inserir(*Linha(2, 2, 10, "S"));
    dao.inserir(*Linha(3, 3, 0));
    auto p = Cabecalho();
    EXPECT_EQ(Sequencias(dao.buscarItensPedido(*p, true, "Order By Sequencia", 0).get()), (std::vector<int>{1}));
    EXPECT_EQ(Sequencias(dao.buscarItensPedido(*p, false, "Order By Sequencia", 0).get()),
              (std::vector<int>{1, 2, 3}));
    // With this parameter set to 1 the cancelled line disappears even with the flag off, while the
    // zero-price line stays. The two exclusions are therefore separate.
    Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('001', 'UTILIZADAV', "
            "'I', 1)");
    EXPECT_EQ(Sequencias(dao.buscarItensPedido(*p, false, "Order By Sequencia", 0).get()),
              (std::vector<int>{1, 3}));
    // With a customer record, only the lines of that customer.
    auto cliente = std::make_unique<TCliente>();
    cliente->Codcliente = "000099";
    p->SetCliente(std::move(cliente));
    // The stored lines belong to customer 000010, so asking for 000099 gives a null list, not an
    // empty one.
    EXPECT_FALSE(dao.buscarItensPedido(*p, false, "", 0));
}

// The filter may start with its own WHERE, in any letter case and after a space, or leave it out.
// An empty filter lists every line, and a filter without matches gives null.
TEST_F(PedidoiDaoTest, FiltroComESemWhere) {
    TPedidoiDaoImpl dao(*conexao_);
    dao.inserir(*Linha(1, 1));
    EXPECT_TRUE(dao.listar("sequencia = 1"));
    EXPECT_TRUE(dao.listar(" wHeRe sequencia = 1"));
    EXPECT_FALSE(dao.listar("sequencia = 2"));
    EXPECT_EQ(dao.listar("")->Count(), 1);
}

// Listing with a return mode takes off what was already returned. Each mode ties the return's
// document fields to the order code in its own way, and a line with nothing left drops out of the
// list.
TEST_F(PedidoiDaoTest, DevolucaoPorModo) {
    TPedidoiDaoImpl dao(*conexao_);
    // Receipt order "03000123": till 03, receipt 000123.
    for (auto [seq, id] : {std::pair{1, 1}, std::pair{2, 2}}) {
        auto l = Linha(seq, id);
        l->Codpedido = "03000123";
        l->Quantidade = 3;
        dao.inserir(*l);
    }
    auto p = Cabecalho();
    p->Codpedido = "03000123";
    struct Caso {
        int modo;
        const char* comp;
        const char* docto;
        int idOrigem;
        std::vector<int> sequencias;
        double restante;
    };
    const Caso casos[] = {
        // 1: Substring(comp From 3 For 2) || docto; both lines match the product and grade.
        {1, "0003", "000123", 0, {1, 2}, 2},
        // 2: comp || Substring(docto From 3 For 6) and the sequence: line 1 fully returned.
        {2, "03", "00000123", 1, {2}, 3},
        // 3: docto is the order code.
        {3, "", "03000123", 0, {1, 2}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        // Each case starts without the previous return, whose quantity would otherwise be
        // subtracted as well.
        Executa("DELETE FROM PEDIDOIDEVOLUCAO");
        Executa(std::string("INSERT INTO PEDIDOIDEVOLUCAO (CODEMPRESA, CODPROD, CODGRADE, COMPDOCTOORIGEM, DOCTOORIGEM, "
                            "ID_ITEMORIGEM, QUANTIDADE) VALUES ('001', '000123', '0000', '") +
                c.comp + "', '" + c.docto + "', " + std::to_string(c.idOrigem) + ", " +
                (c.modo == 2 ? "3" : "1") + ")");
        auto lista = dao.buscarItensPedido(*p, false, "", c.modo);
        EXPECT_EQ(Sequencias(lista.get()), c.sequencias);
        if (lista) {
            // Checks the last line, since in mode 2 the first one is gone.
            EXPECT_DOUBLE_EQ(lista->Items(lista->Count() - 1)->Quantidade, c.restante);
        }
    }
}

class PedidoiLegadoTest : public DavFixture {
protected:
    // The flag selects the fixture's other setup, under which the test below expects several line
    // fields to keep their initial values.
    PedidoiLegadoTest() : DavFixture(true) {}
};

// No PRODUTO row is inserted, so the product texts must come from PRDNCAD, matched to the line by
// the order key, product and item id 7: LINHA1 becomes the description and LINHA2 the second one.
TEST_F(PedidoiLegadoTest, ColunasTardiasFicamNoValorInicial) {
    Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, "
            "QUANTIDADE, IMPORTADOCOMRESERVA) VALUES ('001', '55', '1', 'P1', '0000', 1, 7, 2, 1)");
    Executa("INSERT INTO PRDNCAD (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, LINHA1, LINHA2, ID_ITEM, DESCLIVRE) "
            "VALUES ('001', '55', '1', 'P1', 'TINTA', 'AZUL', 7, 'TINTA AZUL')");
    TPedidoiDaoImpl dao(*conexao_);
    auto l = dao.buscarPorChave("001", "55", "1", "P1", 1, 7);
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->Quantidade, 2);
    EXPECT_TRUE(l->ImportadoComReserva);
    EXPECT_DOUBLE_EQ(l->Descontopercentual, 0);
    EXPECT_EQ(l->LegendaPrecoUtilizado, "");
    EXPECT_FALSE(l->TRIBUTACAOATUALIZADA);
    EXPECT_EQ(l->DescricaoLivre, "TINTA AZUL");
    ASSERT_NE(l->GetProduto(), nullptr);
    EXPECT_EQ(l->GetProduto()->Descricao, "TINTA");
    EXPECT_EQ(l->GetProduto()->Descricao2, "AZUL");
}

} // namespace
