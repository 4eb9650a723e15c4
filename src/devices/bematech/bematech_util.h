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
#include "devices/driverutil.h"
#include "general/funcoesmirvano.h"

namespace bematech {

using driver::Ajusta;
using driver::Arg;
using driver::F;
using driver::LeLinhas;
using driver::P;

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

} // namespace bematech
