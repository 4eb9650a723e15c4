/*
 * Checks how TAtualizarNFe::ExtrairDLLs puts library files into the executable's folder. The
 * fixture gives a test an empty folder and points MV_EXE_DIR at it. Tests that call Registra
 * replace the resource source with a lambda that notes the reads in lidos and returns bytes made
 * from the resource name; without it, the resources carried by the program are used. The tests
 * then compare the read order with the files found. The source is static state, so TearDown has to
 * put it back.
 */
#include "nfe/sending/atualizarnfe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

namespace fs = std::filesystem;

// File names, not resource names: "SAT.dll" is the file written for the resource SATDLL.
const std::vector<std::string> kArquivos = {
    "mp2032.dll",        "SiUSBXp.dll",       "miniImpressorasCIS.dll", "DarumaFrameWork.dll", "SAT.dll",
    "VORPAAPI_DLL.dll",  "dllsat.dll",        "libcrypto-1_1.dll",      "libexslt.dll",        "libiconv.dll",
    "libssl-1_1.dll",    "libxml2.dll",       "libxslt.dll"};

class ExtrairDLLsTest : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart, and the test name keeps the tests of one run
    // apart.
    fs::path pasta = fs::temp_directory_path() /
                     ("mvdlls" + std::to_string(::getpid()) +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::vector<std::string> lidos;  // resources read, in order

    void SetUp() override {
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        setenv("MV_EXE_DIR", pasta.c_str(), 1);
    }
    void TearDown() override {
        // The source set by Registra captures this, so it must go before the fixture is destroyed.
        TAtualizarNFe::DefineFonteRecursos(nullptr);
        unsetenv("MV_EXE_DIR");
        fs::remove_all(pasta);
    }
    // Resources come from the test, which records what was read.
    void Registra() {
        TAtualizarNFe::DefineFonteRecursos([this](const std::string& tipo, const std::string& nome) {
            lidos.push_back(tipo + " " + nome);
            return std::optional<std::string>("bytes of " + nome);
        });
    }
    std::vector<std::string> Presentes() {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to compare with a
        // sorted list.
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
};

TEST_F(ExtrairDLLsTest, EmptyFolderGetsEveryLibraryInTableOrder) {
    Registra();
    TAtualizarNFe().ExtrairDLLs("");
    ASSERT_EQ(lidos.size(), 13u);
    EXPECT_EQ(lidos.front(), "DLLFILE MP2032DLL");
    EXPECT_EQ(lidos[4], "DLLFILE SATDLL");
    EXPECT_EQ(lidos.back(), "DLLFILE LIBXSLTDLL");
    for (const std::string& a : kArquivos) EXPECT_TRUE(plat::FileExists((pasta / a).string())) << a;
    EXPECT_EQ(plat::ReadFileBytes((pasta / "SAT.dll").string()), "bytes of SATDLL");
}

TEST_F(ExtrairDLLsTest, TheProgramCarriesEveryLibrary) {
    TAtualizarNFe().ExtrairDLLs("");
    auto esperados = kArquivos;
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(Presentes(), esperados);
    // rfind with position 0 can match only at the start, so a result of 0 means the content begins
    // with this text.
    EXPECT_EQ(plat::ReadFileBytes((pasta / "dllsat.dll").string()).rfind("Mirvano stand-in for dllsat.dll", 0), 0u);
}

TEST_F(ExtrairDLLsTest, FilesAlreadyThereAreNeitherReadNorWritten) {
    // The files are empty, so a size still 0 afterwards shows that existence decides, not content.
    for (const std::string& a : kArquivos) plat::WriteFileBytes((pasta / a).string(), "");
    Registra();
    TAtualizarNFe().ExtrairDLLs("");
    EXPECT_TRUE(lidos.empty());
    EXPECT_EQ(plat::FileSize((pasta / "SAT.dll").string()), 0);
}

TEST_F(ExtrairDLLsTest, ANameSelectsItsRowExactly) {
    Registra();
    // Neither the lower-case resource name nor the file name selects a row, and neither call
    // throws. lidos ends with one entry, so they read nothing either.
    TAtualizarNFe().ExtrairDLLs("satdll");
    TAtualizarNFe().ExtrairDLLs("SAT.dll");
    EXPECT_TRUE(Presentes().empty());
    TAtualizarNFe().ExtrairDLLs("SATDLL");
    EXPECT_EQ(Presentes(), std::vector<std::string>{"SAT.dll"});
    EXPECT_EQ(lidos, std::vector<std::string>{"DLLFILE SATDLL"});
}

TEST_F(ExtrairDLLsTest, FirstFailureEndsTheRun) {
    // A folder where the second library goes: it cannot be created.
    fs::create_directories(pasta / "SiUSBXp.dll" / "ocupado");
    Registra();
    EXPECT_ANY_THROW(TAtualizarNFe().ExtrairDLLs(""));
    // The second resource is read before its file fails to open, so it is in the list; the third
    // is never reached.
    EXPECT_EQ(lidos, (std::vector<std::string>{"DLLFILE MP2032DLL", "DLLFILE SIUSBXPDLL"}));
    // The library written before the failure stays: nothing is rolled back.
    EXPECT_TRUE(plat::FileExists((pasta / "mp2032.dll").string()));
    EXPECT_FALSE(plat::FileExists((pasta / "miniImpressorasCIS.dll").string()));
}

} // namespace
