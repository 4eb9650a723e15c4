#include <gtest/gtest.h>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "general/cidades.h"
#include "support/testdb.h"

TEST(TCidadesDao, ReadsTheCityAndItsRatesWhenTheDatabaseHasThem) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO, CODSIAFI, ALIQIRRF, ALIQIRRFPROD) "
                       "VALUES ('0001', 'São Paulo', 'SP', '3550308', '7107', 1.5, 2.5)");
    TCidadesDao dao(*con);
    auto c = dao.RetornaCidade("0001");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Cidade, "São Paulo");
    EXPECT_EQ(c->Estado, "SP");
    EXPECT_EQ(c->Codmunicipio, "3550308");
    EXPECT_EQ(c->GetCodsiafi(), "7107");
    EXPECT_DOUBLE_EQ(c->AliqIRRF, 1.5);
    EXPECT_DOUBLE_EQ(c->AliqIRRFProd, 2.5);
    EXPECT_EQ(dao.RetornaCidade("0002"), nullptr);

    auto m = dao.buscarPorMunicipio("3550308");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Codcidade, "0001");
    EXPECT_DOUBLE_EQ(m->AliqIRRFProd, 2.5);
    EXPECT_EQ(dao.buscarPorMunicipio("9999999"), nullptr);
}

TEST(TCidadesDao, OlderDatabasesReadRatesAsZero) {
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) "
                       "VALUES ('0001', 'Campinas', 'SP', '3509502')");
    {
        TCidadesDao dao(*con);
        auto c = dao.RetornaCidade("0001");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Cidade, "Campinas");
        EXPECT_EQ(c->AliqIRRF, 0);
        EXPECT_EQ(c->AliqIRRFProd, 0);
    }
    con->Close();
    con = db.Connect();
    con->ExecuteDirect("ALTER TABLE CIDADES ADD ALIQIRRF DOUBLE PRECISION");
    con->ExecuteDirect("UPDATE CIDADES SET ALIQIRRF = 3");
    TCidadesDao dao(*con);
    auto c = dao.RetornaCidade("0001");
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->AliqIRRF, 3);
    EXPECT_EQ(c->AliqIRRFProd, 0);
}

TEST(TCidadesDao, InsertsACityAndReportsFailures) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCidadesDao dao(*con);
    TCidades c;
    c.Codcidade = "0009";
    c.Cidade = "Santos";
    c.Estado = "SP";
    c.Codmunicipio = "3548500";
    c.Codsiafi = "7071";
    c.AliqIRRF = 1.25;
    ASSERT_TRUE(dao.inserir(c));
    auto lida = dao.buscarPorMunicipio("3548500");
    ASSERT_NE(lida, nullptr);
    EXPECT_EQ(lida->Cidade, "Santos");
    EXPECT_EQ(lida->Codsiafi, "7071");
    EXPECT_DOUBLE_EQ(lida->AliqIRRF, 1.25);
    try {
        dao.inserir(c);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TCidadesDao.\rMotivo: ", 0), 0u);
    }
}

TEST(TCidadesBO, ReadsOnTheSharedConnection) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('0001', 'Campinas')");
    TConexao::getInstancia().setConexao(con.get());
    EXPECT_EQ(&TCidadesBO::getInstancia(), &TCidadesBO::get());
    auto c = TCidadesBO::get().buscar("0001");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Cidade, "Campinas");
    TConexao::ResetInstance();
}

TEST(TPaisesDao, FindsBrazilByItsName) {
    const std::pair<const char*, const char*> casos[] = {
        {"BRASIL", "1058"},
        {"República Federativa do Brasil", "1058"},
        {"brasil", "1058"},
        {"ARGENTINA", ""},
    };
    for (const auto& [nome, esperado] : casos) {
        mvtest::TestDatabase db;
        auto con = db.Connect();
        con->ExecuteDirect(std::string("INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('") +
                           (std::string(esperado).empty() ? "0639" : esperado) + "', '" + nome + "')");
        TPaisesDao dao(*con);
        EXPECT_EQ(dao.codigoBrasil(), esperado) << nome;
    }
}

TEST(TCepDAO, ReadsThePostalCode) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, BAIRRO2, UF, TIPOLOC, CODCIDADE) "
                       "VALUES ('13010-000', 'Rua A', 'Campinas', 'Centro', 'Cambuí', 'SP', 'Rua', '0001')");
    TCepDAO dao(*con);
    auto cep = dao.buscar("13010-000");
    ASSERT_NE(cep, nullptr);
    EXPECT_EQ(cep->Rua, "Rua A");
    EXPECT_EQ(cep->GetCidade(), "Campinas");
    EXPECT_EQ(cep->Bairro2, "Cambuí");
    EXPECT_EQ(cep->Uf, "SP");
    EXPECT_EQ(cep->Tipoloc, "Rua");
    EXPECT_EQ(cep->Codcidade, "");  // this form does not join the cities
    EXPECT_EQ(dao.buscar("13010000"), nullptr);
}

TEST(AliquotaIssProduto, RateOfTheBranchMunicipality) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, CODMUNICIPIO) VALUES ('0001', 'Campinas', '3509502')");
    con->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, CODCIDADE) VALUES ('001', '0001')");
    con->ExecuteDirect("INSERT INTO LISTASERVICOSNFSE (CODMUNICIPIO, CODATIVIDADE, ALIQUOTAISS) VALUES ('3509502', '1401', 2.5)");
    con->ExecuteDirect("INSERT INTO LISTASERVICOSNFSE (CODMUNICIPIO, CODATIVIDADE, ALIQUOTAISS) VALUES ('3509502', '1402', 0)");
    con->ExecuteDirect("INSERT INTO LISTASERVICOSNFSE (CODMUNICIPIO, CODATIVIDADE) VALUES ('3509502', '1403')");
    con->ExecuteDirect("INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODATIVIDADE) VALUES ('S1', '3509502', '1401')");
    con->ExecuteDirect("INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODATIVIDADE) VALUES ('S2', '3509502', '1402')");
    con->ExecuteDirect("INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODATIVIDADE) VALUES ('S3', '3509502', '1403')");
    con->ExecuteDirect("INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODATIVIDADE) VALUES ('S4', '9999999', '1401')");
    EXPECT_DOUBLE_EQ(AliquotaIssProduto(*con, "S1", "001"), 2.5);
    EXPECT_DOUBLE_EQ(AliquotaIssProduto(*con, "S2", "001"), 0);
    EXPECT_DOUBLE_EQ(AliquotaIssProduto(*con, "S3", "001"), -1);
    EXPECT_DOUBLE_EQ(AliquotaIssProduto(*con, "S4", "001"), -1);
    EXPECT_DOUBLE_EQ(AliquotaIssProduto(*con, "S1", "002"), -1);
}
