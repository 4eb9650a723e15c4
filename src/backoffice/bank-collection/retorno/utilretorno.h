#pragma once
// Small helpers the return-file run's sources share: a field as trimmed text, amounts to the cent,
// the dates of a return file, account numbers without their hyphen.
#include <string>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "core/funcoes.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace retornoutil {

// The field trimmed; "" when the query lacks it or it is null.
inline std::string Txt(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? plat::Trim(f->AsString()) : std::string();
}

inline double R2(double v) { return ArredondaValor(2, v); }

// The file's date; the work date when the file gives none.
inline TDateTime DataOuTrabalho(const std::string& texto) {
    TDateTime d = DataRetorno(texto);
    return d.value != 0 ? d : DataRetorno(DataTrabalhoRetorno());
}

inline std::string SemTraco(const std::string& s) { return plat::ReplaceAll(s, "-", ""); }

} // namespace retornoutil
