#pragma once
// Small helpers the receivables' sources share: a field read with null as empty or zero, a date as
// the receipts print it.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"

namespace receberutil {

// The field as text; "" when the query lacks it or it is null.
inline std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}
// The field as a number; 0 when the query lacks it or it is null.
inline double Real(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

inline std::string Curta(TDateTime d) { return plat::FormatDateTime("dd/mm/yyyy", d); }

} // namespace receberutil
