// The return run on a server database, as the shop's user that does not own it: the indexes it
// may not measure are said in the daily log, once a run, and the run goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "platform/db/db.h"
#include "platform/log/log.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "support/servidorfb.h"

namespace fs = std::filesystem;

// Outside the anonymous namespace: the test programs are compiled in batches, in which a fixture
// of an anonymous type warns.
class EstatisticasRetornoServidor : public ::testing::Test {
protected:
    void SetUp() override {
        std::string motivo;
        servidor_ = mvtest::ServidorFirebird::Inicia(motivo);
        if (!servidor_) GTEST_SKIP() << motivo;
        arquivo_ = servidor_->CopiaModelo("retorno.fdb");
        log_ = fs::path(servidor_->Pasta()) / "log";
        fs::create_directories(log_);
        plat::DailyLog::Instance().SetFolder(log_.string());
    }
    void TearDown() override { plat::DailyLog::Instance().SetFolder(""); }
    std::unique_ptr<mvtest::ServidorFirebird> servidor_;
    std::string arquivo_;
    fs::path log_;
};

TEST_F(EstatisticasRetornoServidor, TheRunSaysInItsLogWhatItMayNotMeasure) {
    plat::db::Connection c(servidor_->Params(arquivo_));
    plat::ScopedRecordingMessages msgs;
    {
        TProcessaRetorno p(c);
        p.Arquivo = (fs::path(servidor_->Pasta()) / "nenhum.ret").string();
        EXPECT_FALSE(p.Executa());  // no file: the run stops after the statistics
    }
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text.rfind("Arquivo não foi localizado", 0), 0u) << msgs->shown.back().text;
    std::string log;
    for (const auto& f : fs::directory_iterator(log_)) log += plat::ReadFileBytes(f.path().string());
    const std::string linha = "TProcessaRetorno - Estatísticas dos índices: ";
    const std::size_t pos = log.find(linha);
    ASSERT_NE(pos, std::string::npos) << log;
    EXPECT_EQ(log.find(linha, pos + 1), std::string::npos) << log;
    EXPECT_NE(log.find("não medido(s) (no permission for ALTER access to TABLE "), std::string::npos) << log;
    c.Close();
}
