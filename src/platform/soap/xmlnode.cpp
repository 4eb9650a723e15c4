#include "platform/soap/xmlnode.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

#include "platform/base/exception.h"
#include "platform/text/text.h"

namespace plat::soap {

const XmlNode* XmlNode::Child(std::string_view localName) const {
    for (const auto& c : children)
        if (c.name == localName) return &c;
    return nullptr;
}

std::vector<const XmlNode*> XmlNode::ChildrenNamed(std::string_view localName) const {
    std::vector<const XmlNode*> out;
    for (const auto& c : children)
        if (c.name == localName) out.push_back(&c);
    return out;
}

std::string XmlNode::Attr(std::string_view attrName) const {
    for (const auto& [k, v] : attributes)
        if (k == attrName) return v;
    return {};
}

XmlNode& XmlNode::Add(std::string childName, std::string childText) {
    children.emplace_back(std::move(childName), std::move(childText));
    return children.back();
}

namespace {

constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

void Convert(xmlNodePtr src, XmlNode& dst) {
    dst.name = reinterpret_cast<const char*>(src->name);
    for (xmlAttrPtr a = src->properties; a; a = a->next) {
        {
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            dst.attributes.emplace_back(reinterpret_cast<const char*>(a->name),
                                        Utf8ToCp1252(v ? reinterpret_cast<const char*>(v) : ""));
            xmlFree(v);
        }
        if (a->ns && a->ns->href && std::strcmp(reinterpret_cast<const char*>(a->ns->href), kXsiNs) == 0 &&
            std::strcmp(reinterpret_cast<const char*>(a->name), "nil") == 0) {
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            std::string value = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            dst.nil = value == "true" || value == "1";
        }
    }
    std::size_t elementos = 0;
    for (xmlNodePtr c = src->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) ++elementos;
    dst.children.reserve(elementos);
    // Most elements hold one text node, converted straight from the parser's buffer.
    const char* unico = nullptr;
    std::string text;
    int textos = 0;
    for (xmlNodePtr c = src->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            dst.children.emplace_back();
            Convert(c, dst.children.back());
        } else if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
            const char* conteudo = reinterpret_cast<const char*>(c->content);
            if (textos == 1) text = unico;
            if (textos == 0) unico = conteudo;
            else text += conteudo;
            ++textos;
        }
    }
    if (textos == 1) dst.text = Utf8ToCp1252(unico);
    else if (textos > 1) dst.text = Utf8ToCp1252(text);
    else dst.text.clear();
}

void Write(const XmlNode& node, std::string& out) {
    out += '<';
    out += node.name;
    for (const auto& [k, v] : node.attributes) {
        out += ' ';
        out += k;
        out += "=\"";
        out += EscapeXmlText(v);
        out += '"';
    }
    if (node.children.empty() && node.text.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    if (node.children.empty()) {
        out += EscapeXmlText(node.text);
    } else {
        for (const auto& c : node.children) Write(c, out);
    }
    out += "</";
    out += node.name;
    out += '>';
}

} // namespace

XmlNode ParseXml(std::string_view utf8) {
    // Answers may be far larger than libxml2's default ten megabytes (the transport caps their
    // size), so its size limits are lifted; a document type declaration, which SOAP forbids and
    // through which entities would multiply, stops the parse at once. The tree is only read, so
    // libxml2 may keep short texts inside their nodes.
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw Exception("XML inválido: memória insuficiente");
    ctxt->sax->internalSubset = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) {
        auto* p = static_cast<xmlParserCtxtPtr>(c);
        p->_private = p;  // marks the refusal
        xmlStopParser(p);
    };
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE |
                                          XML_PARSE_COMPACT);
    const bool dtd = ctxt->_private != nullptr;
    std::string why;
    if (!doc || dtd) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        why = dtd ? "declaração de tipo de documento (DOCTYPE) não é aceita"
                  : err && err->message ? Utf8ToCp1252(Trim(err->message)) : "documento mal formado";
    }
    xmlFreeParserCtxt(ctxt);
    if (!doc || dtd) {
        if (doc) xmlFreeDoc(doc);
        throw Exception("XML inválido: " + why);
    }
    XmlNode root;
    xmlNodePtr r = xmlDocGetRootElement(doc);
    if (r) Convert(r, root);
    xmlFreeDoc(doc);
    if (!r) throw Exception("XML inválido: documento vazio");
    return root;
}

std::string EscapeXmlText(std::string_view cp1252) {
    std::string s;
    s.reserve(cp1252.size() + 16);
    for (char ch : cp1252) {
        switch (ch) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        case '\r': s += "&#13;"; break;
        default: s += ch;
        }
    }
    return Cp1252ToUtf8(s);
}

std::string WriteXml(const XmlNode& node) {
    std::string out;
    Write(node, out);
    return out;
}

} // namespace plat::soap
