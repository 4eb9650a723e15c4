/*
 * Points MV_EXE_DIR at a new temporary folder for the life of one object, then restores the
 * earlier value and deletes the folder with its files.
 */
#pragma once
// A fresh folder that stands for the executable's folder during one test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

class PastaExe {
public:
    PastaExe() {
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it creates.
        char modelo[] = "/tmp/mvposmodelXXXXXX";
        pasta_ = ::mkdtemp(modelo);
        const char* antes = std::getenv("MV_EXE_DIR");
        if (antes) anterior_ = antes;
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
    }
    ~PastaExe() {
        // An earlier value that was present but empty counts as unset, so the variable is removed
        // in that case too.
        if (anterior_.empty()) ::unsetenv("MV_EXE_DIR");
        else ::setenv("MV_EXE_DIR", anterior_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    std::string Caminho(const std::string& nome) const { return pasta_ + "/" + nome; }
    // Writes a file of CR LF lines (Windows-1252 text).
    void Grava(const std::string& nome, const std::string& conteudo) const {
        plat::WriteFileBytes(Caminho(nome), plat::ReplaceAll(conteudo, "\n", "\r\n"));
    }
    std::string Le(const std::string& nome) const { return plat::ReadFileBytes(Caminho(nome)); }

private:
    std::string pasta_;
    std::string anterior_;
};
