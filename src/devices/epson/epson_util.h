#pragma once
// Small helpers the Epson driver's sources share.
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "general/funcoesmirvano.h"

namespace epson {

inline TFuncoesMirvano& F() {
    TFuncoesMirvano* f = FuncoesMirvano();
    return f ? *f : CriaFuncoesMirvano();
}

// A writable copy of a text for a library argument.
struct Arg {
    explicit Arg(std::string s) : t(std::move(s)) {}
    operator char*() { return t.data(); }
    std::string t;
};

// Cuts a filled buffer at the terminator the library may have written.
inline void Ajusta(std::string& s) { s.resize(std::strlen(s.c_str())); }

inline std::vector<std::string> LeLinhas(const std::string& arquivo) {
    if (!plat::FileExists(arquivo)) return {};
    return plat::SplitLines(plat::ReadFileBytes(arquivo));
}

} // namespace epson
