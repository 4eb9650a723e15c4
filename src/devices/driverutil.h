#pragma once
// What the drivers' sources share: the point of sale's general functions and settings as the
// process holds them (made on first use when the program has not made them yet), a text as a
// library's writable argument, and a file's lines.
#include <cstring>
#include <string>
#include <vector>

#include "general/funcoesmirvano.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"

namespace driver {

inline TFuncoesMirvano& F() {
    TFuncoesMirvano* f = FuncoesMirvano();
    return f ? *f : CriaFuncoesMirvano();
}

inline const TParamsEcf& P() {
    const TParamsEcf* p = ParamsEcf();
    return p ? *p : CriaParamsEcf();
}

// A writable copy of a text for a library argument.
struct Arg {
    explicit Arg(std::string s) : t(std::move(s)) {}
    operator char*() { return t.data(); }
    std::string t;
};

// The text as the library left it: up to its terminating zero.
inline void Ajusta(std::string& s) { s.resize(std::strlen(s.c_str())); }

// A file's lines; none when it is not there.
inline std::vector<std::string> LeLinhas(const std::string& arquivo) {
    if (!plat::FileExists(arquivo)) return {};
    return plat::SplitLines(plat::ReadFileBytes(arquivo));
}

} // namespace driver
