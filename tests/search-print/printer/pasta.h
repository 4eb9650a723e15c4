#pragma once
// A scratch folder that is the working directory and the executable's folder for one test, with
// the port map the test writes into its "Mirvano.ini"; and the bytes a printer was sent, in hex.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/files.h"

namespace mvtest {

// The bytes as "1B 40 ...": what a printer was sent, compared readably.
inline std::string Hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : s) {
        if (!r.empty()) r += ' ';
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

class PastaImpressao {
public:
    PastaImpressao() {
        char modelo[] = "/tmp/mvprintXXXXXX";
        dir_ = ::mkdtemp(modelo);
        anterior_ = std::filesystem::current_path().string();
        std::filesystem::current_path(dir_);
        const char* exe = std::getenv("MV_EXE_DIR");
        exeAnterior_ = exe ? exe : "";
        ::setenv("MV_EXE_DIR", dir_.c_str(), 1);
    }
    ~PastaImpressao() {
        std::filesystem::current_path(anterior_);
        if (exeAnterior_.empty()) ::unsetenv("MV_EXE_DIR");
        else ::setenv("MV_EXE_DIR", exeAnterior_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Dir() const { return dir_; }
    std::string Caminho(const std::string& nome) const { return dir_ + "/" + nome; }
    // "Mirvano.ini" with the given lines of [PORTAS].
    void Portas(const std::string& linhas) const {
        plat::WriteFileBytes(Caminho("Mirvano.ini"), "[PORTAS]\r\n" + linhas);
    }
    std::string Le(const std::string& nome) const { return plat::ReadFileBytes(Caminho(nome)); }
    // Files of the print folder.
    int ArquivosTmp() const {
        std::error_code ec;
        int n = 0;
        for (auto it = std::filesystem::directory_iterator(dir_ + "/MirWinCs/Tmp", ec);
             !ec && it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }

private:
    std::string dir_, anterior_, exeAnterior_;
};

} // namespace mvtest
