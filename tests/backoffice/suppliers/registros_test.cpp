/*
 * Checks the tax partner registry, the B2B distributor registry and the SOAP description of the
 * B2B service. The database tests insert rows by plain SQL through one shared connection and read
 * them back through singletons that get the same connection. The global CodEmpresaLogada and the
 * session switch steer what those singletons answer, so a test sets them before it asks. The SOAP
 * test stands apart: it registers the interface and inspects the description held in memory.
 */
#include <gtest/gtest.h>

#include "core/inicio.h"
#include "platform/soap/remotable.h"
#include "records/parceirotributario.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "backoffice/suppliers/b2bservice.h"
#include "backoffice/suppliers/distribuidorb2b.h"

namespace {

class Registros : public ::testing::Test {
protected:
    void SetUp() override {
        con = db.Connect();
        CodEmpresaLogada = "001";
        TSessao::getInstancia().setUtilizaParceiroTributario(true);
    }
    void TearDown() override {
        // Goes before con.reset(): the singleton was given this raw connection pointer, and if it
        // lived on, the next test could meet a pointer to a freed connection.
        TParceiroTributarioBO::DestroyInstancia();
        TSessao::getInstancia().setUtilizaParceiroTributario(false);
        CodEmpresaLogada.clear();
        con.reset();
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }

    mvtest::TestDatabase db;
    // Declared after db, so it is also destroyed before db when the fixture goes.
    std::unique_ptr<plat::db::Connection> con;
};

// The conditions change one at a time on the same reference: branch '001' has no row, '002' has a
// row with code 0, '003' has code 77.
TEST_F(Registros, TaxPartnerNeedsARowACodeAndTheSwitch) {
    auto& bo = TParceiroTributarioBO::getInstancia(con.get());
    EXPECT_FALSE(bo.possuiParceiroTributario());  // no row
    Exec("INSERT INTO PARCEIROTRIBUTARIO (CODEMPRESA, CODOPER, CODIGO_PARCEIRO_TRIBUTARIO) VALUES ('002', '5102', 0)");
    Exec("INSERT INTO PARCEIROTRIBUTARIO (CODEMPRESA, CODOPER, CODIGO_PARCEIRO_TRIBUTARIO) VALUES ('003', '5405', 77)");
    CodEmpresaLogada = "002";
    EXPECT_FALSE(bo.possuiParceiroTributario());  // code 0
    CodEmpresaLogada = "003";
    EXPECT_TRUE(bo.possuiParceiroTributario());   // read again for the new branch
    EXPECT_EQ(bo.getParceiroTributario().CodOper, "5405");
    // The row of '003' with code 77 is still there, so this false can come from the switch alone.
    TSessao::getInstancia().setUtilizaParceiroTributario(false);
    EXPECT_FALSE(bo.possuiParceiroTributario());  // switch off
}

TEST_F(Registros, TaxPartnerBranchWithTrailingSpacesAndAQuote) {
    // The stored branch is '01' plus a blank, while '01' is asked for, so the match has to ignore
    // trailing blanks.
    Exec("INSERT INTO PARCEIROTRIBUTARIO (CODEMPRESA, CODOPER, CODIGO_PARCEIRO_TRIBUTARIO) VALUES ('01 ', '5102', 9)");
    CodEmpresaLogada = "01";
    EXPECT_TRUE(TParceiroTributarioBO::getInstancia(con.get()).possuiParceiroTributario());
    TParceiroTributarioDao dao(*con);
    // No row matches, yet buscar returns an object that can be dereferenced, with code 0 instead
    // of a null pointer.
    EXPECT_EQ(dao.buscar("0'1")->Codigo_Parceiro_Tributario, 0);  // a quote is only a character
    EXPECT_EQ(dao.buscar("01")->Codigo_Parceiro_Tributario, 9);
    // A separate instance has its own record.
    auto outro = TParceiroTributarioBO::NovaInstancia(con.get());
    EXPECT_EQ(outro->getParceiroTributario().Codigo_Parceiro_Tributario, 9);
}

class B2B : public Registros {
protected:
    // The base SetUp runs first because it opens the connection that Exec uses.
    void SetUp() override {
        Registros::SetUp();
        Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('030', '30 DIAS')");
        Exec("INSERT INTO DISTRIBUIDORB2B (CODIGODISTRIBUIDOR, NOMEDISTRIBUIDOR, TIPODISTRIBUIDOR, CODFORNEC, CODEMPRESA) "
             "VALUES (1, 'ATACADO UM', 1, '000010', '002')");
        Exec("INSERT INTO DISTRIBUIDORB2B (CODIGODISTRIBUIDOR, NOMEDISTRIBUIDOR, TIPODISTRIBUIDOR, CODFORNEC, CODEMPRESA) "
             "VALUES (2, 'ATACADO DOIS', 1, '000020', '001')");
        Exec("INSERT INTO PRAZOSB2B VALUES (1, 10, 'TRINTA', '030')");
        // Term 11 points to '999', which has no CONDPAG row; this is the row the term list must
        // leave out.
        Exec("INSERT INTO PRAZOSB2B VALUES (1, 11, 'SEM PRAZO NOSSO', '999')");
        Exec("INSERT INTO DADOSINTEGRACAOB2B VALUES (1, 'CHPAC', 'ABC')");
    }
};

TEST_F(B2B, DistributorOfAnyCompanyAndOfOne) {
    auto& bo = TDistribuidorB2BBO::getInstancia(con.get());
    EXPECT_TRUE(bo.existeDistribuidor("000010"));
    EXPECT_FALSE(bo.existeDistribuidor("000011"));
    // existeDistribuidor looks at the supplier alone, but this call also compares the company: the
    // row belongs to '002', so '001' gets null.
    EXPECT_EQ(bo.getDistribuidor("000010", "001", false), nullptr);  // another company's row
    auto d = bo.getDistribuidor("000010", "002", true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->NomeDistribuidor, "ATACADO UM");
    ASSERT_NE(d->Prazos, nullptr);
    ASSERT_EQ(d->Prazos->Count(), 1);  // the term without CONDPAG is not read
    EXPECT_EQ(d->Prazos->Items(0)->DescPrazoMirvano, "30 DIAS");
    ASSERT_EQ(d->DadosIntegracao->Count(), 1);
    EXPECT_EQ(d->DadosIntegracao->Items(0)->Valor, "ABC");
    // Without terms and integration data: no term list, an empty data list.
    auto d2 = bo.getDistribuidor("000020", "", true);
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->Prazos, nullptr);
    ASSERT_NE(d2->DadosIntegracao, nullptr);
    EXPECT_EQ(d2->DadosIntegracao->Count(), 0);
    EXPECT_FALSE(bo.existeDistribuidor("0'OR'1"));
}

TEST(B2BService, RegisteredOnceWithActionsAndTypes) {
    b2bservice::RegistraServiceSoap();
    // The repeat call must add nothing: had it appended its operations again, the 16 counted below
    // would be 32.
    b2bservice::RegistraServiceSoap();
    const auto* i = plat::soap::FindInterface("ServiceSoap");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->operations.size(), 16u);
    EXPECT_EQ(i->SoapActionOf("consultarPreco"), std::string(b2bservice::kNamespace) + "consultarPreco");
    EXPECT_EQ(i->FindOperation("cadastrarCliente")->parameters.size(), 13u);
    const auto* estoque = plat::soap::FindType("Estoque", b2bservice::kNamespace);
    ASSERT_NE(estoque, nullptr);
    EXPECT_EQ(estoque->fields.size(), 3u);
    const auto* retorno = plat::soap::FindType("Retorno", b2bservice::kNamespace);
    ASSERT_NE(retorno, nullptr);
    // Eleven fields of its own plus the inherited ones make 14. Position 0 is checked as well, so
    // the order of the list counts and not just its size.
    EXPECT_EQ(retorno->AllFields().size(), 14u);  // three inherited
    EXPECT_EQ(retorno->AllFields()[0]->name, "StatusToken");
}

} // namespace
