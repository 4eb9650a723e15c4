#pragma once
// Helpers the exchanges' business and data files share (internal to the area's files).
#include <exception>
#include <string>

#include "dav/erros.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace trocas {

// A failure's message followed by the name of its class, as the exchange routines report it.
inline std::string Causa(const std::exception& e) { return std::string(e.what()) + "\r" + dav::NomeClasse(e); }

[[noreturn]] inline void Relanca(const std::exception& e, const std::string& prefixo = {}) {
    dav::RelancaComo(e, prefixo + Causa(e));
}

inline bool Vazio(const std::string& s) { return plat::Trim(s).empty(); }

// A column read where it may be missing or null: zero then.
inline int Inteiro(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}
inline double Real(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
inline TDateTime Data(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsDateTime() : TDateTime();
}

} // namespace trocas
