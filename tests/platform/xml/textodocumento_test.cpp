// The fiscal documents' writer against libxml2's saver: the same bytes for the node kinds a note holds, and
// a refusal (so the caller asks libxml2) for the ones it does not write.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "platform/xml/textodocumento.h"

namespace {

// Gives the reference bytes. Format 0 keeps libxml2 from adding indentation, and the buffer it
// allocates is copied by its length before xmlFree releases it.
std::string DaLibxml(xmlDocPtr doc) {
    xmlChar* t = nullptr;
    int n = 0;
    xmlDocDumpFormatMemoryEnc(doc, &t, &n, "UTF-8", 0);
    std::string s(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n));
    xmlFree(t);
    return s;
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Owns a document whose root already carries a default namespace. xmlFreeDoc releases the whole
// tree, so nodes linked into it need no freeing of their own.
struct Doc {
    xmlDocPtr doc = xmlNewDoc(X("1.0"));
    xmlNodePtr raiz = nullptr;
    Doc() {
        // xmlNewDoc leaves the dictionary null; with one set, node names are interned in it, as in
        // a document the parser built.
        doc->dict = xmlDictCreate();
        raiz = xmlNewDocNode(doc, nullptr, X("NFe"), nullptr);
        xmlDocSetRootElement(doc, raiz);
        xmlSetNs(raiz, xmlNewNs(raiz, X("http://www.portalfiscal.inf.br/nfe"), nullptr));
    }
    ~Doc() { xmlFreeDoc(doc); }
};

TEST(TextoComoLibxml, SameBytesAsLibxml2ForTheNodesOfANote) {
    Doc d;
    xmlNodePtr inf = xmlNewDocNode(d.doc, nullptr, X("infNFe"), nullptr);
    // Attribute and text escaping differ: libxml2 writes the quote, line feed and tab as
    // references here, while the text of xNome below keeps them as they are.
    xmlNewProp(inf, X("Id"), X("NFe35<&>\"\r\n\t x\xC3\xA7"));
    xmlNewProp(inf, X("versao"), X(""));
    xmlAddChild(d.raiz, inf);
    // The raw variant takes & and < literally; xmlNewDocNode would read its content for entity
    // references.
    xmlAddChild(inf, xmlNewDocRawNode(d.doc, nullptr, X("xNome"), X("A & B <C> \"d\" 'e'\r\nS\xC3\x83O\tx")));
    xmlAddChild(inf, xmlNewDocNode(d.doc, nullptr, X("vazio"), nullptr));
    // An empty string still makes a text child, so this is not the childless case of vazio above.
    xmlAddChild(inf, xmlNewDocRawNode(d.doc, nullptr, X("textoVazio"), X("")));
    xmlNodePtr grupo = xmlNewDocNode(d.doc, nullptr, X("grupo"), nullptr);
    xmlAddChild(grupo, xmlNewDocRawNode(d.doc, nullptr, X("a"), X("1.00")));
    xmlAddChild(inf, grupo);
    xmlNodePtr supl = xmlNewDocNode(d.doc, nullptr, X("infNFeSupl"), nullptr);
    xmlNodePtr qr = xmlNewDocNode(d.doc, nullptr, X("qrCode"), nullptr);
    const char cdata[] = "https://x/?p=1&q=<2>";
    // The length leaves out the array's terminating NUL.
    xmlAddChild(qr, xmlNewCDataBlock(d.doc, X(cdata), sizeof cdata - 1));
    xmlAddChild(supl, qr);
    xmlAddChild(d.raiz, supl);
    xmlNodePtr pref = xmlNewDocNode(d.doc, nullptr, X("Signature"), nullptr);
    xmlSetNs(pref, xmlNewNs(pref, X("http://www.w3.org/2000/09/xmldsig#"), X("ds")));
    xmlAddChild(d.raiz, pref);

    std::string nossa;
    ASSERT_TRUE(plat::xml::TextoComoLibxml(d.doc, nossa));
    EXPECT_EQ(DaLibxml(d.doc), nossa);
}

// A document read from a text, with or without its declaration, as the signer reads one.
TEST(TextoComoLibxml, SameBytesAsLibxml2ForAReadDocument) {
    for (const std::string texto :
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"urn:x\"><a b=\"&amp;\">S\xC3\x83O</a>\n</NFe>\n",
          "<?xml version=\"1.0\"?><NFe><a/></NFe>", "<NFe xmlns:p=\"urn:p\"><p:a>1</p:a><![CDATA[x<y]]></NFe>"}) {
        SCOPED_TRACE(texto);
        xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
        ASSERT_TRUE(doc);
        std::string nossa;
        EXPECT_TRUE(plat::xml::TextoComoLibxml(doc, nossa));
        EXPECT_EQ(DaLibxml(doc), nossa);
        xmlFreeDoc(doc);
    }
}

TEST(TextoComoLibxml, DeclinesWhatItDoesNotWriteAsLibxml2) {
    {
        Doc d;
        xmlAddChild(d.raiz, xmlNewDocComment(d.doc, X("x")));
        // The text put in beforehand shows that a refusal leaves the output string untouched.
        std::string s = "antes";
        EXPECT_FALSE(plat::xml::TextoComoLibxml(d.doc, s));
        EXPECT_EQ("antes", s);
    }
    {
        Doc d;
        const char cdata[] = "a]]>b";
        // libxml2 has to split a section that holds ]]>, because those characters would end it
        // early.
        xmlAddChild(d.raiz, xmlNewCDataBlock(d.doc, X(cdata), sizeof cdata - 1));
        std::string s;
        EXPECT_FALSE(plat::xml::TextoComoLibxml(d.doc, s));
    }
    {
        Doc d;
        // A standalone value of 1 adds a standalone entry to the XML declaration.
        d.doc->standalone = 1;
        std::string s;
        EXPECT_FALSE(plat::xml::TextoComoLibxml(d.doc, s));
    }
}

} // namespace
