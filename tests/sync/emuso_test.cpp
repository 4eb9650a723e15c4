// A second synchronisation on a database another program holds (the embedded engine of one
// process locks the database against every other) says so in Portuguese, with what to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/os/process.h"
#include "platform/text/text.h"
#include "support/testdb.h"

namespace {

TEST(SincronizacaoEmUso, ASecondCycleOnAHeldDatabaseSaysAnotherProgramUsesIt) {
    mvtest::TestDatabase banco;  // this process holds it, as a running Orvalen does
    auto conexao = banco.Connect();
    const auto pasta = std::filesystem::temp_directory_path() / ("sync_emuso_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    plat::ProcessOptions o;
    o.workingDir = pasta.string();
    o.env = {{"MV_EXE_DIR", pasta.string()}};
    o.captureOutput = true;
    o.captureError = true;
    o.stdinFromNull = true;
    auto ciclo = plat::StartProcess(
        MV_SYNCCHECK_EXE, {"--ciclo", "--database", banco.Path(), "--empresa", "001", "--wsdl", "http://127.0.0.1:9/ws"},
        o);
    ASSERT_EQ(ciclo->WaitFor(120000), plat::WaitResult::Exited);
    // The program writes UTF-8; the texts here are Windows-1252, as inside the system.
    const std::string saida = plat::Utf8ToCp1252(ciclo->Output() + ciclo->ErrorOutput());
    std::filesystem::remove_all(pasta);
    EXPECT_EQ(ciclo->ExitCode(), 2) << saida;
    EXPECT_NE(saida.find("Não foi possível abrir o banco de dados: O banco de dados " + banco.Path() +
                         " está em uso por outro programa.\nFeche o outro programa que o usa"),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("\nDetalhe: "), std::string::npos) << saida;
}

} // namespace
