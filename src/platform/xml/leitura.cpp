/*
 * Reads XML by walking libxml2's nodes beneath the TXMLNode views, and writes parts of it back as
 * text. Lookups match local names only, among direct children or over a whole subtree, and hand
 * back views of the same document. Field values leave as Windows-1252, while saved XML stays
 * UTF-8. LeCorpoSoap uses these lookups to sort an envelope into an answer, a fault or an error.
 */
#include "platform/xml/leitura.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>

#include "platform/text/text.h"
#include "platform/xml/xml_comum.h"

namespace plat::xml {

namespace {

using comum::C;
using comum::NoDe;
using comum::VistaDe;

bool Chama(xmlNodePtr n, std::string_view local) {
    return n && n->type == XML_ELEMENT_NODE && n->name && local == C(n->name);
}

void Junta(TXMLDocument* doc, xmlNodePtr n, std::string_view local, std::vector<TXMLNode*>& achados) {
    // Iterative walk in document order: an answer's depth never reaches the stack.
    xmlNodePtr inicio = n;
    while (n) {
        if (Chama(n, local)) achados.push_back(VistaDe(doc, n));
        // Only elements are entered. An entity reference's child pointer leads to the entity's
        // declaration, from which the climb by parent would not come back to this place.
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && n != inicio && !n->next) n = n->parent;
        // The climb halts at inicio even when it has siblings, so the walk stays inside the
        // subtree. A start node without children ends here at once.
        if (!n || n == inicio) break;
        n = n->next;
    }
}

std::string Salva(xmlNodePtr n) {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    xmlSaveTree(ctx, n);
    // Closing the context flushes its output into buf, so content and length are read only
    // afterwards, and copied before buf is freed.
    xmlSaveClose(ctx);
    std::string out(C(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

const char* const kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

bool EmNamespaceSoap(TXMLNode* n) {
    const std::string ns = n->NamespaceURI();
    return ns == kSoap11 || ns == kSoap12;
}

} // namespace

std::shared_ptr<TXMLDocument> LeDocumento(std::string_view texto) {
    try {
        return LoadXMLBytes(texto, false);
    } catch (const EDOMParseError&) {
        return LoadXMLBytes(texto, true);
    }
}

std::vector<TXMLNode*> Filhos(TXMLNode* n) {
    std::vector<TXMLNode*> r;
    if (!n) return r;
    for (xmlNodePtr c = NoDe(n)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) r.push_back(VistaDe(n->OwnerDocument(), c));
    return r;
}

std::vector<TXMLNode*> Filhos(TXMLNode* n, std::string_view local) {
    std::vector<TXMLNode*> r;
    if (!n) return r;
    for (xmlNodePtr c = NoDe(n)->children; c; c = c->next)
        if (Chama(c, local)) r.push_back(VistaDe(n->OwnerDocument(), c));
    return r;
}

TXMLNode* Filho(TXMLNode* n, std::string_view local) {
    if (!n) return nullptr;
    for (xmlNodePtr c = NoDe(n)->children; c; c = c->next)
        if (Chama(c, local)) return VistaDe(n->OwnerDocument(), c);
    return nullptr;
}

std::vector<TXMLNode*> Elementos(TXMLNode* raiz, std::string_view local) {
    std::vector<TXMLNode*> r;
    if (raiz) Junta(raiz->OwnerDocument(), NoDe(raiz), local, r);
    return r;
}

TXMLNode* Primeiro(TXMLNode* raiz, std::string_view local) {
    // The first in document order; the walk stops there.
    if (!raiz) return nullptr;
    // The same walk as in Junta: if one changes how it descends or climbs, the other must follow,
    // or this stops being the first of Elementos.
    xmlNodePtr inicio = NoDe(raiz), n = inicio;
    while (n) {
        if (Chama(n, local)) return VistaDe(raiz->OwnerDocument(), n);
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && n != inicio && !n->next) n = n->parent;
        if (!n || n == inicio) break;
        n = n->next;
    }
    return nullptr;
}

std::string Texto(TXMLNode* campo) {
    if (!campo) return "";
    std::string t;
    // Direct children only: text inside a nested element is not part of the value. The pieces are
    // joined in UTF-8 and converted once, so "12", a comment and "34" give "1234".
    for (xmlNodePtr c = NoDe(campo)->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) t += C(c->content);
    return Utf8ToCp1252(t);
}

std::string TextoDoFilho(TXMLNode* n, std::string_view local) { return Texto(Filho(n, local)); }

std::string ElementoComoDocumento(TXMLNode* elemento) {
    if (!elemento) return "";
    // A copy made into a document of its own declares on its top element every namespace it
    // inherited (libxml2's copy searches them in the original tree).
    xmlDocPtr rascunho = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr copia = xmlDocCopyNode(NoDe(elemento), rascunho, 1);
    if (!copia) {
        xmlFreeDoc(rascunho);
        throw EXMLDocError("Não foi possível copiar o elemento " + elemento->LocalName());
    }
    // Once copia is the root, the single xmlFreeDoc below frees it together with rascunho.
    xmlDocSetRootElement(rascunho, copia);
    std::string texto = Salva(copia);
    xmlFreeDoc(rascunho);
    return texto;
}

std::string DocumentoComoTexto(TXMLDocument& documento) {
    TXMLNode* raiz = documento.DocumentElement();
    return raiz ? Salva(NoDe(raiz)) : std::string();
}

void InsereAntes(TXMLNode* antes, std::string_view local, const std::string& texto) {
    xmlNodePtr ref = NoDe(antes);
    xmlNodePtr novo = xmlNewDocNode(ref->doc, ref->ns, reinterpret_cast<const xmlChar*>(std::string(local).c_str()), nullptr);
    const std::string utf8 = Cp1252ToUtf8(texto);
    // This call takes the text literally, where content given to xmlNewDocNode would be read for
    // entity references. An ampersand in texto stays one and is escaped on saving.
    xmlNodeAddContentLen(novo, reinterpret_cast<const xmlChar*>(utf8.data()), static_cast<int>(utf8.size()));
    xmlAddPrevSibling(ref, novo);
    if (ref->parent) comum::FilhosMudaram(ref->parent);
}

// Each return leaves exactly one of resposta, falha and erro filled; comFalha can be true beside
// falha or erro. Faults are judged before answers are counted, so a Fault is not taken for an
// answer.
CorpoSoap LeCorpoSoap(TXMLDocument& envelope) {
    CorpoSoap r;
    TXMLNode* raiz = envelope.DocumentElement();
    if (!raiz || raiz->LocalName() != "Envelope" || !EmNamespaceSoap(raiz)) {
        r.erro = "Resposta do serviço sem envelope SOAP.";
        return r;
    }
    const std::vector<TXMLNode*> corpos = Filhos(raiz, "Body");
    if (corpos.size() != 1) {
        r.erro = corpos.empty() ? "Resposta do serviço sem corpo SOAP." : "Resposta do serviço com mais de um corpo SOAP.";
        return r;
    }
    TXMLNode* corpo = corpos.front();
    const std::vector<TXMLNode*> falhas = Elementos(corpo, "Fault");
    const std::vector<TXMLNode*> filhos = Filhos(corpo);
    const bool soFalha = filhos.size() == 1 && filhos.front()->LocalName() == "Fault";
    r.comFalha = !falhas.empty();
    // Once a Fault is found, the one accepted shape is a Body whose single child is that Fault. An
    // answer beside it makes soFalha false, and a second Fault nested in the first makes the count
    // 2; both end as erro.
    if (!falhas.empty() && !(soFalha && falhas.size() == 1)) {
        r.erro = "Resposta do serviço com uma resposta e uma falha SOAP (Fault) no mesmo corpo SOAP: nenhuma das duas "
                 "foi lida.";
        return r;
    }
    if (soFalha) {
        TXMLNode* falha = filhos.front();
        // SOAP 1.2 keeps the reason in a Text element inside Reason, hence the search at any
        // depth; 1.1 uses faultstring. With neither, Texto gives "" for nullptr and the message
        // closes with a bare full stop. A reason "Timeout" ends it with ": Timeout."
        TXMLNode* motivo = Primeiro(falha, "Text");
        if (!motivo) motivo = Primeiro(falha, "faultstring");
        std::string texto = Trim(Texto(motivo));
        if (!texto.empty() && texto.back() != '.') texto += '.';
        r.falha = "O serviço respondeu com falha SOAP" + (texto.empty() ? std::string(".") : ": " + texto);
        return r;
    }
    if (filhos.size() != 1) {
        r.erro = filhos.empty() ? "Resposta do serviço com o corpo SOAP vazio."
                                : "Resposta do serviço com mais de uma resposta no corpo SOAP.";
        return r;
    }
    // A pointer into the envelope's own tree, of use only while that document lives.
    r.resposta = filhos.front();
    return r;
}

} // namespace plat::xml
