/*
 * Checks plat::DailyLog by logging lines and reading back the files it leaves in a temporary
 * folder. plat::ScopedClock fixes the time where a file name or time stamp has to be predicted.
 * The tests cover the line layout and the change of file with the date, the default folder, an
 * unwritable folder, and several threads sharing one log.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"

namespace {

class DailyLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "mvlog-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // The clock does not belong to the fixture, so it is put back here lest a fixed time
        // outlive its test.
        plat::Clock::Reset();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(DailyLogTest, OneFilePerDayWithTheLineLayout) {
    plat::DailyLog log(dir_ + "/log");
    int tid = plat::CurrentThreadId();
    {
        plat::ScopedClock clock(plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250));
        log.Debug("TConexao", "Inicio FGrava_MvGeral [funcoes]");
        log.Info("TSincronizacao", "ação concluída");
    }
    {
        // One second past midnight on the next day: the same object must move to a new file. The 5
        // milliseconds are padded to 005.
        plat::ScopedClock clock(plat::EncodeDateTime(2024, 3, 6, 0, 0, 1, 5));
        log.Error("TDmFireBird", "falhou");
        log.Warning("TProcessaRetorno", "índices não medidos");
    }
    std::string t = std::to_string(tid);
    EXPECT_EQ(plat::ReadFileBytes(dir_ + "/log/2024-03-05.log"),
              "14:03:07.250 [" + t + "] DEBUG TConexao - Inicio FGrava_MvGeral [funcoes]\r\n"
              "14:03:07.250 [" + t + "] INFO TSincronizacao - ação concluída\r\n");
    EXPECT_EQ(plat::ReadFileBytes(dir_ + "/log/2024-03-06.log"),
              "00:00:01.005 [" + t + "] ERRO TDmFireBird - falhou\r\n"
              "00:00:01.005 [" + t + "] ALERTA TProcessaRetorno - índices não medidos\r\n");
    EXPECT_EQ(log.FileName(plat::EncodeDate(2024, 3, 5)), dir_ + "/log/2024-03-05.log");
}

TEST_F(DailyLogTest, TheDefaultFolderIsLogBesideTheExecutable) {
    ::setenv("MV_EXE_DIR", dir_.c_str(), 1);
    plat::DailyLog log;
    EXPECT_EQ(log.Folder(), dir_ + "/log");
    log.Info("T", "x");
    ::unsetenv("MV_EXE_DIR");
    EXPECT_EQ(plat::ListDirectory(dir_ + "/log").size(), 1u);
    EXPECT_EQ(&plat::DailyLog::Instance(), &plat::DailyLog::Instance());
}

TEST_F(DailyLogTest, NeverRaisesWhenTheFolderCannotBeWritten) {
    plat::WriteFileBytes(dir_ + "/arquivo", "");
    plat::DailyLog log(dir_ + "/arquivo/log");   // a folder under a file cannot exist
    EXPECT_NO_THROW(log.Error("T", "perdida"));
    // The same object logs again once it has a usable folder, which it creates itself, so an
    // earlier failure leaves no lasting effect.
    log.SetFolder(dir_ + "/outra");
    log.Info("T", "gravada");
    EXPECT_EQ(plat::ListDirectory(dir_ + "/outra").size(), 1u);
}

TEST_F(DailyLogTest, LinesFromSeveralThreadsStayWhole) {
    plat::DailyLog log(dir_);
    // Stays in force until after the joins, so all the threads write to the file of this one date.
    plat::ScopedClock clock(plat::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0));
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                log.Info("T" + std::to_string(t), "linha " + std::to_string(i) + std::string(100, 'x'));
        });
    for (auto& th : threads) th.join();

    std::vector<std::string> lines = plat::SplitLines(plat::ReadFileBytes(dir_ + "/2024-03-05.log"));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> seen;
    for (const std::string& l : lines) {
        std::size_t dash = l.find(" - linha ");
        ASSERT_NE(dash, std::string::npos) << l;
        // The 100 x must run exactly to the end of the line; bytes mixed in from another thread
        // would change the count.
        EXPECT_EQ(l.size() - l.find(std::string(100, 'x')), 100u) << l;
        std::size_t tpos = l.rfind(" T", dash);
        // Builds a key such as T3/17: dash + 9 skips the nine characters of " - linha ", and the
        // first x ends the number.
        seen.insert(l.substr(tpos + 1, dash - tpos - 1) + "/" + l.substr(dash + 9, l.find('x') - dash - 9));
    }
    // The set drops repeats, so 8 * 200 = 1600 different keys mean that no line was lost or
    // doubled.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

} // namespace
