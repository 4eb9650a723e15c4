#pragma once
// Small helpers the Daruma Framework driver's sources share.
#include <string>

#include "devices/driverutil.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"

namespace darumafs {

using driver::F;
using driver::P;

inline void Debug(const std::string& texto) { TLogECF::getInstancia().Debug("TDarumaFS700", texto); }

// ddmmyyyy as "dd/mm/yyyy".
inline std::string Data(const std::string& d) { return plat::Copy(d, 1, 2) + "/" + plat::Copy(d, 3, 2) + "/" + plat::Copy(d, 5, 4); }

// An amount with the fixed Brazilian settings (comma), whatever the process uses.
inline std::string Valor(double v) { return plat::FormatFloat("0.00", v); }

} // namespace darumafs
