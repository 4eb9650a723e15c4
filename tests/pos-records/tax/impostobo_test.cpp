/*
 * Checks that TImpostoBO loads the parameters of a company on the first getInstancia call and
 * keeps them for later calls. Rows therefore have to be inserted, or tables dropped, before that
 * call. The messages shown during the load are recorded, because a failure is reported as a
 * warning and not thrown. A last test checks the single instance of TProdutoBO.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "pos-records/parameters/parafat.h"
#include "pos-records/products/produtobo.h"
#include "pos-records/tax/impostobo.h"
#include "records/filiais.h"
#include "records/paranf.h"
#include "records/parametros.h"
#include "support/testdb.h"

namespace {

class ImpostoBOTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance outlives a test and ignores the arguments of later calls, so one left over
        // would answer with another test's company and rows.
        TImpostoBO::ResetInstance();
        conexao_ = banco_.Connect();
    }
    void TearDown() override {
        // The instance goes first because it was obtained with this connection, which is closed on
        // the next line.
        TImpostoBO::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(ImpostoBOTest, CarregaOsParametrosDaEmpresaNaPrimeiraVez) {
    plat::ScopedRecordingMessages mensagens;
    Executa("INSERT INTO FILIAIS (CODEMPRESA, ESTADO, REGIMETRIBUTARIO) VALUES ('001', 'SP', 'S')");
    Executa("INSERT INTO PARACAD (ANOBASE) VALUES ('2026')");
    Executa("INSERT INTO PARANF (CODEMPRESA, USARATEIOCXACENTROCUSTO) VALUES ('001', 'S')");
    Executa("INSERT INTO PARANFSE (CODEMPRESA, DIRETORIOXML) VALUES ('001', 'xml')");
    Executa("INSERT INTO PARANFE (CODEMPRESA, CODREGTRIBUT) VALUES ('001', '1')");
    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_GERARDIFALSIMPLESNACIONAL', 'S', 'SP;RJ')");
    Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
            "VALUES ('001', 'INFORMAIPIOUTRASDESPEDASDECRETO7212_2010', 'I', 1)");

    TImpostoBO& bo = TImpostoBO::getInstancia(*conexao_, "001");
    EXPECT_TRUE(mensagens->shown.empty());
    ASSERT_TRUE(bo.getFilial());
    EXPECT_EQ(bo.getFilial()->Estado, "SP");
    ASSERT_TRUE(bo.getParacad());
    EXPECT_EQ(bo.getParacad()->Anobase, "2026");
    ASSERT_TRUE(bo.getParanf());
    EXPECT_EQ(bo.getParanf()->UsaRateioCxaCentroCusto, "S");
    ASSERT_TRUE(bo.getParanfse());
    EXPECT_EQ(bo.getParanfse()->Diretorioxml, "xml");
    ASSERT_TRUE(bo.getParanfe());
    EXPECT_EQ(bo.getParanfe()->Codregtribut, "1");
    EXPECT_FALSE(bo.getParatlm());  // no row
    EXPECT_EQ(bo.getUfGerarDifalSimplesNacional(), "SP;RJ");
    // The flag is stored as the integer 1 and read as true; in the failure test below, where no
    // row exists, it reads as false.
    EXPECT_TRUE(bo.getInformaIpiOutrasDespesasDecreto7212_2010());

    // Later calls keep the first company.
    EXPECT_EQ(&TImpostoBO::getInstancia(*conexao_, "002"), &bo);
    EXPECT_EQ(bo.getCodEmpresa(), "001");
}

TEST_F(ImpostoBOTest, FalhaAvisaEDeixaOQueFaltaVazio) {
    plat::ScopedRecordingMessages mensagens;
    Executa("INSERT INTO PARACAD (ANOBASE) VALUES ('2026')");
    // Without its table the PARANF query fails during the load, while PARACAD has a row that can
    // still be read.
    Executa("DROP TABLE PARANF");
    TImpostoBO& bo = TImpostoBO::getInstancia(*conexao_, "001");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(mensagens->shown[0].text.rfind("Ocorreu um erro ao carregar os dados:\rMotivo: ", 0), 0u)
        << mensagens->shown[0].text;
    // What could be loaded is kept despite the failure, so callers must test each record for
    // presence. FILIAIS received no row here, so the branch would be empty in any case.
    EXPECT_TRUE(bo.getParacad());
    EXPECT_FALSE(bo.getParanf());
    EXPECT_FALSE(bo.getFilial());
    EXPECT_FALSE(bo.getInformaIpiOutrasDespesasDecreto7212_2010());
}

TEST(ProdutoBO, UmaInstanciaPorProcesso) {
    EXPECT_EQ(&TProdutoBO::getInstancia(), &TProdutoBO::get());
}

} // namespace
