#pragma once
// Small helpers the Sweda drivers' sources share.
#include <string>

#include "devices/driverutil.h"
#include "general/funcoesmirvano.h"

namespace sweda {

using driver::Ajusta;
using driver::F;
using driver::P;

// A number or a text with zeros on its left, to n places.
inline std::string ZE(const std::string& s, int n) { return F().ZerosEsquerda(s, n); }
inline std::string ZE(long long v, int n) { return F().ZerosEsquerda(std::to_string(v), n); }
// A text cut or filled with blanks on its right, to n places.
inline std::string AE(const std::string& s, int n) { return F().AlinhaEsquerda(s, n, true); }

} // namespace sweda
