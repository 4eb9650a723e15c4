#pragma once
// The text of a built note: what libxml2 writes for the document in UTF-8 without indentation,
// byte for byte, by a walk over the few node kinds a note holds.
#include <string>

#include <libxml/tree.h>

namespace nfceinterno {

// False (and `saida` untouched) when the document holds a node this walk does not write as
// libxml2 does (comments, entity references, a DTD, a CDATA section holding "]]>", ...): the
// caller then asks libxml2.
bool TextoNota(xmlDocPtr doc, std::string& saida);

} // namespace nfceinterno
