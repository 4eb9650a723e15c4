/*
 * Checks how order lines stored in PEDIDOI become a product list, and when a line is changed, left
 * out or stops the whole list. The fixture registers one tax rate and three products, each test
 * writes its order lines with Pedido, and Lista reads them back through RetornaItensCFe. Settings
 * on a.params are changed before that call to choose the pricing, tax or service rule under test.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "sync-payloads/assembler/ambiente.h"

using payloadteste::Ambiente;

namespace {

class ItensDocumento : public ::testing::Test {
protected:
    ItensDocumento() {
        a.Aliquota("T1800", 18, "N", "Nao");
        Produto("000123", "P");
        Produto("000124", "P");
        Produto("000900", "S");
    }
    // The ICMS rate of 18 matches the T1800 entry registered just before, so a product resolves to
    // a valid code unless a test takes another rate from the order.
    void Produto(const std::string& cod, const std::string& tipo) {
        a.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, ALIQISS, "
                  "BASEICMSREG00, SUBSTRIB) VALUES ('" + cod + "', 'X', '" + tipo + "', 'UN', 5, 18, 5, 100, 'N')");
    }
    // Company, order type and order number are fixed to the key Lista asks for. A zero tabela
    // means no table price, and rateado is the line's net total, not a unit value.
    void Pedido(int seq, const std::string& cod, double aliq, double qtd, double tabela, double unit,
                double rateado = 0) {
        plat::db::Query q(*a.conexao);
        q.SetSQL("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ALIQICM, "
                 "BASEICM, QUANTIDADE, PRECOTABELA, PRECOUNIT, TOTALRATEADO, UNIDADESAIDA, CONTRATO, FONE) "
                 "VALUES ('001', '56', '03000001', :C, '0000', :S, :A, 100, :Q, :T, :U, :R, 'UN', 'CT', 'F1')");
        q.ParamByName("C").AsString(cod);
        q.ParamByName("S").AsInteger(seq);
        q.ParamByName("A").AsFloat(aliq);
        q.ParamByName("Q").AsFloat(qtd);
        q.ParamByName("T").AsFloat(tabela);
        q.ParamByName("U").AsFloat(unit);
        q.ParamByName("R").AsFloat(rateado);
        q.ExecSQL();
    }
    std::unique_ptr<TColProdutos> Lista() { return a.aux->RetornaItensCFe("001", "03000001", false); }
    Ambiente a;
};

} // namespace

// Both calls read the same open row, which has quantity 3. With a serial the item stands for one
// unit, and the number is trimmed from " 123 " to "123". With an empty serial the row's quantity
// is kept, and one entry without a number still carries the contract data.
TEST_F(ItensDocumento, SerialDaLinhaEUmaUnidade) {
    Pedido(1, "000123", 18, 3, 0, 5);
    plat::db::Query q(*a.conexao);
    q.SetSQL(TAuxiliarSincronizacao::sqlItensPedido());
    q.ParamByName("PCODEMPRESA").AsString("001");
    q.ParamByName("PCODPEDIDO").AsString("03000001");
    q.Open();
    TColProdutos lista;
    ASSERT_TRUE(a.aux->AdicionaProdutoItem(q, lista, " 123 "));
    ASSERT_TRUE(a.aux->AdicionaProdutoItem(q, lista, ""));
    ASSERT_EQ(lista.Count(), 2);
    const auto* comSerie = lista.GetItem(0);
    EXPECT_EQ(comSerie->Quantidade, 1);
    ASSERT_EQ(comSerie->Seriais->Count(), 1);
    EXPECT_EQ(comSerie->Seriais->GetItem(0)->GetNumero(), "123");
    EXPECT_EQ(comSerie->Seriais->GetItem(0)->Contrato, "CT");
    const auto* semSerie = lista.GetItem(1);
    EXPECT_EQ(semSerie->Quantidade, 3);
    ASSERT_EQ(semSerie->Seriais->Count(), 1);
    EXPECT_EQ(semSerie->Seriais->GetItem(0)->GetNumero(), "");
    EXPECT_EQ(semSerie->Seriais->GetItem(0)->Telefone, "F1");  // no serial control
}

// The table price becomes the unit price and the difference becomes a discount for the whole line:
// (10 - 9) * 2 = 2. When the order's price is above the table, 11 against 10, the discount stays
// at 0 and does not turn negative.
TEST_F(ItensDocumento, PrecoDeTabelaEDescontoNoSistemaWeb) {
    a.params->UsaSistemaWeb = true;
    Pedido(1, "000123", 18, 2, 10, 9);
    Pedido(2, "000124", 18, 2, 10, 11);
    auto lista = Lista();
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->GetItem(0)->PrecoUnit, 10);
    EXPECT_EQ(lista->GetItem(0)->DescontoVlr, 2);
    EXPECT_EQ(lista->GetItem(1)->PrecoUnit, 10);
    EXPECT_EQ(lista->GetItem(1)->DescontoVlr, 0);
}

// The unit price comes from the line's net total divided by the quantity, 15 / 2 = 7.5. A total of
// 0 would give a price of 0, so it is raised to 0.01.
TEST_F(ItensDocumento, ValorLiquidoZeradoViraUmCentavo) {
    a.params->ImportaPedVlrLiquido = true;
    Pedido(1, "000123", 18, 2, 10, 9, 0);
    Pedido(2, "000124", 18, 2, 10, 9, 15);
    auto lista = Lista();
    ASSERT_TRUE(lista);
    EXPECT_DOUBLE_EQ(lista->GetItem(0)->PrecoUnit, 0.01);
    EXPECT_DOUBLE_EQ(lista->GetItem(1)->PrecoUnit, 7.5);
}

// Product 000123 is itself registered at 18, so its absence shows that the order's rate of 12 was
// the one looked up. No code exists for 12, and that drops the line without an exception while the
// other line stays.
TEST_F(ItensDocumento, AliquotaDoPedidoSemCodigoDeixaSoOItemDeFora) {
    a.params->UsarIcmsPedido = "S";
    Pedido(1, "000123", 12, 1, 0, 5);
    Pedido(2, "000124", 18, 1, 0, 5);
    auto lista = Lista();
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->GetItem(0)->CodProd, "000124");
    EXPECT_EQ(lista->GetItem(0)->CodAliquota, "T1800");
}

// The service line is skipped silently under the default settings, and the same order gives two
// items once services are imported. An order with no rows gives a null list, not an empty one, so
// callers must test the pointer before counting.
TEST_F(ItensDocumento, ServicosSoComImportacaoDeServicos) {
    Pedido(1, "000123", 18, 1, 0, 5);
    Pedido(2, "000900", 0, 1, 0, 5);
    auto lista = Lista();
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Count(), 1);
    a.params->ImportaServicoParaCupom = true;
    a.params->UsaNFCe = true;  // no fiscal printer to refuse the service's rate
    lista = Lista();
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Count(), 2);
    EXPECT_FALSE(a.aux->RetornaItensCFe("001", "03000002", false));  // no rows
}

// Unlike a rate without a code, a product that cannot be found raises an exception, so no partial
// list comes back even though the first line is good.
TEST_F(ItensDocumento, ProdutoInexistenteImpedeALista) {
    // A product the branch has no price for is not found.
    a.params->PrecoPorFilial = true;
    a.Executa("INSERT INTO PRECOFILIAL (CODEMPRESA, CODPROD, PRECO) VALUES ('001', '000123', 5)");
    Pedido(1, "000123", 18, 1, 0, 5);
    Pedido(2, "000124", 18, 1, 0, 5);
    try {
        Lista();
        FAIL() << "expected the missing product";
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Produto 000124 não encontrado.");
    }
}

// The list functions answer null when nothing is found, while RetornaNumerosItensCFe answers an
// empty container.
TEST_F(ItensDocumento, DocumentosSemLinhasNaoDaoLista) {
    // Every select runs against the schema; none finds a row here.
    EXPECT_FALSE(a.aux->RetornaItensNFCe("001", "03000001"));
    EXPECT_FALSE(a.aux->RetornaItensCFe("001", "1", true));
    EXPECT_FALSE(a.aux->RetornaItensDevolucao("001", "03000001"));
    EXPECT_FALSE(a.aux->RetornaItensCupomECF("001", "0003", "000001"));
    EXPECT_TRUE(a.aux->RetornaNumerosItensCFe("001", "1").empty());
}
