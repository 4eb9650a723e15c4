#pragma once
// The inclusive canonical form (C14N 1.0, without comments) of an element and everything under it,
// taken as a document subset, as a signature's digest reads it: byte for byte what libxml2's
// canonicaliser writes for that subset. libxml2 asks a callback about every node, attribute and
// namespace of the whole document and lists and sorts them one by one, which cost a third of
// signing an invoice.
#include <string>

struct _xmlNode;

namespace plat::xml {

// False (and `saida` untouched) when the document holds what this walk does not write as libxml2
// does (a DTD, entity references, an xml:* attribute above `raiz`, a namespace name libxml2 refuses
// or quotes otherwise...): the caller then asks libxml2, which writes it or refuses it.
bool CanonicoComoLibxml(_xmlNode* raiz, std::string& saida);

} // namespace plat::xml
