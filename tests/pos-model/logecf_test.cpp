/*
 * Writes real log files into the folder PastaExe provides and compares their lines. Constructing a
 * TLogECF writes an opening line, the logging calls append one line each, and destroying it writes
 * a closing line. Tests that count lines therefore end the log's scope before reading, while
 * others read the file with the log still open.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/rtti/rtti.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pastaexe.h"

namespace {
// Gives the log an object whose class name it can look up; that name fills the origin column.
class TDmFireBird : public plat::TObject {
    MV_CLASS(TDmFireBird, plat::TObject)
};
}
MV_PUBLISHED(TDmFireBird)

TEST(LogECF, ArquivoDoDiaDaCriacaoComLinhaDeInicio) {
    PastaExe pasta;
    // The clock is fixed before the log is created, because the file name carries the creation
    // date.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 5, 10, 20, 30, 0));
    {
        TLogECF log("Teste", "N");
        EXPECT_EQ(log.GetFileName(), pasta.Caminho("log/TesteLogECF20260305.txt"));
        EXPECT_FALSE(log.GetExceptionTracking());
        TDmFireBird dm;
        log.Debug(&dm, "gravou");
        // A null origin is allowed and is printed as an asterisk.
        log.Info(nullptr, "sem origem");
        log.Erro("TOutra", "falhou");
        // Turning the trace off writes a line of its own, and the closing line still follows it.
        log.SetTrace(false);
    }
    const std::vector<std::string> linhas = plat::SplitLines(pasta.Le("log/TesteLogECF20260305.txt"));
    // Opening, three messages, trace notice and closing make six.
    ASSERT_EQ(linhas.size(), 6u);
    // The eight hexadecimal digits vary between runs, so only their shape is matched.
    const std::regex inicio(R"(^2026-03-05 10:20:30 [0-9A-F]{8} )");
    for (const std::string& l : linhas) EXPECT_TRUE(std::regex_search(l, inicio)) << l;
    // The prefix takes 29 characters: 19 of date and time, a space, 8 hexadecimal digits and a
    // space. The class name is padded to 32 columns.
    EXPECT_EQ(linhas[0].substr(29), "INFO   : [TLogECF                         ] **** Log iniciado ****");
    EXPECT_EQ(linhas[1].substr(29), "DEBUG  : [TDmFireBird                     ] gravou");
    EXPECT_EQ(linhas[2].substr(29), "INFO   : [*                               ] sem origem");
    EXPECT_EQ(linhas[3].substr(29), "ERRO   : [TOutra                          ] falhou");
    EXPECT_EQ(linhas[4].substr(29), "INFO   : [TLogECF                         ] Trace desabilitado.");
    EXPECT_EQ(linhas[5].substr(29), "INFO   : [TLogECF                         ] **** Log finalizado ****");
}

TEST(LogECF, EtiquetasDosNiveis) {
    EXPECT_EQ(TLogECF::Tag(0), "DEBUG ");
    EXPECT_EQ(TLogECF::Tag(1), "INFO  ");
    EXPECT_EQ(TLogECF::Tag(2), "ALERTA");
    EXPECT_EQ(TLogECF::Tag(3), "ERRO  ");
    // A level outside 0 to 3 gets the error tag without the two padding blanks.
    EXPECT_EQ(TLogECF::Tag(7), "ERRO");
}

TEST(LogECF, NomeLongoDeClasseNaoECortado) {
    PastaExe pasta;
    TLogECF log("X", "S");
    EXPECT_TRUE(log.GetExceptionTracking());
    // 40 characters exceed the 32-column field, whose width is a minimum and not a limit.
    const std::string classe(40, 'C');
    log.Debug(classe, "m");
    EXPECT_NE(pasta.Le("log/" + plat::ExtractFileName(log.GetFileName())).find("[" + classe + "] m\r\n"),
              std::string::npos);
}

TEST(LogECF, ArquivoApagadoDuranteAExecucaoVoltaASerCriado) {
    PastaExe pasta;
    TLogECF log("Apagado", "N");
    log.Info("TA", "antes");
    ASSERT_TRUE(plat::FileExists(log.GetFileName()));
    ASSERT_TRUE(plat::DeleteFile(log.GetFileName()));
    log.Info("TA", "depois");
    // The log is still open, so the line must have reached the disk already. The deleted text is
    // gone and the new line sits in a fresh file.
    const std::string texto = plat::ReadFileBytes(log.GetFileName());
    EXPECT_EQ(texto.find("antes"), std::string::npos);
    EXPECT_NE(texto.find("[TA                              ] depois\r\n"), std::string::npos);
}

// Eight threads share one log with no lock in the test, so TLogECF itself must keep lines from
// mixing.
TEST(LogECF, LinhasInteirasDeVariasThreads) {
    PastaExe pasta;
    std::string arquivo;
    {
        TLogECF log("Threads", "N");
        // Copied because the log is destroyed before the file is read.
        arquivo = log.GetFileName();
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 200; ++i)
                    log.Info("TThread" + std::to_string(t), "linha " + std::to_string(i) + std::string(100, 'x'));
            });
        for (auto& th : threads) th.join();
    }
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(arquivo));
    // 1600 messages plus the opening and closing lines.
    ASSERT_EQ(linhas.size(), 8u * 200u + 2u);
    // "TThread" and one digit take 8 columns, leaving 24 blanks; the hundred x's make a cut or
    // mixed line easy to detect.
    const std::regex inteira(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [0-9A-F]{8} INFO   : \[TThread\d {24}\] linha \d+x{100}$)");
    // Skips the opening and closing lines. The order between threads is left unchecked.
    for (std::size_t i = 1; i + 1 < linhas.size(); ++i) ASSERT_TRUE(std::regex_match(linhas[i], inteira)) << linhas[i];
}
