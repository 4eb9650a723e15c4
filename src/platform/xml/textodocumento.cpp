/*
 * Turns a libxml2 tree into text by appending straight to one string, and gives up as soon as it
 * meets something it cannot reproduce. The entry function checks the document's own properties,
 * then hands the root to a recursive writer that emits the tag name, namespace declarations,
 * attributes and children in that order. A refusal at any depth travels up as false through the
 * recursion, and the half-written text is dropped with the local string that holds it.
 */
#include "platform/xml/textodocumento.h"
#include "platform/xml/xml_comum.h"

#include <cstring>

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

namespace plat::xml {
namespace {

using comum::C;

// Element text as xmlEscapeContent writes it with an encoding given (only <, >, & and CR change);
// attribute values as xmlBufAttrSerializeTxtContent does (also ", LF and TAB).
void Escapa(std::string& s, const xmlChar* texto, bool atributo) {
    // A null text adds nothing, so callers need not test the content first.
    if (!texto) return;
    const char* p = C(texto);
    const char* inicio = p;
    for (; *p; ++p) {
        const char* troca;
        switch (*p) {
        case '<': troca = "&lt;"; break;
        case '>': troca = "&gt;"; break;
        case '&': troca = "&amp;"; break;
        case '\r': troca = "&#13;"; break;
        // The `continue` belongs to the for loop: the character stays in the pending run and is
        // copied with it later.
        case '"': if (!atributo) continue; troca = "&quot;"; break;
        case '\n': if (!atributo) continue; troca = "&#10;"; break;
        case '\t': if (!atributo) continue; troca = "&#9;"; break;
        default: continue;
        }
        // Unchanged characters go out in runs. For "a<b" the run "a" is written, then "&lt;", and
        // the run restarts at "b", which the append after the loop writes.
        s.append(inicio, p);
        s.append(troca);
        inicio = p + 1;
    }
    s.append(inicio, p);
}

void Conteudo(std::string& s, const xmlChar* texto) { Escapa(s, texto, false); }
void Atributo(std::string& s, const xmlChar* texto) { Escapa(s, texto, true); }

void Nome(std::string& s, xmlNodePtr no) {
    if (no->ns && no->ns->prefix) {
        s.append(C(no->ns->prefix));
        s.push_back(':');
    }
    s.append(C(no->name));
}

bool Elemento(std::string& s, xmlNodePtr no) {
    s.push_back('<');
    Nome(s, no);
    for (xmlNsPtr ns = no->nsDef; ns; ns = ns->next) {
        if (!ns->href) return false;
        s.append(" xmlns");
        if (ns->prefix) {
            s.push_back(':');
            s.append(C(ns->prefix));
        }
        s.append("=\"");
        Atributo(s, ns->href);
        s.push_back('"');
    }
    for (xmlAttrPtr a = no->properties; a; a = a->next) {
        if (a->type != XML_ATTRIBUTE_NODE) return false;
        s.push_back(' ');
        if (a->ns && a->ns->prefix) {
            s.append(C(a->ns->prefix));
            s.push_back(':');
        }
        s.append(C(a->name));
        s.append("=\"");
        // A value may be split over several text nodes, which are joined here; an entity reference
        // among them makes the walk give up.
        for (xmlNodePtr v = a->children; v; v = v->next) {
            if (v->type != XML_TEXT_NODE || !v->content) return false;
            Atributo(s, v->content);
        }
        s.push_back('"');
    }
    // The short form needs an element with no child node at all. One that holds an empty text node
    // is written as "<a></a>".
    if (!no->children) {
        s.append("/>");
        return true;
    }
    s.push_back('>');
    for (xmlNodePtr f = no->children; f; f = f->next) {
        switch (f->type) {
        case XML_ELEMENT_NODE:
            if (!Elemento(s, f)) return false;
            break;
        // Plain text nodes share one name constant in libxml2, so comparing the pointers is
        // enough.
        case XML_TEXT_NODE:
            // Text marked for no escaping (xmlStringTextNoenc) is written raw by libxml2.
            if (f->name != xmlStringText) return false;
            Conteudo(s, f->content);
            break;
        case XML_CDATA_SECTION_NODE:
            if (f->content && std::strstr(C(f->content), "]]>")) return false;
            s.append("<![CDATA[");
            if (f->content) s.append(C(f->content));
            s.append("]]>");
            break;
        default:
            return false;
        }
    }
    s.append("</");
    Nome(s, no);
    s.push_back('>');
    return true;
}

} // namespace

bool TextoComoLibxml(xmlDocPtr doc, std::string& saida) {
    // A standalone declaration is written only for 0 and 1; a read document without one says -2.
    if (!doc || !doc->version || std::strcmp(C(doc->version), "1.0") != 0 || doc->standalone == 0 ||
        doc->standalone == 1 || doc->intSubset || doc->extSubset)
        return false;
    std::string s;
    s.reserve(32768);
    s.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    for (xmlNodePtr no = doc->children; no; no = no->next) {
        // A comment or processing instruction beside the root is refused here too.
        if (no->type != XML_ELEMENT_NODE || !Elemento(s, no)) return false;
        s.push_back('\n');
    }
    saida.swap(s);
    return true;
}

} // namespace plat::xml
