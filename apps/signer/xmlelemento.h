#pragma once
// What the signing and the web-service sources share when they walk a parsed document.
#include <cstring>

#include <libxml/tree.h>

namespace assinatura::xml {

// An element with that local name.
inline bool Nome(xmlNodePtr n, const char* local) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

} // namespace assinatura::xml
