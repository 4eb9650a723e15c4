#pragma once
// Small helpers the NFC-e DANFE's source files share (internal to the library's files).
#include <string>

#include "platform/db/db.h"

namespace danfenfce {

// A text column as stored, empty for null.
inline std::string Texto(plat::db::Query& q, const char* campo) {
    auto f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

} // namespace danfenfce
