// The return run on a server database, as the shop's user that does not own it: stale figures it
// may not measure are said in the daily log, once a run and as a warning, and the run goes on;
// figures the owner left sound are read and said nothing of.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "platform/db/db.h"
#include "platform/db/statistics.h"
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
    // A run that stops after the statistics (no file); answers the daily log.
    std::string Corre(plat::db::Connection& c) {
        plat::ScopedRecordingMessages msgs;
        {
            TProcessaRetorno p(c);
            p.Arquivo = (fs::path(servidor_->Pasta()) / "nenhum.ret").string();
            EXPECT_FALSE(p.Executa());
        }
        EXPECT_FALSE(msgs->shown.empty());
        if (!msgs->shown.empty()) {
            EXPECT_EQ(msgs->shown.back().text.rfind("Arquivo não foi localizado", 0), 0u) << msgs->shown.back().text;
        }
        std::string log;
        if (fs::exists(log_))
            for (const auto& f : fs::directory_iterator(log_)) log += plat::ReadFileBytes(f.path().string());
        return log;
    }
    std::unique_ptr<mvtest::ServidorFirebird> servidor_;
    std::string arquivo_;
    fs::path log_;
};

TEST_F(EstatisticasRetornoServidor, TheRunSaysInItsLogWhatItMayNotMeasure) {
    plat::db::Connection c(servidor_->Params(arquivo_));
    mvtest::InsereTitulosReceber(c, 0, 50);  // rows on indexes made on the empty table: stale figures
    const std::string log = Corre(c);
    const std::string linha = "ALERTA TProcessaRetorno - Estatísticas dos índices: ";
    const std::size_t pos = log.find(linha);
    ASSERT_NE(pos, std::string::npos) << log;
    EXPECT_EQ(log.find("Estatísticas dos índices", pos + linha.size()), std::string::npos) << log;  // once
    EXPECT_NE(log.find("não medido(s) (no permission for ALTER access to TABLE "), std::string::npos) << log;
    // How to measure them: the maintenance command for this database and the run's tables, as the owner.
    EXPECT_NE(log.find("a manutenção deve rodar como o dono do banco de dados ou SYSDBA: mvdb statistics " +
                       servidor_->Params(arquivo_).database + " DOCUREC MOVIREC --user SYSDBA (senha em MV_DB_PASSWORD)."),
              std::string::npos)
        << log;
    c.Close();
}

TEST_F(EstatisticasRetornoServidor, RightAfterTheOwnerMeasuredTheRunOfAnotherUserSaysNothingOfThem) {
    {
        // The owner, on the file itself (before the server opens it): the receivables grown, then measured.
        plat::db::TConnectionParams dono;
        dono.database = arquivo_;
        dono.user = "SYSDBA";
        plat::db::Connection d(dono);
        mvtest::InsereTitulosReceber(d, 0, 50);
        EXPECT_GT(plat::db::RefreshIndexStatistics(d, {"DOCUREC", "MOVIREC"}), 1);
    }
    plat::db::Connection c(servidor_->Params(arquivo_));
    const std::string log = Corre(c);
    EXPECT_EQ(log.find("Estatísticas dos índices"), std::string::npos) << log;
    c.Close();
}
