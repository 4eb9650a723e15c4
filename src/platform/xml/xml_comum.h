#pragma once
// What the document writers of this folder share.
#include <libxml/xmlstring.h>

namespace plat::xml::comum {

inline const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

} // namespace plat::xml::comum
