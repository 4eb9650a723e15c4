/*
 * Ties a test's folder to a scope: the constructor clears and creates it, the destructor deletes
 * it.
 */
#pragma once
// A temporary folder per test, made the executable's folder (MV_EXE_DIR) while the test runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace nfetest {

class PastaTemporaria {
public:
    explicit PastaTemporaria(bool comoExe = false) : comoExe_(comoExe) {
        // Null outside a running test, so the object must be built inside one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        caminho_ = std::filesystem::temp_directory_path() /
                   ("mvnfe_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                    std::to_string(::getpid()));
        std::filesystem::remove_all(caminho_);
        std::filesystem::create_directories(caminho_);
        if (comoExe_) ::setenv("MV_EXE_DIR", caminho_.c_str(), 1);
    }
    ~PastaTemporaria() {
        if (comoExe_) ::unsetenv("MV_EXE_DIR");
        // With an error code, a failed deletion does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    std::string operator/(const std::string& nome) const { return (caminho_ / nome).string(); }
    // Ends in a slash, so a file name can be appended directly.
    std::string str() const { return caminho_.string() + "/"; }

private:
    bool comoExe_;
    std::filesystem::path caminho_;
};

} // namespace nfetest
