#pragma once
// The one way a document from outside is read: an answer received, or one stored and read again.
// Elements are found by their local name in whatever namespace and under whatever prefix the
// sender chose (declared on the element, once above it, or as a default namespace); comments and
// white space between or inside elements are no part of a value. Nothing here searches the text
// for tags. A part kept on its own is written as a well-formed document that declares every
// namespace it uses.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml.h"

namespace plat::xml {

// A stored document: read as its declaration (or byte-order mark) says, and, when that fails, as
// Windows-1252 text. Raises EDOMParseError when it is not well-formed either way.
std::shared_ptr<TXMLDocument> LeDocumento(std::string_view texto);

// The element children of `n`, in document order (none for nullptr).
std::vector<TXMLNode*> Filhos(TXMLNode* n);
// The element children of that local name.
std::vector<TXMLNode*> Filhos(TXMLNode* n, std::string_view local);
// The first element child of that local name, or nullptr.
TXMLNode* Filho(TXMLNode* n, std::string_view local);
// `raiz` and every element below it of that local name, in document order.
std::vector<TXMLNode*> Elementos(TXMLNode* raiz, std::string_view local);
// The first of them, or nullptr.
TXMLNode* Primeiro(TXMLNode* raiz, std::string_view local);

// A field's value (Windows-1252): its text and CDATA children, comments left out ("" for nullptr).
std::string Texto(TXMLNode* campo);
// The value of the first child of that local name ("" when there is none).
std::string TextoDoFilho(TXMLNode* n, std::string_view local);

// The element and everything under it as a document of its own (UTF-8, no declaration): every
// namespace it and its descendants use is declared on it, whatever was declared above it.
std::string ElementoComoDocumento(TXMLNode* elemento);
// The whole document (UTF-8, no declaration).
std::string DocumentoComoTexto(TXMLDocument& documento);

// A new element of that local name holding `texto` (Windows-1252), in `antes`'s namespace and with
// its prefix, placed right before it.
void InsereAntes(TXMLNode* antes, std::string_view local, const std::string& texto);

// What the Body of a SOAP envelope (1.1 or 1.2, whatever its prefix) holds. A Body holds one
// answer or one Fault: a Fault anywhere in it (before, after or inside the answer) is the
// service's refusal, and with an answer beside it neither is read.
struct CorpoSoap {
    TXMLNode* resposta = nullptr;  // the one element of the Body, when it holds an answer
    std::string falha;             // in Portuguese, when it holds a Fault (with the service's reason)
    std::string erro;              // in Portuguese, when it is no envelope, has no Body or two answers
    bool comFalha = false;         // a Fault lies somewhere in the Body (alone or beside an answer)
};
CorpoSoap LeCorpoSoap(TXMLDocument& envelope);

} // namespace plat::xml
