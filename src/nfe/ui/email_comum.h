#pragma once
// Small helpers the e-mail screens of the notes share (internal to the library's files).
#include <string>

#include "platform/db/db.h"
#include "platform/text/text.h"

namespace emailnota {

// A text column without the spaces around it, empty for null.
inline std::string Campo(plat::db::Query& q, const char* nome) { return plat::db::TextoAparado(q, nome); }

} // namespace emailnota
