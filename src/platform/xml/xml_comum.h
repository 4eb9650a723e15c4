#pragma once
// What the document writers of this folder share.
#include <libxml/xmlstring.h>

struct _xmlNode;

namespace plat {
class TXMLDocument;
class TXMLNode;
}

namespace plat::xml::comum {

inline const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// The readers' reach into the views (defined in xml.cpp, beside the layer's access to them).
_xmlNode* NoDe(const TXMLNode* vista);
TXMLNode* VistaDe(TXMLDocument* doc, _xmlNode* no);
void FilhosMudaram(_xmlNode* pai);

} // namespace plat::xml::comum
