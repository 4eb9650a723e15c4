#pragma once
// A small element tree for SOAP envelopes and records: local names only, texts in Windows-1252.
// libxml2 stays inside the .cpp so that business code including this header stays light.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::soap {

struct XmlNode {
    std::string name;                 // local name, no prefix
    std::string text;                 // text content (Windows-1252), for leaf elements
    std::vector<XmlNode> children;
    bool nil = false;                 // xsi:nil="true": the element stands for nothing
    // Written as they stand (names may carry a prefix); ParseXml keeps them by local name.
    std::vector<std::pair<std::string, std::string>> attributes;

    XmlNode() = default;
    explicit XmlNode(std::string n, std::string t = {}) : name(std::move(n)), text(std::move(t)) {}

    // The first child of that local name, or nullptr.
    const XmlNode* Child(std::string_view localName) const;
    // Every child of that local name, in document order.
    std::vector<const XmlNode*> ChildrenNamed(std::string_view localName) const;
    // The attribute of that name, or empty.
    std::string Attr(std::string_view attrName) const;
    // Appends a child and answers it.
    XmlNode& Add(std::string childName, std::string childText = {});
};

// Parses UTF-8 XML into a tree (texts converted to Windows-1252). Raises plat::Exception
// "XML inválido: ..." when the text is not well formed.
XmlNode ParseXml(std::string_view utf8);

// Writes the element as UTF-8 XML (no declaration). CR is written as a character reference so
// that it reaches the peer unchanged (a bare CR would be normalised to LF by any parser).
std::string WriteXml(const XmlNode& node);
// Escapes a Windows-1252 text for element content and converts it to UTF-8.
std::string EscapeXmlText(std::string_view cp1252);

} // namespace plat::soap
