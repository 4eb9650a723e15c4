// The canonical form of an element against libxml2's canonicaliser over the same document subset:
// the same bytes for every element of every XML file the tests hold and for documents made to try
// the rules (namespaces, attribute order, escaping), and a refusal where libxml2 must decide.
#include <gtest/gtest.h>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xml/canonico.h"

namespace {

int Dentro(void* raiz, xmlNodePtr no, xmlNodePtr pai) {
    for (xmlNodePtr n = no && no->type != XML_NAMESPACE_DECL ? no : pai; n; n = n->parent)
        if (n == raiz) return 1;
    return 0;
}

// What libxml2 writes, or "(refused)".
std::string DaLibxml(xmlNodePtr raiz) {
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    const int rc = xmlC14NExecute(raiz->doc, Dentro, raiz, XML_C14N_1_0, nullptr, 0, saida);
    std::string s = rc < 0 ? "(refused)"
                           : std::string(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)),
                                         xmlOutputBufferGetSize(saida));
    xmlOutputBufferClose(saida);
    return s;
}

struct Lido {
    xmlDocPtr doc;
    explicit Lido(const std::string& texto)
        : doc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}
    ~Lido() {
        if (doc) xmlFreeDoc(doc);
    }
};

void Elementos(xmlNodePtr n, std::vector<xmlNodePtr>& todos) {
    for (; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) {
            todos.push_back(n);
            Elementos(n->children, todos);
        }
}

// Every element of the document as the subset's top: ours equals libxml2's wherever ours writes.
// The count of elements ours wrote (none for a text that is not XML).
int ComparaTodos(const std::string& texto, const std::string& nome) {
    Lido l(texto);
    if (!l.doc) return 0;
    std::vector<xmlNodePtr> todos;
    Elementos(l.doc->children, todos);
    int escritos = 0;
    for (xmlNodePtr e : todos) {
        std::string nossa = "(untouched)";
        if (!plat::xml::CanonicoComoLibxml(e, nossa)) {
            EXPECT_EQ("(untouched)", nossa);
            continue;
        }
        ++escritos;
        EXPECT_EQ(DaLibxml(e), nossa) << nome << ", element " << reinterpret_cast<const char*>(e->name) << " line "
                                      << xmlGetLineNo(e);
    }
    return escritos;
}

TEST(CanonicoComoLibxml, EveryElementOfTheTestsXmlFilesAsLibxml2WritesIt) {
    int arquivos = 0, escritos = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(MV_TESTS_DIR)) {
        if (!f.is_regular_file() || f.path().extension() != ".xml") continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        escritos += ComparaTodos(ss.str(), f.path().string());
        ++arquivos;
    }
    EXPECT_GE(arquivos, 30);
    EXPECT_GE(escritos, 1000);
}

TEST(CanonicoComoLibxml, NamespacesAttributesAndEscapesAsLibxml2WritesThem) {
    const char* const casos[] = {
        // a default namespace from above, one redeclared the same (not written again) and changed
        R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id="NFe1" versao="4.00"><ide><cUF>35</cUF></ide>)"
        R"(<a xmlns="http://www.portalfiscal.inf.br/nfe"><b/></a><c xmlns="urn:outro"><d/></c></infNFe>)"
        R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><Reference URI="#NFe1"/></SignedInfo>)"
        R"(</Signature></NFe>)",
        // prefixes declared above and below, in the wrong order, shadowed, and an undeclared default
        R"(<r xmlns:z="urn:z" xmlns:a="urn:a" xmlns="urn:d"><a:x xmlns:b="urn:b" z:k="1" b:k="2" k="3" a:k="4">)"
        R"(<y xmlns=""><w xmlns="urn:d"/></y><a:v xmlns:a="urn:a2"/><b:u/></a:x></r>)",
        // attributes sorted by namespace name, not prefix; unqualified first
        R"(<r xmlns:p="urn:zz" xmlns:q="urn:aa"><e q:b="1" p:a="2" c="3" a="4"/></r>)",
        // escapes in text and attributes, CDATA, character references, comments and instructions
        "<r><e a=\"&lt;&amp;&gt;&quot;'&#9;&#10;&#13;x\">&lt;&amp;&gt;\"'&#13;\r\n\ty<![CDATA[<&>]]>"
        "<!-- c --><?pi  dados &amp; <x> \r?><?vazia?></e></r>",
        // non-ASCII text, empty elements and attributes, blanks between elements
        "<r>\n  <e a=\"\" b=\"S\xC3\x83O\">\xC3\xA7\xC3\xA3o</e>\n  <f></f>\n</r>",
        // a document with comments and instructions around the root
        "<?xml version=\"1.0\"?>\n<!-- antes --><?pi x?><r xmlns:a=\"urn:a\"><a:e/></r><!-- depois -->",
    };
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        EXPECT_GT(ComparaTodos(c, c), 0);
    }
}

TEST(CanonicoComoLibxml, LeavesToLibxml2WhatItDoesNotWriteTheSame) {
    struct Caso {
        const char* texto;
        const char* alvo;
    };
    const Caso casos[] = {
        // xml:lang above the subset goes down to its first element
        {R"(<r xml:lang="pt"><e/></r>)", "e"},
        // a relative namespace name, which libxml2 refuses anywhere in the document
        {R"(<r><e/><o xmlns:x="relativo"/></r>)", "e"},
        // a DTD and an entity reference
        {"<!DOCTYPE r [<!ENTITY x \"y\">]><r><e>&x;</e></r>", "e"},
        // a namespace name with a quote, which libxml2 writes between other quotes
        {R"(<r xmlns:x="urn:a'b"><e/></r>)", "e"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        Lido l(c.texto);
        ASSERT_TRUE(l.doc);
        std::vector<xmlNodePtr> todos;
        Elementos(l.doc->children, todos);
        xmlNodePtr alvo = nullptr;
        for (xmlNodePtr e : todos)
            if (std::string(reinterpret_cast<const char*>(e->name)) == c.alvo) alvo = e;
        ASSERT_TRUE(alvo);
        std::string s = "antes";
        EXPECT_FALSE(plat::xml::CanonicoComoLibxml(alvo, s));
        EXPECT_EQ("antes", s);
    }
}

} // namespace
