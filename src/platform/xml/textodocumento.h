#pragma once
// The text of a built document: what libxml2 writes for it in UTF-8 without indentation, byte
// for byte, by a walk over the node kinds the fiscal builders make. libxml2's saver goes through
// an output buffer and an encoder per call and measures every piece again, which cost as much as
// a third of a build.
#include <string>

struct _xmlDoc;

namespace plat::xml {

// False (and `saida` untouched) when the document holds a node this walk does not write as
// libxml2 does (comments, entity references, a DTD, a CDATA section holding "]]>", text marked
// for no escaping...): the caller then asks libxml2.
bool TextoComoLibxml(_xmlDoc* doc, std::string& saida);

} // namespace plat::xml
