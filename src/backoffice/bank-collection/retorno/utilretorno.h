#pragma once
// Small helpers the return-file run's sources share: a field as trimmed text, amounts to the cent,
// the dates of a return file, account numbers without their hyphen, an our-number in every stored form.
#include <algorithm>
#include <string>
#include <vector>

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

// The texts a title may hold an our-number as (the number as NossoNumeroNormalizado gives it): the
// number itself and the number after leading zeros, up to the column's 20 characters. A bank that
// right-aligns its field in zeros names the same title as one that does not.
inline constexpr size_t kFormasNossoNumero = 20;
inline std::vector<std::string> FormasNossoNumero(const std::string& numero) {
    std::vector<std::string> formas;
    if (numero.empty()) return formas;
    for (std::string f = numero; f.size() <= kFormasNossoNumero; f = "0" + f) formas.push_back(f);
    if (formas.empty()) formas.push_back(numero);
    return formas;
}
// "<coluna> IN (:<param>0, ...)", one parameter per form of `numero` (a statement text per length,
// each prepared once per run).
inline std::string EmFormas(const std::string& coluna, const std::string& param, const std::string& numero) {
    const size_t n = std::max<size_t>(1, FormasNossoNumero(numero).size());
    std::string sql = coluna + " IN (";
    for (size_t i = 0; i < n; ++i) sql += (i ? ", :" : ":") + param + std::to_string(i);
    return sql + ")";
}
// Binds the forms of `numero` to the parameters of EmFormas.
inline void LigaFormas(plat::db::Query& q, const std::string& param, const std::string& numero) {
    const std::vector<std::string> formas = FormasNossoNumero(numero);
    if (formas.empty()) q.ParamByName(param + "0").AsString(numero);
    for (size_t i = 0; i < formas.size(); ++i) q.ParamByName(param + std::to_string(i)).AsString(formas[i]);
}

} // namespace retornoutil
