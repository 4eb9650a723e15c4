/*
 * Tests writing, reading and deleting old references, the initial values of new records, and the
 * filtered listing of lost sales. The base fixture only opens a connection and offers small SQL
 * helpers; the derived one adds a customer, a product and three lost sales. Conditions for the
 * reference DAO are text, so their values go through TGenericDAO::Quoted first, while listar takes
 * its filter as plain values.
 */
#include <gtest/gtest.h>

#include "core/campoutil.h"
#include "platform/db/db.h"
#include "records/contser.h"
#include "records/grade.h"
#include "records/relacionarefant.h"
#include "records/vendaperdida.h"
#include "support/testdb.h"

namespace {

class ReferenciaAntigaTest : public ::testing::Test {
protected:
    void SetUp() override { conexao_ = banco_.Connect(); }
    void TearDown() override { conexao_.reset(); }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // The name is joined into the SQL as it stands, so pass fixed table names only. COUNT gives
    // one row even for an empty table, so Eof needs no check.
    int Conta(const std::string& tabela) {
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT COUNT(*) FROM " + tabela);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

std::unique_ptr<TRelacionarefant> Ref(const std::string& atual, const std::string& antiga) {
    auto r = std::make_unique<TRelacionarefant>();
    r->Referenciaatual = atual;
    r->Referenciaantiga = antiga;
    r->Tiporeferencia = "R";
    r->IdRefAntigaJava = 7;
    return r;
}

TEST_F(ReferenciaAntigaTest, ReferenciaAntigaLidaEApagadaPelaCondicao) {
    TRelacionarefantDao dao(*conexao_);
    EXPECT_FALSE(dao.RetornaRegistro("REFERENCIAATUAL = " + TGenericDAO::Quoted("NOVA")));

    // An empty list counts as success and writes nothing.
    TColRelacionarefant vazia;
    EXPECT_TRUE(dao.inserirLista(vazia));
    EXPECT_EQ(Conta("RELACIONAREFANT"), 0);

    TColRelacionarefant lista;
    // The quote must survive both the insert and the condition that reads the row back.
    lista.Add(Ref("NOVA", "VELHA'1"));
    lista.Add(Ref("NOVA", "VELHA2"));
    EXPECT_TRUE(dao.inserirLista(lista));
    auto lida = dao.RetornaRegistroDe<TRelacionarefant>("REFERENCIAANTIGA = " + TGenericDAO::Quoted("VELHA'1"));
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->Referenciaatual, "NOVA");
    EXPECT_EQ(lida->Tiporeferencia, "R");
    EXPECT_EQ(lida->IdRefAntigaJava, 7);

    EXPECT_TRUE(dao.Excluir(" REFERENCIAATUAL = " + TGenericDAO::Quoted("NOVA")));
    EXPECT_EQ(Conta("RELACIONAREFANT"), 0);
}

TEST_F(ReferenciaAntigaTest, ListaParaNoPrimeiroRegistroQueFalha) {
    // X2 is put in beforehand so that the second of the three inserts hits the key.
    Executa("INSERT INTO RELACIONAREFANT (REFERENCIAATUAL, REFERENCIAANTIGA) VALUES ('A', 'X2')");
    TColRelacionarefant lista;
    lista.Add(Ref("A", "X1"));
    lista.Add(Ref("A", "X2"));  // already there: the key refuses it
    lista.Add(Ref("A", "X3"));
    EXPECT_THROW(TRelacionarefantDao(*conexao_).inserirLista(lista), plat::Exception);
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT REFERENCIAANTIGA FROM RELACIONAREFANT ORDER BY REFERENCIAANTIGA");
    std::vector<std::string> antigas;
    for (q.Open(); !q.Eof(); q.Next()) antigas.push_back(q.Fields(0).AsString());
    // X1 stays because the list is not undone as a whole, and X3 is missing because the insertion
    // ended at X2. A caller that needs all or nothing cannot rely on inserirLista alone.
    EXPECT_EQ(antigas, (std::vector<std::string>{"X1", "X2"}));
}

TEST_F(ReferenciaAntigaTest, RegistrosNovosVazios) {
    TGrade grade;
    EXPECT_EQ(grade.Codgrade, "");
    EXPECT_EQ(grade.Version.value, 0);
    EXPECT_EQ(grade.Idgradeecom, 0);
    // The counts pin the property lists; adding or removing a property means changing the number
    // here.
    EXPECT_EQ(grade.ClassInfo()->Properties().size(), 8u);
    TContser serie;
    EXPECT_EQ(serie.ClassInfo()->Properties().size(), 22u);
    EXPECT_EQ(serie.Id_Item_Reserva, 0);
}

class VendaPerdidaTest : public ReferenciaAntigaTest {
protected:
    void SetUp() override {
        // Must run first: it opens the connection that the statements below use.
        ReferenciaAntigaTest::SetUp();
        // The customer and product registers belong to their own schema files; a database
        // built before them gets the two columns the join reads.
        if (!ExisteTabela(*conexao_, "CLIENTE"))
            Executa("CREATE TABLE CLIENTE (CODCLIENTE VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(60))");
        if (!ExisteTabela(*conexao_, "PRODUTO"))
            Executa("CREATE TABLE PRODUTO (CODPROD VARCHAR(20) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(60))");
        Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('000001', 'Maria')");
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000010', 'Camisa')");
        // 3 lost pieces at 12.5 give the 37.5 expected in Valorperdido. The next two rows each
        // change two things: row 2 the branch and the product, row 3 the order and the customer.
        Executa("INSERT INTO VENDAPERDIDA (ID, CODEMPRESA, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, DESCRICAOGRADE, "
                "UNIDADE, DATAPEDIDO, VALORUNITARIO, QUANTIDADEPEDIDA, QUANTIDADEATENDIDA, QUANTIDADEPERDIDA) "
                "VALUES (1, '001', '00000001', '000001', '000010', '0001', 'P', 'UN', '2026-12-01', 12.5, 5, 2, 3)");
        Executa("INSERT INTO VENDAPERDIDA (ID, CODEMPRESA, CODPEDIDO, CODCLIENTE, CODPROD, QUANTIDADEPERDIDA) "
                "VALUES (2, '002', '00000001', '000001', '000011', 1)");
        Executa("INSERT INTO VENDAPERDIDA (ID, CODEMPRESA, CODPEDIDO, CODCLIENTE, CODPROD, QUANTIDADEPERDIDA) "
                "VALUES (3, '001', '00000002', '000002', '000010', 1)");
    }
};

TEST_F(VendaPerdidaTest, FiltroPorPedidoClienteEFiliais) {
    TVendaPerdidaDao dao(*conexao_);
    auto lista = dao.listar({"00000001", "000001", {"001"}});
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    const TVendaPerdida& v = *lista->First();
    EXPECT_EQ(v.Cliente, "000001 - Maria");
    EXPECT_EQ(v.Descricao, "Camisa");
    EXPECT_EQ(v.Descricaograde, "P");
    EXPECT_EQ(v.Unidade, "UN");
    EXPECT_EQ(v.Datapedido, plat::EncodeDate(2026, 12, 1));
    EXPECT_DOUBLE_EQ(v.Quantidadeatendida, 2);
    EXPECT_DOUBLE_EQ(v.Valorperdido, 37.5);

    EXPECT_EQ(dao.listar({"00000001", "000001", {"001", "002"}})->Count(), 2);
    auto semProduto = dao.listar({"00000001", "", {"002"}});
    ASSERT_TRUE(semProduto);
    EXPECT_EQ(semProduto->First()->Descricao, "");  // the product row is gone: still listed
    // Empty fields do not restrict, so all three rows come back, including row 3, whose customer
    // 000002 was not put in CLIENTE.
    EXPECT_EQ(dao.listar({"", "", {}})->Count(), 3);
    // Order 00000002 belongs to customer 000002, so the filters together match nothing, and that
    // gives a null list rather than an empty one.
    EXPECT_FALSE(dao.listar({"00000002", "000001", {"001"}}));
    EXPECT_FALSE(dao.listar({"", "", {"'1'"}}));  // a branch code is data, never SQL
}

} // namespace
