#pragma once
// Small helpers the DANFE's source files share (internal to the library's files).
#include <string>

#include "platform/db/db.h"
#include "platform/text/text.h"

namespace danfe {

// A text column without the spaces around it, empty for null.
inline std::string Texto(plat::db::Query& q, const char* campo) { return plat::db::TextoAparado(q, campo); }

} // namespace danfe
