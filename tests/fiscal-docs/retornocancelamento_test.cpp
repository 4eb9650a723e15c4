/*
 * Checks how the answer file of an NF-e cancellation becomes the text shown to the user. The
 * fixture makes a folder and a database per test, Resposta writes an answer with the wanted cStat,
 * and FRetornoCancelamento gets only its path, so the connection has to reach it through the
 * TConexao singleton. A registered cancellation gives an empty text, any other status tested gives
 * a message, and a missing file raises an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/conexao.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/log.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "support/testdb.h"

namespace {

class RetornoCancelamentoTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    // Process id and test name together keep test processes running side by side out of each
    // other's folder.
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("mvretcanc" + std::to_string(::getpid()) +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::create_directories(pasta);
        nfelog::Reinicia();
        nfelog::DefinePasta((pasta / "log").string());
        TConexao::getInstancia().setConexao(cn.get());
    }
    void TearDown() override {
        // The singleton was given the raw pointer of cn, so it is reset here, before the fixture's
        // members are destroyed.
        TConexao::ResetInstance();
        nfelog::Reinicia();
        nfelog::DefinePasta("");
        std::filesystem::remove_all(pasta);
    }
    std::string Resposta(const std::string& cStat) {
        const std::string p = (pasta / ("ret" + cStat + ".xml")).string();
        plat::WriteFileBytes(p, "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><retEvento><infEvento>"
                                "<cStat>" + cStat + "</cStat><xMotivo>Motivo " + cStat +
                                    "</xMotivo><chNFe>3515</chNFe><nSeqEvento>1</nSeqEvento>"
                                    "</infEvento></retEvento></retEnvEvento>");
        return p;
    }
};

TEST_F(RetornoCancelamentoTest, RegisteredCancellationsAnswerNothing) {
    EXPECT_EQ(TClassGerarXmlNfe::FRetornoCancelamento(Resposta("135")), "");
    EXPECT_EQ(TClassGerarXmlNfe::FRetornoCancelamento(Resposta("155")), "");
}

TEST_F(RetornoCancelamentoTest, OtherStatusGivesTheUserMessageOnce) {
    EXPECT_EQ(TClassGerarXmlNfe::FRetornoCancelamento(Resposta("101")), "Status: 101 - Motivo 101");
    // With a row for the code, MENSAGEMAMIGAVEL replaces the answer's own xMotivo: 573 gives "Já
    // cancelada." and not "Motivo 573".
    cn->ExecuteDirect("INSERT INTO MENSAGENSNFE (ID, CODIGO, MENSAGEMAMIGAVEL) VALUES (1, '573', 'Já cancelada.')");
    EXPECT_EQ(TClassGerarXmlNfe::FRetornoCancelamento(Resposta("573")), "Status: 573 - Já cancelada.");
}

TEST_F(RetornoCancelamentoTest, MissingAnswerNamesTheFile) {
    const std::string falta = (pasta / "nada.xml").string();
    try {
        TClassGerarXmlNfe::FRetornoCancelamento(falta);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_NE(std::string(e.what()).find(falta), std::string::npos);
    }
}

} // namespace
