#pragma once
// A small element tree for SOAP envelopes and records: local names only, texts in Windows-1252.
// libxml2 stays inside the .cpp so that business code including this header stays light.
#include <cstddef>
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

// What the tree of an answer may hold, as a multiple of its text beyond a free allowance: the
// records of the system's services (named fields, written without indentation) hold three to five
// times their text, where a text of tiny elements ("<a/><a/>...") would hold some fifty. And the
// deepest nesting read.
inline constexpr std::size_t kXmlCustoPorByte = 8;
inline constexpr std::size_t kXmlCustoLivre = 4 * 1024 * 1024;
inline constexpr std::size_t kXmlProfundidadeMaxima = 256;

// Parses UTF-8 XML into a tree (texts converted to Windows-1252). Raises plat::Exception
// "XML inválido: ..." when the text is not well formed (with the line and column, never the
// parser's own text), and "XML recusado: ..." when its tree would cost more than its size allows or
// it nests deeper than the limit.
XmlNode ParseXml(std::string_view utf8);

// Writes the element as UTF-8 XML (no declaration). CR is written as a character reference so
// that it reaches the peer unchanged (a bare CR would be normalised to LF by any parser).
std::string WriteXml(const XmlNode& node);
// Escapes a Windows-1252 text for element content and converts it to UTF-8.
std::string EscapeXmlText(std::string_view cp1252);

} // namespace plat::soap
