#include "platform/xml/canonico.h"
#include "platform/xml/xml_comum.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <libxml/tree.h>
#include <libxml/uri.h>

namespace plat::xml {
namespace {

using comum::C;

// xmlStrcmp's order: no text before any text, then byte by byte.
int Compara(const xmlChar* a, const xmlChar* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return std::strcmp(C(a), C(b));
}

bool Prefixado(const xmlChar* prefixo) { return prefixo && *prefixo; }

// Text as the canonical form escapes it (&, <, > and CR); attribute values also ", TAB and LF, but
// not >; the text of a processing instruction only CR.
enum class Modo { Texto, Atributo, Instrucao };

void Normaliza(std::string& s, const xmlChar* texto, Modo modo) {
    if (!texto) return;
    const char* p = C(texto);
    const char* inicio = p;
    const bool atributo = modo == Modo::Atributo;
    const bool instrucao = modo == Modo::Instrucao;
    for (; *p; ++p) {
        const char* troca;
        switch (*p) {
        case '&': if (instrucao) continue; troca = "&amp;"; break;
        case '<': if (instrucao) continue; troca = "&lt;"; break;
        case '>': if (modo != Modo::Texto) continue; troca = "&gt;"; break;
        case '"': if (!atributo) continue; troca = "&quot;"; break;
        case '\t': if (!atributo) continue; troca = "&#x9;"; break;
        case '\n': if (!atributo) continue; troca = "&#xA;"; break;
        case '\r': troca = "&#xD;"; break;
        default: continue;
        }
        s.append(inicio, p);
        s.append(troca);
        inicio = p + 1;
    }
    s.append(inicio, p);
}

// A declaration libxml2's canonicaliser writes as this walk does: a namespace name it takes (empty,
// or a URI with a scheme: it refuses relative ones) and writes between double quotes unchanged.
bool DeclaracaoAceita(xmlNsPtr ns) {
    if (ns->type != XML_NAMESPACE_DECL || !ns->href || (ns->prefix && !*ns->prefix)) return false;
    if (!*ns->href) return !ns->prefix;
    if (std::strchr(C(ns->href), '"') || std::strchr(C(ns->href), '\'')) return false;
    xmlURIPtr uri = xmlParseURI(C(ns->href));
    const bool absoluto = uri && uri->scheme && *uri->scheme;
    if (uri) xmlFreeURI(uri);
    return absoluto;
}

// libxml2 walks the whole document, not only the subset, and refuses some nodes wherever they are.
bool DocumentoAceito(xmlNodePtr no) {
    for (; no; no = no->next) {
        switch (no->type) {
        case XML_ELEMENT_NODE:
            for (xmlNsPtr ns = no->nsDef; ns; ns = ns->next)
                if (!DeclaracaoAceita(ns)) return false;
            if (!DocumentoAceito(no->children)) return false;
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool XmlPrefixo(const xmlChar* prefixo) { return prefixo && std::strcmp(C(prefixo), "xml") == 0; }

// The namespaces in scope of an element: for each prefix, its nearest declaration.
using Escopo = std::vector<xmlNsPtr>;

xmlNsPtr Ligacao(const Escopo& e, const xmlChar* prefixo) {
    for (xmlNsPtr ns : e)
        if (Compara(ns->prefix, prefixo) == 0) return ns;
    return nullptr;
}

void Declara(Escopo& e, xmlNsPtr ns) {
    if (XmlPrefixo(ns->prefix)) return;  // the xml prefix is bound by XML itself and never written
    for (xmlNsPtr& atual : e)
        if (Compara(atual->prefix, ns->prefix) == 0) {
            atual = ns;
            return;
        }
    e.push_back(ns);
}

void Nome(std::string& s, xmlNsPtr ns, const xmlChar* nome) {
    if (ns && Prefixado(ns->prefix)) {
        s.append(C(ns->prefix));
        s.push_back(':');
    }
    s.append(C(nome));
}

// xmlC14NAttrsCompare: attributes without a namespace first, then by namespace name, then by name.
bool AntesDe(xmlAttrPtr a, xmlAttrPtr b) {
    if (a->ns != b->ns) {
        if (!a->ns || !b->ns) return !a->ns;
        const int r = Compara(a->ns->href, b->ns->href);
        if (r != 0) return r < 0;
    }
    return Compara(a->name, b->name) < 0;
}

struct Escritor {
    std::string s;
    std::vector<xmlNsPtr> declaradas;
    std::vector<xmlAttrPtr> atributos;

    // `pai` is null for the subset's first element, whose scope comes whole and which writes every
    // namespace in it; below, `recebido` is the parent's scope.
    bool Elemento(xmlNodePtr no, const Escopo* pai, const Escopo& recebido) {
        Escopo proprio;
        if (pai && no->nsDef) {
            proprio = recebido;
            for (xmlNsPtr ns = no->nsDef; ns; ns = ns->next) Declara(proprio, ns);
        }
        const Escopo& escopo = pai && no->nsDef ? proprio : recebido;
        s.push_back('<');
        Nome(s, no->ns, no->name);

        // A declaration is written where its binding differs from the parent's (no default
        // namespace counts as an empty one); at the top, every binding but an empty default.
        declaradas.clear();
        if (!pai || no->nsDef) {
            for (xmlNsPtr ns : escopo) {
                xmlNsPtr antes = pai ? Ligacao(*pai, ns->prefix) : nullptr;
                if (antes ? Compara(antes->href, ns->href) != 0 : (ns->prefix || *ns->href))
                    declaradas.push_back(ns);
            }
        }
        std::sort(declaradas.begin(), declaradas.end(),
                  [](xmlNsPtr a, xmlNsPtr b) { return Compara(a->prefix, b->prefix) < 0; });
        for (xmlNsPtr ns : declaradas) {
            s.append(" xmlns");
            if (ns->prefix) {
                s.push_back(':');
                s.append(C(ns->prefix));
            }
            s.append("=\"");
            s.append(C(ns->href));
            s.push_back('"');
        }

        atributos.clear();
        for (xmlAttrPtr a = no->properties; a; a = a->next) {
            if (a->type != XML_ATTRIBUTE_NODE || (a->ns && !Prefixado(a->ns->prefix))) return false;
            atributos.push_back(a);
        }
        std::sort(atributos.begin(), atributos.end(), AntesDe);
        for (xmlAttrPtr a : atributos) {
            s.push_back(' ');
            Nome(s, a->ns, a->name);
            s.append("=\"");
            for (xmlNodePtr v = a->children; v; v = v->next) {
                if (v->type != XML_TEXT_NODE) return false;
                Normaliza(s, v->content, Modo::Atributo);
            }
            s.push_back('"');
        }
        s.push_back('>');

        for (xmlNodePtr f = no->children; f; f = f->next) {
            switch (f->type) {
            case XML_ELEMENT_NODE:
                if (!Elemento(f, &escopo, escopo)) return false;
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                Normaliza(s, f->content, Modo::Texto);
                break;
            case XML_COMMENT_NODE:
                break;
            case XML_PI_NODE:
                s.append("<?");
                s.append(C(f->name));
                if (f->content && *f->content) {
                    s.push_back(' ');
                    Normaliza(s, f->content, Modo::Instrucao);
                }
                s.append("?>");
                break;
            default:
                return false;
            }
        }
        s.append("</");
        Nome(s, no->ns, no->name);
        s.push_back('>');
        return true;
    }
};

} // namespace

bool CanonicoComoLibxml(xmlNodePtr raiz, std::string& saida) {
    if (!raiz || raiz->type != XML_ELEMENT_NODE || !raiz->doc) return false;
    xmlDocPtr doc = raiz->doc;
    if (doc->type != XML_DOCUMENT_NODE || doc->intSubset || doc->extSubset || !DocumentoAceito(doc->children))
        return false;
    // Above the subset: the nearest declaration of each prefix, and no xml:* attribute (which the
    // canonical form would carry down to the first element).
    Escopo escopo;
    for (xmlNodePtr n = raiz; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
            if (!XmlPrefixo(ns->prefix) && !Ligacao(escopo, ns->prefix)) escopo.push_back(ns);
        if (n != raiz)
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                if (a->ns && XmlPrefixo(a->ns->prefix)) return false;
    }
    Escritor e;
    e.s.reserve(32768);
    if (!e.Elemento(raiz, nullptr, escopo)) return false;
    saida.swap(e.s);
    return true;
}

} // namespace plat::xml
