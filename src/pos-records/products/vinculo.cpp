/*
 * Walks a record's published properties and binds those the statement has a parameter for, so one
 * record can serve statements naming different columns.
 */
#include "pos-records/products/vinculo.h"

#include "platform/db/db.h"
#include "platform/rtti/rtti.h"

namespace produtos {

void AtribuiPropriedades(plat::db::Query& query, const plat::TObject& registro) {
    for (const plat::PropInfo* prop : registro.ClassInfo()->Properties()) {
        plat::db::Param* param = query.FindParam(prop->Name());
        if (!param) continue;
        plat::Variant valor = prop->GetValue(registro);
        switch (prop->Kind()) {
        case plat::PropKind::String: param->AsString(valor.AsString()); break;
        case plat::PropKind::Integer:
        case plat::PropKind::Boolean:
        case plat::PropKind::Enum: param->AsInteger(valor.AsInteger()); break;
        case plat::PropKind::Int64: param->AsInt64(valor.AsInt64()); break;
        case plat::PropKind::Double: param->AsFloat(valor.AsDouble()); break;
        case plat::PropKind::DateTime: param->AsDate(valor.AsDateTime()); break;
        // Any other kind leaves its parameter as it was, so a statement naming such a property
        // needs it bound by the caller.
        default: break;
        }
    }
}

} // namespace produtos
