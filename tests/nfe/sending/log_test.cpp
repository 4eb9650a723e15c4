/*
 * Checks the line layout, the switch, the file name, the threading and the retries of the log
 * reached through IniciaLog and RetornaLog. That log is one object shared by the process and made
 * by the first call to either function. Tests therefore drop it with nfelog::Reinicia and choose a
 * folder with DefinePasta before making the next one. Reinicia also writes the closing line, so a
 * file is read only after it.
 */
#include "nfe/sending/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "pasta.h"

namespace {

class NfeLogTest : public ::testing::Test {
protected:
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("mvnfelog" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::remove_all(pasta);
        // A log left by an earlier test would keep its own name and switch, so it is dropped
        // before the folder is set.
        nfelog::Reinicia();
        nfelog::DefinePasta(pasta.string());
    }
    void TearDown() override {
        // Dropping the log first lets its closing line go out while the folder still exists.
        nfelog::Reinicia();
        nfelog::DefinePasta("");
        std::filesystem::remove_all(pasta);
    }
    // Splits the file at CR LF and leaves the terminators out: "a\r\nb\r\n" gives a and b with pos
    // at 6, the size of the text. A rest without a terminator leaves pos short of the size and
    // fails the check.
    std::vector<std::string> Linhas(const std::string& arquivo) {
        std::vector<std::string> r;
        std::string t = plat::ReadFileBytes(arquivo);
        std::size_t pos = 0, fim;
        while ((fim = t.find("\r\n", pos)) != std::string::npos) {
            r.push_back(t.substr(pos, fim - pos));
            pos = fim + 2;
        }
        EXPECT_EQ(pos, t.size()) << "every line ends in CR LF";
        return r;
    }
};

TEST(NfeLogLinha, Layout) {
    // 0x1a2b comes out as eight upper-case hex digits, the level is padded to 7 characters, and an
    // empty class name becomes an asterisk padded to 32.
    EXPECT_EQ(TLog::FormataLinha("2025-03-01 10:00:00", 0x1a2b, 1, {}, "texto"),
              "2025-03-01 10:00:00 00001A2B INFO   : [*" + std::string(31, ' ') + "] texto");
    EXPECT_EQ(TLog::FormataLinha("d", 1, 3, "TClasse", "x"),
              "d 00000001 ERRO   : [TClasse                         ] x");
    // 32 is a minimum width: a name of 32 characters gets no padding and one of 40 is kept whole.
    const std::string c32(32, 'C'), c40(40, 'C');
    EXPECT_EQ(TLog::FormataLinha("d", 1, 0, c32, "x"), "d 00000001 DEBUG  : [" + c32 + "] x");
    EXPECT_EQ(TLog::FormataLinha("d", 1, 2, c40, "x"), "d 00000001 ALERTA : [" + c40 + "] x");
    // Level 7 lies outside the 0 to 3 used above and reads ERRO without the padding that level 3
    // gets.
    EXPECT_EQ(TLog::FormataLinha("d", 1, 7, {}, "x"), "d 00000001 ERRO : [*" + std::string(31, ' ') + "] x");
}

TEST_F(NfeLogTest, FirstCallDecidesNameAndSwitch) {
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 1, 23, 59, 59, 0));
    RetornaLog();
    IniciaLog("NFe", "S");  // too late: the log stays off
    RetornaLog().Info("não aparece");
    EXPECT_FALSE(RetornaLog().Ligado());
    EXPECT_FALSE(std::filesystem::exists(pasta / "LogNFe20250301.txt"));

    nfelog::Reinicia();
    // Near misses of "S" in case or length leave the log off. Reinicia is needed in each round,
    // since otherwise the first call would decide for both.
    for (const char* quase : {"s", "Sim"}) {
        IniciaLog("NFe", quase);
        EXPECT_FALSE(RetornaLog().Ligado()) << quase;
        nfelog::Reinicia();
    }
}

TEST_F(NfeLogTest, WritesLinesIntoTheFileOfItsCreationDay) {
    {
        // The block ends this clock before the next one is installed. The log is made one second
        // before midnight, so its file keeps the name of 1 March while later lines carry the date
        // of 2 March.
        plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 1, 23, 59, 59, 0));
        IniciaLog("NFe", "S");
    }
    const std::string arquivo = (pasta / "LogNFe20250301.txt").string();
    EXPECT_EQ(RetornaLog().NomeArquivo(), arquivo);
    plat::ScopedClock depois(plat::EncodeDateTime(2025, 3, 2, 0, 0, 5, 0));
    RetornaLog().Info("Entrando");
    RetornaLog().Erro("Falhou");
    // Writes the closing line, the fourth one expected below.
    nfelog::Reinicia();
    auto linhas = Linhas(arquivo);
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[0].substr(0, 20), "2025-03-01 23:59:59 ");
    EXPECT_NE(linhas[0].find(" INFO   : [*" + std::string(31, ' ') + "] **** Log iniciado ****"), std::string::npos) << linhas[0];
    EXPECT_EQ(linhas[1].substr(0, 20), "2025-03-02 00:00:05 ");
    EXPECT_NE(linhas[1].find(" INFO   : [*" + std::string(31, ' ') + "] Entrando"), std::string::npos);
    EXPECT_NE(linhas[2].find(" ERRO   : [*" + std::string(31, ' ') + "] Falhou"), std::string::npos);
    EXPECT_NE(linhas[3].find("**** Log finalizado ****"), std::string::npos);
}

TEST_F(NfeLogTest, LinesOfManyThreadsNeverInterleave) {
    // Must come before the threads start: a first call to RetornaLog would make a log that is
    // switched off.
    IniciaLog("Fios", "S");
    std::vector<std::thread> fios;
    for (int t = 0; t < 4; ++t)
        fios.emplace_back([t] {
            // A thread repeats a single letter, so a line mixed from two threads would show two
            // letters.
            for (int i = 0; i < 50; ++i) RetornaLog().Info(std::string(200, static_cast<char>('a' + t)));
        });
    for (auto& f : fios) f.join();
    const std::string arquivo = RetornaLog().NomeArquivo();
    nfelog::Reinicia();
    auto linhas = Linhas(arquivo);
    // 4 threads times 50 lines, plus the opening and the closing line, make 202.
    ASSERT_EQ(linhas.size(), 202u);
    // Skips the first and last lines, which are not the threads' own.
    for (std::size_t i = 1; i + 1 < linhas.size(); ++i) {
        const std::string corpo = linhas[i].substr(linhas[i].find("] ") + 2);
        EXPECT_EQ(corpo, std::string(200, corpo[0]));
    }
}

TEST(NfeLogPadrao, BesideTheExecutableInItsLogFolder) {
    nfetest::PastaTemporaria exe(true);
    nfelog::Reinicia();
    // An empty folder setting selects the default, the log folder under MV_EXE_DIR.
    nfelog::DefinePasta("");
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 7, 9, 8, 0, 0, 0));
    IniciaLog("NFe", "S");
    const std::string arquivo = exe / "log/LogNFe20250709.txt";
    EXPECT_EQ(RetornaLog().NomeArquivo(), arquivo);
    nfelog::Reinicia();
    const std::string texto = plat::ReadFileBytes(arquivo);
    const std::string primeira = texto.substr(0, texto.find("\r\n"));
    const std::string fim = "INFO   : [*" + std::string(31, ' ') + "] **** Log iniciado ****";
    ASSERT_GE(primeira.size(), fim.size());
    // Only the end of the line is compared, because the thread number before it varies.
    EXPECT_EQ(primeira.substr(primeira.size() - fim.size()), fim);
}

// A file that cannot be opened is retried after short random pauses and then given up, silently.
TEST(NfeLogPadrao, AnUnwritableFileIsRetriedThenDropped) {
    nfetest::PastaTemporaria pasta;
    plat::ScopedRecordingSleeper espera;
    {
        // The block makes the destructor run, and with it the closing line, before the waits are
        // counted.
        TLog log("X", "S", pasta / "log");
        // The log is built while its path is still free, so the opening line adds no waits; only
        // then does a folder take the file's place.
        std::filesystem::remove(log.NomeArquivo());
        std::filesystem::create_directories(log.NomeArquivo());  // a folder where the file should be
        log.Info("perdida");
    }
    EXPECT_EQ(espera->waits.size(), 16u * 2);  // the line and the closing line
    for (int w : espera->waits) {
        EXPECT_GE(w, 1);
        EXPECT_LE(w, 16);
    }
}

} // namespace
