#pragma once
// Small helpers the NFC-e sending files share. Not for callers outside src/fiscal-docs/nfce.
#include <string>
#include <vector>

#include "core/funcoes.h"

namespace nfceaux {

// The series as the tables keep it and as the file names carry it.
inline std::string SerieBD(const std::string& s) { return TFuncoes::converteSerie(s, true, false); }
inline std::string SerieArq(const std::string& s) { return TFuncoes::converteSerie(s, false, false); }
inline std::string Primeiro(const std::vector<std::string>& v) { return v.empty() ? std::string() : v[0]; }
// The authority's answers of a service out of reach.
inline bool Indisponivel(const std::string& cStat) { return cStat == "108" || cStat == "109" || cStat == "999"; }

} // namespace nfceaux
