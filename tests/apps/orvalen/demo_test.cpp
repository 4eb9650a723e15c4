// The program itself, started as the demo starts it: with its window shown it ends on its own,
// although closing that window only hides it (the demo's restarted build once stayed on, holding
// the database).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/os/process.h"
#include "support/testdb.h"

namespace {

TEST(OrvalenDemo, TheDemoStartEndsOnItsOwnOnceTheWindowWasShown) {
    mvtest::TestDatabase banco;
    banco.ReleaseForOtherProcesses();
    const auto pasta = std::filesystem::temp_directory_path() / ("orvalen_demo_" + std::to_string(::getpid()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta / "tmp");
    std::ofstream(pasta / "MirvanoECF.Ini", std::ios::binary) << "[CONEXAO]\r\nCAMINHO=" << banco.Path() << "\r\n";
    const std::string linhas = (pasta / "demo.txt").string();
    plat::ProcessOptions o;
    o.workingDir = pasta.string();
    o.env = {{"MV_EXE_DIR", pasta.string()},
             {"MV_ORVALEN_DEMO", linhas},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"XDG_CONFIG_HOME", (pasta / "config").string()},
             {"TMPDIR", (pasta / "tmp").string()}};
    o.captureOutput = true;
    o.captureError = true;
    o.stdinFromNull = true;
    auto orvalen = plat::StartProcess(MV_ORVALEN_EXE, {}, o);
    const bool terminou = orvalen->WaitFor(60000) == plat::WaitResult::Exited;
    if (!terminou) orvalen->Terminate();
    std::ifstream ler(linhas);
    const std::string saida((std::istreambuf_iterator<char>(ler)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(pasta);
    EXPECT_NE(saida.find("janela principal"), std::string::npos) << saida << orvalen->ErrorOutput();
    EXPECT_TRUE(terminou) << "still running after its window was shown";
    EXPECT_EQ(orvalen->ExitCode(), 0);
}

} // namespace
