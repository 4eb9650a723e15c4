/*
 * Runs the product satellite DAOs and one TProdutoBO stock lookup against a test database, writing
 * rows through a DAO or raw SQL and reading them back. The DAOs receive the connection as a
 * constructor argument, while TProdutoBO is a singleton given none, so the fixture publishes the
 * connection in TConexao before a test body starts. The tests pin down how an absent row is
 * reported: a search gives an empty pointer, alterar still returns true, and a few specialised
 * updates return false. A repeated insert must throw with the DAO's class name in the message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/products/clasfiscdao.h"
#include "pos-records/products/compproddao.h"
#include "pos-records/products/csosnporproduto.h"
#include "pos-records/products/gradedao.h"
#include "pos-records/products/produniddao.h"
#include "pos-records/products/produtobo.h"
#include "pos-records/products/produtodetalhedao.h"
#include "records/grade.h"
#include "records/produto.h"
#include "support/testdb.h"

namespace {

// banco_ is declared before conexao_, so on destruction the connection goes first and the database
// it came from goes last. Keep that order when adding members.
class SatelitesTest : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        // TConexao gets a raw pointer and the fixture keeps ownership, so the pointer is valid
        // just as long as conexao_ is.
        TConexao::getInstancia().setConexao(conexao_.get());
    }
    void TearDown() override {
        // The singleton outlives the fixture. Its pointer is cleared and the instance reset before
        // conexao_ is released, otherwise the next test could meet a pointer to a destroyed
        // connection.
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Returns the first column of the first row as text. An empty result gives "<nada>", so a
    // missing row can't be confused with an empty value.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    // Turns a thrown std::exception into its text. When nothing is thrown the result is "<sem
    // erro>", which makes a comparison with an expected message fail instead of passing unnoticed.
    std::string Mensagem(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<sem erro>";
    }
    // The stock is cut to a whole number before it is written, so 4.5 would be stored as 4; use
    // whole values here. The texts go between quotes unchanged and must not contain a quote
    // themselves.
    void Compprod(const std::string& prod, const std::string& emp, const std::string& grade, double estoque) {
        Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('" + prod + "', '" + emp + "', '" +
                grade + "', " + std::to_string(static_cast<int>(estoque)) + ")");
    }

    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(SatelitesTest, ClassificacaoFiscalGravaLeEFalhaComONomeDoDao) {
    TClasfiscDao dao(*conexao_);
    EXPECT_FALSE(dao.buscar("0001"));
    TClasfisc c;
    c.Codclasfis = "0001";
    c.Codigoncm = "22021000";
    c.Aliqipi = 10;
    c.Idclasfiscjava = 77;
    // The time 07:08:09 is set so that the read below can show it is dropped: just the day comes
    // back.
    c.Version = plat::EncodeDateTime(2026, 5, 6, 7, 8, 9, 0);
    EXPECT_TRUE(dao.inserir(c));
    auto lido = dao.buscarPorIdWeb(77);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Codigoncm, "22021000");
    EXPECT_EQ(lido->Aliqipi, 10);
    EXPECT_EQ(lido->Version, plat::EncodeDate(2026, 5, 6));  // written as a date

    c.Codigoncm = "22030000";
    EXPECT_TRUE(dao.alterar(c));
    EXPECT_EQ(dao.buscar("0001")->Codigoncm, "22030000");
    c.Codclasfis = "9999";
    EXPECT_TRUE(dao.alterar(c));  // no row: still true, nothing changed
    // The count proves that alterar on the absent code 9999 did not fall back to inserting a row.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLASFISC"), "1");

    c.Codclasfis = "0001";
    const std::string msg = Mensagem([&] { dao.inserir(c); });
    // rfind with start position 0 can match only at index 0, so comparing with 0 is a "starts
    // with" test. The rest of the message varies with the database and is checked separately.
    EXPECT_EQ(msg.rfind("Ocorreu um erro ao tentar inserir os dados da TClasfiscDao.\rMotivo: ", 0), 0u) << msg;
    EXPECT_NE(msg.find("PRIMARY"), std::string::npos) << msg;  // the database's own text
}

TEST_F(SatelitesTest, UnidadesPorCodigoDeBarrasEPorFilial) {
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA, FATORCONVERSAO) VALUES ('000001', 'CX', '', '789', 12)");
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA, FATORCONVERSAO) VALUES ('000001', 'FD', '01', '790', 6)");
    TProdunidDao dao(*conexao_);
    EXPECT_FALSE(dao.buscarPorCodBarra("789", "01"));  // a row of no branch is skipped
    ASSERT_TRUE(dao.buscarPorCodBarra("790", "01"));
    EXPECT_EQ(dao.buscarPorCodBarra("790", "01")->Fatorconversao, 6);
    // The CX row has a blank branch. With false as the last argument it is found for branch 01,
    // with true the branch must match, so CX is refused and FD, stored for 01, is accepted.
    EXPECT_TRUE(dao.buscar("000001", "CX", "01", false));
    EXPECT_FALSE(dao.buscar("000001", "CX", "01", true));
    EXPECT_TRUE(dao.buscar("000001", "FD", "01", true));
    auto todas = dao.buscarLista("");
    ASSERT_TRUE(todas);
    EXPECT_EQ(todas->Count(), 2);
    // The condition is passed without the WHERE keyword. When no row matches, the result is an
    // empty pointer and not a list of zero items.
    EXPECT_FALSE(dao.buscarLista(" CodProd = '000002'"));
}

TEST_F(SatelitesTest, DetalheDoProduto) {
    TProdutodetalheDao dao(*conexao_);
    TProdutodetalhe d;
    d.Codprod = "000001";
    d.Pis_cst = "01";
    d.Aliqpis = 1.65;
    d.Codpromocao = 3;
    d.VlrPautaFiscal = 2.5;
    EXPECT_TRUE(dao.inserir(d));
    auto lido = dao.buscar("000001");
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Pis_cst, "01");
    // Compared exactly, so the rate must survive the trip to the database and back without
    // rounding.
    EXPECT_EQ(lido->Aliqpis, 1.65);
    EXPECT_EQ(lido->VlrPautaFiscal, 2.5);

    d.Codprod = "000002";
    EXPECT_TRUE(dao.alterar(d));  // no row: true, nothing written
    EXPECT_FALSE(dao.buscar("000002"));
    EXPECT_TRUE(dao.alterarPromocao("000001", 9));
    EXPECT_EQ(dao.buscar("000001")->Codpromocao, 9);
    EXPECT_TRUE(dao.alterarEspelho("S", "000001"));
    // Unlike alterar above, alterarEspelho reports a product without a detail row as false.
    // Callers can't treat the two return values alike.
    EXPECT_FALSE(dao.alterarEspelho("S", "000009"));

    // alterarImpostos gets no product code. Its last argument is matched with IDIMPOSTOPRODUTOJAVA
    // in PRODUTO, so 5 leads to product 000001 and its detail row, while 6 belongs to no product
    // and gives false.
    Executa("INSERT INTO PRODUTO (CODPROD, IDIMPOSTOPRODUTOJAVA) VALUES ('000001', 5)");
    EXPECT_TRUE(dao.alterarImpostos("50", "51", "0102", 1.2, 5.5, 5));
    EXPECT_EQ(dao.buscar("000001")->Codcsosn, "0102");
    EXPECT_FALSE(dao.alterarImpostos("50", "51", "0102", 1.2, 5.5, 6));

    // The code goes back to 000001, which already has a row, to provoke the duplicate key error.
    d.Codprod = "000001";
    EXPECT_EQ(Mensagem([&] { dao.inserir(d); }).rfind("Ocorreu um erro ao tentar inserir os dados da TProdutodetalheDao.\rMotivo: ", 0), 0u);
}

TEST_F(SatelitesTest, CsosnComCondicaoEmBrancoDaAPrimeiraLinha) {
    TCSOSNPorProdutoDAO dao(*conexao_);
    // A blank condition means no filter, so the empty pointer here comes from the empty table.
    // Once rows exist, the same call returns the first one.
    EXPECT_FALSE(dao.buscar("   "));
    Executa("INSERT INTO CSOSN_PROD (CODCSOSN, CODPROD, OPERACAO, TIPOPESSOA, PADRAO) VALUES ('0102', '000001', 0, 0, 1)");
    Executa("INSERT INTO CSOSN_PROD (CODCSOSN, CODPROD, OPERACAO, TIPOPESSOA, PADRAO) VALUES ('0500', '000002', 1, 1, 0)");
    auto primeira = dao.buscar("   ");
    ASSERT_TRUE(primeira);
    EXPECT_EQ(primeira->Codcsosn, "0102");
    // A condition that isn't blank brings its own WHERE, here spread over several lines with CRLF.
    // The grade DAO's buscarPorCondicao differs: it takes the bare condition.
    auto filtro = dao.buscar("WHERE CSOSN_PROD.TIPOPESSOA = 1\r\n  AND CSOSN_PROD.CODPROD = '000002'\r\n  AND CSOSN_PROD.OPERACAO = 1");
    ASSERT_TRUE(filtro);
    EXPECT_EQ(filtro->Codcsosn, "0500");
    EXPECT_EQ(filtro->Tipopessoa, 1);
}

TEST_F(SatelitesTest, GradesSubgradesEGradesDoProduto) {
    TGradeDaoImpl grades(*conexao_);
    TGrade g;
    // The quote inside the code checks that insert, search, update and delete cope with it as
    // data. A statement built by plain joining would break at this key.
    g.Codgrade = "01'A";
    g.Descricao = "Azul";
    g.Cod_grade_java = "55";
    EXPECT_TRUE(grades.inserir(g));
    ASSERT_TRUE(grades.buscar("01'A"));
    EXPECT_EQ(grades.buscar("01'A")->Descricao, "Azul");
    EXPECT_EQ(grades.buscarPorCondicao("COD_GRADE_JAVA = 55")->Codgrade, "01'A");
    g.Descricao = "Anil";
    EXPECT_TRUE(grades.alterar(g));
    EXPECT_EQ(grades.buscar("01'A")->Descricao, "Anil");

    TProdgradeDaoImpl prodgrades(*conexao_);
    EXPECT_FALSE(grades.buscarGradesProduto("000001"));
    TProdgrade pg;
    pg.Codprod = "000001";
    pg.Codgrade = "01'A";
    pg.Codbarra = "123";
    pg.Ativa = "N";
    EXPECT_TRUE(prodgrades.inserir(pg));
    // The product grade exists but is marked "N", so buscarGradesProduto gives an empty pointer,
    // the same answer as for a product without grades.
    EXPECT_FALSE(grades.buscarGradesProduto("000001"));  // only inactive grades: nothing
    ASSERT_TRUE(prodgrades.buscar("000001", "01'A"));    // still read one by one
    pg.Ativa = "S";
    EXPECT_TRUE(prodgrades.alterar(pg));
    auto ativas = grades.buscarGradesProduto("000001");
    ASSERT_TRUE(ativas);
    ASSERT_EQ(ativas->Count(), 1);
    // The item is a grade record, reached through the product grade, so it shows the description
    // changed to "Anil" earlier.
    EXPECT_EQ(ativas->GetItem(0)->Descricao, "Anil");
    EXPECT_TRUE(prodgrades.excluir("000001", "01'A"));
    EXPECT_TRUE(prodgrades.excluir("000001", "01'A"));  // absent: still true
    EXPECT_FALSE(prodgrades.buscar("000001", "01'A"));

    // Both subgrades share code 01 and differ in TIPODIVISAO, so the code alone doesn't identify
    // one. That is why the buscar check below asks just for some row, while buscarPorTipo must
    // return "Azul" for type 2.
    Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('01', 'P', 1)");
    Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('01', 'Azul', 2)");
    TSubgradeDaoImpl subgrades(*conexao_);
    EXPECT_EQ(subgrades.buscarPorTipo("01", 2)->GetDescsubgrade(), "Azul");
    EXPECT_TRUE(subgrades.buscar("01"));
    EXPECT_FALSE(subgrades.buscarPorTipo("01", 3));
}

TEST_F(SatelitesTest, ComplementoFiltraGradesInativas) {
    TCompprodDaoImpl dao(*conexao_);
    EXPECT_FALSE(dao.buscarLista("000001", "01"));
    Compprod("000001", "01", "0000", 5);
    Compprod("000001", "01", "0101", 1);  // inactive grade
    Compprod("000001", "01", "0102", 2);  // no product grade
    Compprod("000001", "01", "0103", 3);  // active
    Compprod("000001", "02", "0103", 9);
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000001', '0101', 'N')");
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000001', '0103', 'S')");
    // Of the four rows for branch 01, two remain: 0000, which needs no PRODGRADE row, and 0103,
    // which is active. 0101 is inactive, 0102 has no product grade, and the other 0103 row belongs
    // to branch 02.
    auto lista = dao.buscarLista("000001", "01");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    // The order of the list is not part of the contract, so either order is accepted.
    std::string grades = lista->Items(0)->Codgrade + "," + lista->Items(1)->Codgrade;
    EXPECT_TRUE(grades == "0000,0103" || grades == "0103,0000") << grades;

    // This leaves 0101 and 0102 in COMPPROD. Rows are still found, but none passes the grade
    // filter, which is a different case from the empty table at the start.
    Executa("DELETE FROM COMPPROD WHERE CODGRADE IN ('0000', '0103')");
    auto vazia = dao.buscarLista("000001", "01");
    ASSERT_TRUE(vazia);  // only inactive grades: an empty list, not nothing
    EXPECT_EQ(vazia->Count(), 0);

    // COMPPROD is still there, so the failure comes from the grade check and must still surface
    // under the message of buscarLista.
    Executa("DROP TABLE PRODGRADE");
    const std::string msg = Mensagem([&] { dao.buscarLista("000001", "01"); });
    EXPECT_EQ(msg.rfind("Erro ao buscar coleção de compprod.\r", 0), 0u) << msg;
}

TEST_F(SatelitesTest, ComplementoGravaELe) {
    TCompprodDaoImpl dao(*conexao_);
    TCompprod c;
    c.Codprod = "000001";
    c.Codempresa = "01";
    c.Codgrade = "0000";
    c.Estoque = 4.5;
    c.Datacustocalc = plat::EncodeDateTime(2026, 2, 3, 15, 0, 0, 0);
    c.InternoIntegTribut = 2;
    // DescricaoGrade lives in the record only. Setting it before the insert shows that it is
    // neither written nor read back.
    c.DescricaoGrade = "não é coluna";
    EXPECT_TRUE(dao.inserir(c));
    auto lido = dao.buscar("000001", "01", "0000");
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Estoque, 4.5);
    EXPECT_EQ(lido->Datacustocalc, plat::EncodeDate(2026, 2, 3));
    EXPECT_EQ(lido->InternoIntegTribut, 2);
    EXPECT_EQ(lido->DescricaoGrade, "");
    c.Estoque = 7;
    EXPECT_TRUE(dao.alterar(c));
    EXPECT_EQ(dao.buscar("000001", "01", "0000")->Estoque, 7);
    c.Codgrade = "0101";
    EXPECT_TRUE(dao.alterar(c));
    // The update of the absent grade 0101 returned true, yet no row was created.
    EXPECT_FALSE(dao.buscar("000001", "01", "0101"));
    c.Codgrade = "0000";
    EXPECT_EQ(Mensagem([&] { dao.inserir(c); }).rfind("Ocorreu um erro ao tentar inserir os dados da TCompprodDaoImpl.\rMotivo: ", 0), 0u);
}

TEST_F(SatelitesTest, EstoqueDaVariacao) {
    // The last argument of buscarEstoqueVariacao is the grade kind, and it decides which stock row
    // is read and where the description comes from.
    TProdutoBO& bo = TProdutoBO::getInstancia();
    // No row, default grade: a new record named after the grade, zero stock, no branch.
    auto padrao = bo.buscarEstoqueVariacao("000001", "01", "0000", 2);
    ASSERT_TRUE(padrao);
    EXPECT_EQ(padrao->Codprod, "000001");
    EXPECT_EQ(padrao->Codgrade, "0000");
    EXPECT_EQ(padrao->DescricaoGrade, "GRADE PADRÃO");
    EXPECT_EQ(padrao->Estoque, 0);
    EXPECT_EQ(padrao->Codempresa, "");

    // Kind 4: the "0000" row relabelled.
    Compprod("000001", "01", "0000", 8);
    Executa("INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0102', 'Azul M')");
    auto compartilhada = bo.buscarEstoqueVariacao("000001", "01", "0102", 4);
    EXPECT_EQ(compartilhada->Codgrade, "0102");
    EXPECT_EQ(compartilhada->Estoque, 8);
    EXPECT_EQ(compartilhada->DescricaoGrade, "Azul M");
    // Same grade, but kind 3 doesn't borrow from "0000": the stock is 0 although kind 4 has just
    // returned 8. The description still comes from GRADE.
    auto propria = bo.buscarEstoqueVariacao("000001", "01", "0102", 3);
    EXPECT_EQ(propria->Estoque, 0);  // its own row, absent
    EXPECT_EQ(propria->DescricaoGrade, "Azul M");

    // Kind 5: two subgrades, or no description when one is missing.
    Compprod("000001", "01", "0102", 3);
    Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('01', 'Azul', 1)");
    // Kind 5 splits 0102 into 01 for division type 1 and 02 for type 2. With 02 missing the
    // description stays empty, even though GRADE holds "Azul M" for the whole code.
    auto meia = bo.buscarEstoqueVariacao("000001", "01", "0102", 5);
    EXPECT_EQ(meia->Estoque, 3);
    EXPECT_EQ(meia->DescricaoGrade, "");
    Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('02', 'M', 2)");
    EXPECT_EQ(bo.buscarEstoqueVariacao("000001", "01", "0102", 5)->DescricaoGrade, "Azul M");

    // An empty grade code still yields a record, but a blank one: not even the product code is
    // filled in.
    auto vazia = bo.buscarEstoqueVariacao("000001", "01", "", 2);
    EXPECT_EQ(vazia->Codprod, "");
    EXPECT_EQ(vazia->DescricaoGrade, "");
}

} // namespace
