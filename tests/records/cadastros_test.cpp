/*
 * Checks the data-access classes for master records by writing rows with raw SQL and reading them
 * back through the DAOs on the same connection. Each test inserts its own rows first, then looks
 * up a key that exists and usually one that doesn't. A lookup without a match is expected to give
 * a result that tests false, for lists as well as single records. Defaults and resetting of plain
 * record objects are checked without the database.
 */
#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "core/genericdao.h"
#include "platform/db/db.h"
#include "records/cadastros.h"
#include "records/financeiro.h"
#include "records/produtos.h"
#include "records/vendas.h"
#include "support/testdb.h"

namespace {

class CadastrosTest : public ::testing::Test {
protected:
    void SetUp() override { conexao_ = banco_.Connect(); }
    void TearDown() override { conexao_.reset(); }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    mvtest::TestDatabase banco_;
    // Declared after banco_ so that it is destroyed first, even if TearDown has not reset it.
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(CadastrosTest, BancoAgenciaTipoDeVendaETransportadora) {
    Executa("INSERT INTO BANCOS (CODBANCO, NOME) VALUES ('001', 'Banco do Brasil')");
    Executa("INSERT INTO AGENCIA (CODBANCO, CODAGEN, NOMEAGEN) VALUES ('001', '1234', 'Centro')");
    Executa("INSERT INTO TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) VALUES ('01', 'Varejo', 0)");
    Executa("INSERT INTO TRANSPT (CODTRANSPT, NOME) VALUES ('000001', 'Rápida')");

    auto banco = TBancosDao(*conexao_).buscar("001");
    // ASSERT rather than EXPECT, because the next line dereferences the result and must not run on
    // an empty one.
    ASSERT_TRUE(banco);
    EXPECT_EQ(banco->Nome, "Banco do Brasil");
    EXPECT_FALSE(TBancosDao(*conexao_).buscar("999"));

    auto agencia = TAgenciaDao(*conexao_).buscar("001", "1234");
    ASSERT_TRUE(agencia);
    EXPECT_EQ(agencia->Nomeagen, "Centro");
    // The agency arrives with its bank record attached, so the BANCOS row inserted above is needed
    // here too.
    ASSERT_TRUE(agencia->Banco);
    EXPECT_EQ(agencia->Banco->Codbanco, "001");
    EXPECT_FALSE(TAgenciaDao(*conexao_).buscar("001", "9"));

    // The second argument limits the search to active rows: with ATIVO = 0 the same code is found
    // with false and missed with true.
    EXPECT_TRUE(TTipovendaDao(*conexao_).buscar("01", false));
    EXPECT_FALSE(TTipovendaDao(*conexao_).buscar("01", true));  // inactive
    EXPECT_EQ(TTransptDao(*conexao_).buscar("000001")->Nome, "Rápida");
}

TEST_F(CadastrosTest, ComplementosPrecosEOrdemDePesquisa) {
    Executa("INSERT INTO CARTCONCOMPL (CODIGO, CODEMPRESA, TXCONTRATO) VALUES ('000001', '001', 2.5)");
    Executa("INSERT INTO CARTCONCOMPL (CODIGO, CODEMPRESA, TXCONTRATO) VALUES ('000001', '002', 3)");
    // The code alone is the key here, so the rows of companies 001 and 002 come back together in
    // one list of 2.
    auto compl_ = TCartconcomplDao(*conexao_).buscar("000001");
    ASSERT_TRUE(compl_);
    EXPECT_EQ(compl_->Count(), 2);
    EXPECT_FALSE(TCartconcomplDao(*conexao_).buscar("000002"));
    TCartcon cartao;
    // A new card starts at -1, which keeps "no model set" distinct from a stored 0.
    EXPECT_EQ(cartao.ModeloCartao, -1);
    EXPECT_EQ(cartao.ColCartconcompl.Count(), 0);

    Executa("INSERT INTO PRECOFILIAL (CODEMPRESA, CODPROD, PRECO, PRECO2) VALUES ('001', '000010', 9.9, 8.5)");
    auto preco = TPrecofilialDaoImpl(*conexao_).buscar("001", "000010");
    ASSERT_TRUE(preco);
    EXPECT_DOUBLE_EQ(preco->Preco2, 8.5);
    EXPECT_FALSE(TPrecofilialDaoImpl(*conexao_).buscar("002", "000010"));

    Executa("INSERT INTO PRECOSESPECIAIS (CODPROD, CODCLIENTE_STATUS, DATAINICIAL, DATAFINAL, PRECO) "
            "VALUES ('000010', '1', '01.01.2024', '31.12.2024', 7)");
    // The filter text brings its own "Where", and PDATA is bound once though used twice. Both
    // limits are inclusive; 1 June 2024 lies between 1 January and 31 December, so the row
    // matches.
    auto especiais = TPrecosespeciaisDao(*conexao_).listar(
        " Where Codprod = :PCODPROD\r\n   And Datainicial <= :PDATA\r\n   And Datafinal >= :PDATA\r\n",
        {{"PCODPROD", Variant("000010")}, {"PDATA", Variant(plat::EncodeDate(2024, 6, 1))}});
    ASSERT_TRUE(especiais);
    EXPECT_DOUBLE_EQ(especiais->Items(0)->Preco, 7);
    EXPECT_FALSE(TPrecosespeciaisDao(*conexao_).listar(" Where Codprod = '999999'"));

    // Position 2 is inserted before position 1, so finding CodProd at index 0 below shows that the
    // list is sorted and not left in insertion order.
    Executa("INSERT INTO ORDEMPESQUISAPRODUTO (CODEMPRESA, CODPESQ, ORDEMPESQ, CAMPOPESQUISA) VALUES ('001', '2', 2, 'REFERENCIA')");
    Executa("INSERT INTO ORDEMPESQUISAPRODUTO (CODEMPRESA, CODPESQ, ORDEMPESQ, CAMPOPESQUISA) VALUES ('001', '1', 1, 'CodProd')");
    auto ordem = TOrdempesquisaprodutoDaoImpl(*conexao_).listar("001");
    ASSERT_TRUE(ordem);
    ASSERT_EQ(ordem->Count(), 2);
    EXPECT_EQ(ordem->Items(0)->Campopesquisa, "CodProd");
    EXPECT_FALSE(TOrdempesquisaprodutoDaoImpl(*conexao_).listar("002"));

    Executa("INSERT INTO ITEMBAIXAR (CODPRODBASE, CODPROD, PERCENTUAL) VALUES ('000010', '000011', 50)");
    TItemBaixarDAO itens(*conexao_);
    // Unlike the filter passed to listar above, this condition is given without the word "Where".
    auto lista = itens.RetornaLista("CODPRODBASE = :PBASE", {{"PBASE", Variant("000010")}});
    ASSERT_TRUE(lista);
    // Items come back as a more general type; the static_cast is unchecked and relies on this DAO
    // filling its list with TItemBaixar.
    EXPECT_DOUBLE_EQ(static_cast<TItemBaixar*>(lista->Items(0))->Percentual, 50);

    TFinanciamento f;
    // Non-empty values go in first, so the checks after Reset cannot pass merely because the
    // fields were never set.
    f.Valor = 10;
    f.Codplano = "X";
    f.Tacloja = 2;
    f.Reset();
    EXPECT_EQ(f.Valor, 0);
    EXPECT_EQ(f.GetTacloja(), 0);
    EXPECT_EQ(f.Codplano, "");
}

// The product search falls back to the code search when the order cannot be read.
TEST_F(CadastrosTest, OrdemDePesquisaIlegivelEhNenhuma) {
    // With the table gone the query itself fails, yet listar must return an empty result, as for a
    // company without rows; an escaping exception would fail the test.
    Executa("DROP TABLE ORDEMPESQUISAPRODUTO");
    EXPECT_FALSE(TOrdempesquisaprodutoDaoImpl(*conexao_).listar("001"));
}

// A card row as the synchroniser writes it: "S"/"N" flags and web ids as text, the TEF
// network number and the e-commerce payment form as integers.
TEST_F(CadastrosTest, CartaoLidoComOsTiposDasColunas) {
    Executa("INSERT INTO CARTCON (CODIGO, NOME, CREDAUTO, BANDEIRA, DESATIVADO, CARTAODEBITO, IMPORTADOPORTOSEGURO, "
            "COD_CONV_JAVA, COD_CONV_PLANO_JAVA, COD_FILIAL_JAVA, ID_FILIAL_JAVA, FORMAPAGAMENTOECOM, MODELOCARTAO) "
            "VALUES ('0001', 'Visa', 'S', 5, 'N', 'S', 'N', '4711', '88', '001', 3, 2, 1)");

    // The generic DAO is given only a table name and the class description, so this exercises the
    // mapping from column to field and its type conversions.
    auto cartao = TGenericDAO(*conexao_, "CARTCON", TCartcon::StaticClassInfo())
                      .RetornaRegistroDe<TCartcon>("CODIGO = :PCODIGO", {{"PCODIGO", Variant("0001")}});
    ASSERT_TRUE(cartao);
    EXPECT_EQ(cartao->Credauto, "S");
    EXPECT_EQ(cartao->Bandeira, 5);
    EXPECT_EQ(cartao->Desativado, "N");
    EXPECT_EQ(cartao->Cartaodebito, "S");
    EXPECT_EQ(cartao->Importadoportoseguro, "N");
    EXPECT_EQ(cartao->Cod_conv_java, "4711");
    EXPECT_EQ(cartao->Cod_conv_plano_java, "88");
    // Must stay text: read as a number, "001" would lose its leading zeros.
    EXPECT_EQ(cartao->Cod_filial_java, "001");
    EXPECT_EQ(cartao->Id_filial_java, 3);
    EXPECT_EQ(cartao->Formapagamentoecom, 2);
    // Differs from the default of -1, so the value must have come from the row.
    EXPECT_EQ(cartao->ModeloCartao, 1);
}

} // namespace
