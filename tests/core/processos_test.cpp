#include "core/processos.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/funcoes.h"
#include "platform/os/process.h"

namespace {

namespace fs = std::filesystem;

// A name of its own: the signer's deployed name is run at the same time by other tests and by the
// demos, and a count by name would take theirs too.
TEST(Processos, CountsAndEndsOnlyThatProgramOfThisUser) {
    const fs::path pasta = fs::temp_directory_path() / ("mvproc" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    const fs::path programa = pasta / "Jix_Processos_Teste.exe";
    fs::copy_file("/bin/sleep", programa);
    auto a = plat::StartProcess(programa.string(), {"60"});
    auto b = plat::StartProcess(programa.string(), {"60"});
    auto outro = plat::StartProcess("/bin/sleep", {"60"});
    // The kernel names the program once it runs.
    for (int i = 0; i < 200 && QuantidadeProcessos("Jix_Processos_Teste.exe") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(QuantidadeProcessos("jix_processos_teste.EXE"), 2);
    EXPECT_EQ(QuantidadeProcessos(programa.string()), 2);
    EncerrarProcesso("Jix_Processos_Teste.exe");
    EXPECT_EQ(a->WaitFor(10000), plat::WaitResult::Exited);
    EXPECT_EQ(b->WaitFor(10000), plat::WaitResult::Exited);
    EXPECT_TRUE(outro->Running());
    outro->Terminate();
    EXPECT_EQ(QuantidadeProcessos("Jix_Processos_Teste.exe"), 0);
    ::unsetenv("MV_EXE_DIR");
    fs::remove_all(pasta);
}

TEST(Processos, CestIsNeededForSubstitutionSituations) {
    struct Caso {
        const char* csosn;
        const char* cst;
        bool simples;
        bool exige;
    };
    const Caso casos[] = {{"500", "", true, true},  {"0500", "", true, true}, {"102", "060", true, false},
                          {"", "060", false, true}, {"", "10", false, true},  {"", "000", false, false},
                          {"201", "", false, false}};
    for (const auto& c : casos) EXPECT_EQ(TFuncoes::exigeCEST(c.csosn, c.cst, c.simples), c.exige) << c.csosn << c.cst;
}

} // namespace
