#pragma once
// Small helpers the Bematech driver's sources share.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "general/funcoesmirvano.h"

namespace bematech {

inline TFuncoesMirvano& F() {
    TFuncoesMirvano* f = FuncoesMirvano();
    return f ? *f : CriaFuncoesMirvano();
}

inline const TParamsEcf& P() {
    const TParamsEcf* p = ParamsEcf();
    return p ? *p : CriaParamsEcf();
}

// Copy of a text as the library's writable argument.
struct Arg {
    explicit Arg(std::string s) : t(std::move(s)) {}
    operator char*() { return t.data(); }
    std::string t;
};

// The text as the library left it: up to its terminating zero.
inline void Ajusta(std::string& s) { s.resize(std::strlen(s.c_str())); }

// Cut and blank-padded to exactly n.
inline std::string Ajustado(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

// The general-format text of a whole number (no separators, no decimals).
inline std::string Numero(double v) { return plat::FloatToStr(static_cast<double>(std::llround(v))); }

inline std::string Valor(double v) { return plat::FormatFloat("0.00", v); }

inline std::string Data(TDateTime d, const char* formato) { return plat::FormatDateTime(formato, d); }

// A file's lines; none when it is not there.
inline std::vector<std::string> LeLinhas(const std::string& arquivo) {
    if (!plat::FileExists(arquivo)) return {};
    return plat::SplitLines(plat::ReadFileBytes(arquivo));
}

} // namespace bematech
