#pragma once
// Small helpers the NFC-e sending files (and the MF-e, which sends NFC-e) share. Not for callers
// outside src/fiscal-docs.
#include <string>
#include <vector>

#include "bindings/nfe/vinculo.h"
#include "core/funcoes.h"
#include "platform/db/db.h"

namespace nfceaux {

// The series as the tables keep it and as the file names carry it.
inline std::string SerieBD(const std::string& s) { return TFuncoes::converteSerie(s, true, false); }
inline std::string SerieArq(const std::string& s) { return TFuncoes::converteSerie(s, false, false); }
inline std::string Primeiro(const std::vector<std::string>& v) { return v.empty() ? std::string() : v[0]; }
// The authority's answers of a service out of reach.
inline bool Indisponivel(const std::string& cStat) { return cStat == "108" || cStat == "109" || cStat == "999"; }

// What was sent of one note, for checking an answer against it.
inline nfeVinculo::Enviado EnviadoNFCe(plat::db::Connection& cn, const std::string& codEmpresa,
                                       const std::string& chave, const std::string& numero,
                                       const std::string& serie) {
    return nfeVinculo::EnviadoDaTabela(cn, {"COMPLNFCE", "NUMNFCE", "NFCEASSINADAXML"}, codEmpresa, chave, numero,
                                       SerieBD(serie));
}

// What to tell when an answer gave nothing to record for the note.
inline std::string SemProtocolo(const std::string& chave) { return nfeVinculo::SemProtocolo(chave); }

} // namespace nfceaux
