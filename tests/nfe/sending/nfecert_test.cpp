/*
 * Checks the certificate settings kept in NFECERT by branch and machine serial, from lookup to
 * writing back. The fixture creates a test database, hands its connection to TConexao and inserts
 * one row each for two branches. Lookups go through TCertificadoDigitalBO, RetornaTextoCertificado
 * and TNfecertDao; FGravaIniCertificado does the writing. The connection, the business object and
 * the session are process-wide singletons, so they are reset before the next test can see them.
 */
#include "nfe/sending/nfecert.h"

#include <gtest/gtest.h>

#include "core/conexao.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/assinador.h"
#include "pasta.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

class NfecertTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Declared after db, so it is destroyed first and closes before its database goes.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void SetUp() override {
        // Hands over a raw pointer while con stays the owner; TearDown must reset TConexao before
        // con is destroyed.
        TConexao::getInstancia().setConexao(con.get());
        TCertificadoDigitalBO::ResetInstance();
        con->ExecuteDirect("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, TEXTOCERTIFICADO, CERTIFICADOA3, SERIECERTIFICADO) "
                           "VALUES ('01', 'MAQ1', '[NFe]\nA=1', 'S', 'ABC123')");
        // This branch has a row for another machine only, with a lower-case "s" and no certificate
        // series.
        con->ExecuteDirect("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, TEXTOCERTIFICADO, CERTIFICADOA3) "
                           "VALUES ('02', 'OUTRA', '[NFe]\nB=2', 's')");
    }
    void TearDown() override {
        TCertificadoDigitalBO::ResetInstance();
        TConexao::ResetInstance();
    }
};

TEST_F(NfecertTest, TheMachinesRowElseTheBranchsFirst) {
    auto& bo = TCertificadoDigitalBO::get();
    auto c = bo.RetornaCertificado("01", "MAQ1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->TextoCertificado, "[NFe]\nA=1");
    EXPECT_EQ(c->SerieCertificado, "ABC123");
    // Branch 02 has no row for MAQ1, so the lookup falls back to the row of OUTRA.
    auto outra = bo.RetornaCertificado("02", "MAQ1");
    ASSERT_TRUE(outra);
    EXPECT_EQ(outra->SerialHD, "OUTRA");
    EXPECT_FALSE(bo.RetornaCertificado("03", "MAQ1"));
    EXPECT_FALSE(bo.RetornaCertificado("  ", "MAQ1"));
}

TEST_F(NfecertTest, OnlyAnExactSMeansA3) {
    auto& bo = TCertificadoDigitalBO::get();
    // The machine is unknown, so the answer comes from the branch's row for MAQ1, which holds "S".
    EXPECT_TRUE(bo.CertificadoA3("01", "QUALQUER"));
    EXPECT_FALSE(bo.CertificadoA3("02", "OUTRA"));  // "s"
    EXPECT_FALSE(bo.CertificadoA3("03", "MAQ1"));
    EXPECT_FALSE(bo.CertificadoA3("", "MAQ1"));
}

TEST_F(NfecertTest, DatabaseErrorsAreWrapped) {
    con->ExecuteDirect("DROP TABLE NFECERT");
    try {
        TCertificadoDigitalBO::get().CertificadoA3("01", "MAQ1");
        FAIL();
    } catch (const plat::Exception& e) {
        // Only the start is compared: the outer message comes first, then the inner one, each
        // ended by a lone CR.
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível verificar tipo do certificado digital.\r"
                                              "Falha ao buscar os dados do certificado digital.\r",
                                              0),
                  0u)
            << e.what();
    }
    // Unlike the lookup above, this function does not throw on the same error, and it clears what
    // the string held before.
    std::string texto = "x";
    RetornaTextoCertificado(*con, "01", texto);
    EXPECT_EQ(texto, "");
}

TEST_F(NfecertTest, TextOfThisMachineElseOfTheBranch) {
    TSessao::getInstancia().setSerialMaquina("MAQ1");
    std::string texto;
    RetornaTextoCertificado(*con, "01", texto);
    EXPECT_EQ(texto, "[NFe]\nA=1");
    RetornaTextoCertificado(*con, "02", texto);
    EXPECT_EQ(texto, "[NFe]\nB=2");
    // After a reset nobody has set a serial, yet the session supplies one that is not empty and is
    // the same on a second reading.
    TSessao::ResetInstance();
    EXPECT_FALSE(TSessao::getInstancia().getSerialMaquina().empty());
    EXPECT_EQ(TSessao::getInstancia().getSerialMaquina(), TSessao::getInstancia().getSerialMaquina());
    TSessao::ResetInstance();
}

// The signer's settings file goes back to the machine's row after each run; a base that cannot
// take it tells the user and the run goes on.
TEST_F(NfecertTest, TheSignersSettingsGoBackToTheMachinesRowAndAFailureIsShown) {
    nfetest::PastaTemporaria exe(true);
    // MAQ9 has no row yet, so the first run has to add one and the second has to change it.
    TSessao::getInstancia().setSerialMaquina("MAQ9");
    plat::ScopedRecordingMessages caixas;
    auto texto = [&] {
        plat::db::Query q(*con);
        // LIST joins the texts of all matching rows with "|", so a second row for this machine
        // would show in the comparison. Without rows it is null, read here as an empty string.
        q.SetSQL("SELECT LIST(TEXTOCERTIFICADO, '|') FROM NFECERT WHERE CODEMPRESA = '01' AND SERIALHD = 'MAQ9'");
        q.Open();
        return q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    };
    plat::WriteFileBytes(exe / assinador::kIniNFe, "[NFe]\nnomeCertificado=LOJA\n");
    TClassGerarXmlNfe::FGravaIniCertificado(*con, "01");
    EXPECT_EQ(texto(), "[NFe]\nnomeCertificado=LOJA\n");
    plat::WriteFileBytes(exe / assinador::kIniNFe, "[NFe]\nnomeCertificado=OUTRA\n");
    TClassGerarXmlNfe::FGravaIniCertificado(*con, "01");
    EXPECT_EQ(texto(), "[NFe]\nnomeCertificado=OUTRA\n");
    EXPECT_TRUE(caixas->shown.empty());

    con->ExecuteDirect("DROP TABLE NFECERT");
    EXPECT_NO_THROW(TClassGerarXmlNfe::FGravaIniCertificado(*con, "01"));
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(caixas->shown[0].text.rfind("Não foi possível abrir o arquivo .ini\r", 0), 0u) << caixas->shown[0].text;
    // Text must follow the fixed first line, so that the box says more than that the file failed.
    EXPECT_GT(caixas->shown[0].text.size(), std::string("Não foi possível abrir o arquivo .ini\r").size());
    TSessao::ResetInstance();
}

TEST(NfecertLegado, WithoutTheSerieColumnTheLookupsStillWork) {
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    // Leaves out SERIECERTIFICADO, which this older schema lacks; the lookup must then give an
    // empty series instead of failing.
    con->ExecuteDirect("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, CERTIFICADOA3) VALUES ('01', 'M', 'S')");
    auto c = TNfecertDao(*con).BuscarPorEmpresa("01");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->SerieCertificado, "");
    EXPECT_EQ(c->CertificadoA3, "S");
}

} // namespace
