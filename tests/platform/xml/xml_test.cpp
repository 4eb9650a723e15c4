/*
 * Exercises typed views over XML elements, then the helpers that read a document by local names
 * whatever its prefixes. A text or file is loaded into a document, GetDocBinding checks the root's
 * name and namespace and returns a typed view, and the accessors read and change the tree, whose
 * state XML() prints. Reading an absent child or attribute through an accessor creates it, so the
 * order of calls within a test decides the expected text and counts. Strings in the program are
 * Windows-1252, while saved bytes are UTF-8.
 */
#include "platform/xml/xml.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using plat::TXMLNode;

const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

// Small bindings of the shapes the real ones take.
class TXMLLeaf : public TXMLNode {
public:
    // Each macro gives a Get_ and Set_ pair named after its argument. The first two work on a
    // child element, the last on an attribute of this element.
    MV_XML_TEXT(v)
    MV_XML_INT(n)
    MV_XML_ATTR(Id)
};

// Works both over an element of its own (lista) and over one it shares with other children
// (Get_it); in both cases only children tagged "it" count as items.
class TXMLLeafList : public plat::TXMLNodeCollectionOf<TXMLLeaf> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLLeaf>("it"); }
};

// Its items are plain texts, so no binding class is registered, only the tag. An item without text
// has no value, and reading it throws.
class TXMLTextList : public plat::TXMLNodeCollection {
public:
    std::string Items(int i) { return ItemValue(i); }
    TXMLNode* Add(const std::string& s) { return AddValue(s); }

protected:
    void AfterConstruction() override { SetTextItemTag("x"); }
};

class TXMLRoot : public TXMLNode {
public:
    MV_XML_TEXT(a)
    MV_XML_TEXT(b)
    MV_XML_NODE(TXMLLeaf, leaf)
    MV_XML_NODE(TXMLLeafList, lista)
    TXMLLeaf* Get_sig() { return ChildNodeAsNS<TXMLLeaf>("Signature", plat::kXmlDSigNamespace); }
    // Unlike Get_lista, which goes to a child element, these two return collections laid over the
    // root's own children.
    TXMLLeafList* Get_it() { return items_; }
    TXMLTextList* Get_x() { return texts_; }

protected:
    // Ties tags to view classes before a child is asked for. "it" is registered here as well as in
    // the list, so that such a child has the same class whichever side reaches it first.
    void AfterConstruction() override {
        RegisterChildNode<TXMLLeaf>("leaf");
        RegisterChildNode<TXMLLeafList>("lista");
        RegisterChildNodeNS<TXMLLeaf>("Signature", plat::kXmlDSigNamespace);
        RegisterChildNode<TXMLLeaf>("it");
        items_ = CreateCollection<TXMLLeafList>();
        texts_ = CreateCollection<TXMLTextList>();
    }

private:
    // Set once in AfterConstruction; this class never deletes them.
    TXMLLeafList* items_ = nullptr;
    TXMLTextList* texts_ = nullptr;
};

// The new document has no element yet, so GetDocBinding adds "r". The returned pointer is the only
// handle the tests hold, and it has to keep the document alive.
std::shared_ptr<TXMLRoot> NewRoot() { return plat::GetDocBinding<TXMLRoot>(plat::NewXMLDocument(), "r", ""); }

// Throws EDOMParseError when the text is malformed and EIntfCastError when the root is not "r" in
// the namespace given.
std::shared_ptr<TXMLRoot> Parse(const std::string& text, const char* ns = "") {
    return plat::GetDocBinding<TXMLRoot>(plat::LoadXMLData(text), "r", ns);
}

TEST(XmlBinding, ElementsFollowFirstTouchAndKeepTheirPlace) {
    auto r = NewRoot();
    r->Set_a("1");
    EXPECT_EQ(r->Get_b(), "");  // a read creates the element, at the end
    // A second write replaces the text in place: the element stays ahead of <b>, which was created
    // after it.
    r->Set_a("2");
    EXPECT_EQ(r->XML(), "<r><a>2</a><b></b></r>");
    EXPECT_EQ(r->ChildCount(), 2);
    EXPECT_EQ(r->ChildNodes("a"), r->ChildNodes("a"));  // one view per element
}

TEST(XmlBinding, TextIsEscapedAndConvertedAtTheEdge) {
    auto r = NewRoot();
    r->Set_a("A&B<cupom>\"x\"");
    r->Set_b("Ação é");  // Windows-1252 inside
    EXPECT_EQ(r->Get_a(), "A&B<cupom>\"x\"");
    EXPECT_EQ(r->Get_b(), "Ação é");
    // Text escapes &, < and > but leaves double quotes alone; an attribute value needs them
    // escaped too.
    EXPECT_EQ(r->XML(), "<r><a>A&amp;B&lt;cupom&gt;\"x\"</a><b>Ação é</b></r>");
    // The saved form is UTF-8: the single byte E7 for the cedilla becomes C3 A7, and E3 becomes C3
    // A3.
    std::string bytes = r->OwnerDocument()->SaveToBytes();
    EXPECT_NE(bytes.find("<b>A\xC3\xA7\xC3\xA3o \xC3\xA9</b>"), std::string::npos);
    // and back through the parser
    auto again = plat::GetDocBinding<TXMLRoot>(plat::LoadXMLBytes(bytes), "r", "");
    EXPECT_EQ(again->Get_b(), "Ação é");
    EXPECT_EQ(again->Get_a(), "A&B<cupom>\"x\"");
}

TEST(XmlBinding, TextOfAnElementWithChildrenFails) {
    // Two ways of not being plain text: <a> holds an element, and <b> holds a text followed by a
    // comment.
    auto r = Parse("<r><a><z/></a><b>1<!--c--></b></r>");
    for (auto tag : {"a", "b"}) {
        try {
            r->ChildText(tag);
            FAIL() << tag;
        } catch (const plat::EXMLDocError& e) {
            EXPECT_STREQ(e.what(), "Element does not contain a single text node");
        }
        // The write must refuse before it touches anything, or the children would be lost; the
        // last check compares the whole tree.
        EXPECT_THROW(r->SetChildText(tag, "x"), plat::EXMLDocError);
    }
    EXPECT_EQ(r->XML(), "<r><a><z></z></a><b>1<!--c--></b></r>");  // left as it was
}

TEST(XmlBinding, BlankTextBetweenElementsIsDroppedAndABlankLeafReadsEmpty) {
    // The blanks inside the CDATA section survive, while the blank plain text of <a> reads as
    // empty. The count of 2 shows that the line breaks between elements are not children.
    auto r = Parse("<r>\r\n  <a>   </a>\n  <b><![CDATA[ x&y ]]></b>\n</r>");
    EXPECT_EQ(r->Get_a(), "");
    EXPECT_EQ(r->Get_b(), " x&y ");
    EXPECT_EQ(r->ChildCount(), 2);
}

TEST(XmlBinding, MissingAttributeIsCreatedEmpty) {
    auto r = NewRoot();
    TXMLLeaf* leaf = r->Get_leaf();
    // The read alone adds Id="" to the element, as the printed text below shows.
    EXPECT_EQ(leaf->Get_Id(), "");
    EXPECT_EQ(r->XML(), "<r><leaf Id=\"\"></leaf></r>");
    leaf->Set_Id("NFe1&\"2");
    EXPECT_EQ(leaf->Get_Id(), "NFe1&\"2");
    EXPECT_EQ(r->XML(), "<r><leaf Id=\"NFe1&amp;&quot;2\"></leaf></r>");
    EXPECT_EQ(leaf->Get_v(), "");  // a node property of an absent element gives a working view
}

TEST(XmlBinding, IntegerChildren) {
    auto r = NewRoot();
    TXMLLeaf* leaf = r->Get_leaf();
    leaf->Set_n(-999);
    // Reading the absent <v> adds it after <n>, which is why the expected text ends with an empty
    // <v>.
    EXPECT_EQ(leaf->Get_v(), "");
    EXPECT_EQ(leaf->Get_n(), -999);
    EXPECT_EQ(r->XML(), "<r><leaf><n>-999</n><v></v></leaf></r>");
    struct Case { const char* xml; const char* message; };
    // An absent and an empty <n> both count as Null, while "12a" is a text that does not convert,
    // so the message names another type.
    for (Case c : {Case{"<r><leaf/></r>", "Could not convert variant of type (Null) into type (Integer)"},
                   Case{"<r><leaf><n></n></leaf></r>", "Could not convert variant of type (Null) into type (Integer)"},
                   Case{"<r><leaf><n>12a</n></leaf></r>",
                        "Could not convert variant of type (UnicodeString) into type (Integer)"}}) {
        auto p = Parse(c.xml);
        try {
            p->Get_leaf()->Get_n();
            FAIL() << c.xml;
        } catch (const plat::EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // In the first case <n> was not in the input: the read created it before the conversion
        // failed, and the failure does not undo that.
        EXPECT_NE(p->XML().find("<n>"), std::string::npos);  // the element stays
    }
}

TEST(XmlBinding, NamespacesOfChildren) {
    auto r = Parse(std::string("<r xmlns=\"") + kNs + "\" xmlns:p=\"" + kNs +
                       "\"><a xmlns=\"urn:other\">no</a><p:b>pref</p:b><Signature xmlns=\"" +
                       plat::kXmlDSigNamespace + "\"><v>sig</v></Signature></r>",
                   kNs);
    EXPECT_EQ(r->Get_b(), "pref");                // prefixed element found by its local name
    // The existing <a> belongs to urn:other, so this read creates a second <a> in the parent's
    // namespace. That makes the fourth child, found at index 3 below.
    EXPECT_EQ(r->Get_a(), "");                    // another namespace is not the child
    EXPECT_EQ(r->Get_sig()->Get_v(), "sig");      // Signature lives in the XML-Signature namespace
    EXPECT_EQ(r->ChildCount(), 4);
    TXMLNode* created = r->ChildAt(3);
    EXPECT_EQ(created->LocalName(), "a");
    EXPECT_EQ(created->NamespaceURI(), kNs);
    // A subtree printed alone carries the declarations it inherits.
    EXPECT_EQ(created->XML(), std::string("<a xmlns=\"") + kNs + "\"></a>");
}

TEST(XmlBinding, NamespacesCompareWithoutCaseAndTagsWithCase) {
    // The root's namespace differs from kNs only in case and is accepted, whereas <A> is passed
    // over in favour of <a>.
    auto r = Parse("<r xmlns=\"HTTP://www.PortalFiscal.inf.br/nfe\"><A>up</A><a>low</a></r>", kNs);
    EXPECT_EQ(r->Get_a(), "low");
    auto other = plat::LoadXMLData("<R xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>");
    try {
        plat::GetDocBinding<TXMLRoot>(other, "r", kNs);
        FAIL();
    } catch (const plat::EIntfCastError& e) {
        EXPECT_STREQ(e.what(), "Interface not supported");
    }
    // The namespace must agree in both directions: a root without one fails when one is asked for,
    // and a root with one fails when the empty one is asked for.
    EXPECT_THROW(Parse("<r/>", kNs), plat::EIntfCastError);  // root in no namespace
    EXPECT_THROW(Parse(std::string("<r xmlns=\"") + kNs + "\"/>", ""), plat::EIntfCastError);
    // The view was made as a TXMLLeaf; As checks that class and does not build another view for
    // the element.
    EXPECT_THROW(r->Get_leaf()->As<TXMLRoot>(), plat::EIntfCastError);
}

TEST(XmlBinding, DocumentWithoutElementGetsTheRoot) {
    auto doc = plat::NewXMLDocument();
    EXPECT_EQ(doc->DocumentElement(), nullptr);
    auto r = plat::GetDocBinding<TXMLRoot>(doc, "r", kNs);
    EXPECT_EQ(r->XML(), std::string("<r xmlns=\"") + kNs + "\"></r>");
    // The new child takes the root's namespace, so it prints without a declaration of its own.
    r->Set_a("1");
    EXPECT_EQ(r->XML(), std::string("<r xmlns=\"") + kNs + "\"><a>1</a></r>");
    // A root seen before its binding was registered is bound when asked for.
    auto seen = plat::LoadXMLData("<r><a>1</a></r>");
    // This call makes a view of the root before TXMLRoot is known to the document; the binding
    // asked for next must not be held back by it.
    ASSERT_NE(seen->DocumentElement(), nullptr);
    EXPECT_EQ(plat::GetDocBinding<TXMLRoot>(seen, "r", "")->Get_a(), "1");
}

TEST(XmlBinding, CollectionsSeeOnlyTheirItems) {
    auto r = Parse("<r><a>0</a><it><v>1</v></it><b/><it><v>2</v></it><x>k</x></r>");
    TXMLLeafList* items = r->Get_it();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(0)->Get_v(), "1");
    EXPECT_EQ(items->Items(1)->Get_v(), "2");
    // With two items the valid indexes are 0 and 1, so these are the nearest values outside on
    // each side.
    for (int bad : {-1, 2}) {
        try {
            items->Items(bad);
            FAIL() << bad;
        } catch (const plat::EListError& e) {
            EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
    EXPECT_THROW(items->Delete(2), plat::EListError);
    // Insert takes a position among all children, Items and Delete one among the items alone. From
    // a, it, b, it, x this call gives first, a, it, b, it, x; there child 3 is <b>, so "mid" lands
    // before it. Add appends after <x>.
    items->Insert(0)->Set_v("first");  // position 0 among all children
    items->Insert(3)->Set_v("mid");    // before child 3 (<b/>), counted over all children
    items->Add()->Set_v("last");
    EXPECT_EQ(r->XML(), "<r><it><v>first</v></it><a>0</a><it><v>1</v></it><it><v>mid</v></it><b></b>"
                        "<it><v>2</v></it><x>k</x><it><v>last</v></it></r>");
    ASSERT_EQ(items->Count(), 5);
    // The items now read first, 1, mid, 2, last, so index 2 is "mid" although it is the fourth
    // child.
    EXPECT_EQ(items->Items(2)->Get_v(), "mid");
    TXMLLeaf* held = items->Items(1);
    items->Delete(1);
    EXPECT_EQ(held->Get_v(), "1");  // a removed item's view stays usable
    // Remove returns the index the item had, or -1 when it is no longer in the list, as for the
    // one deleted just above.
    EXPECT_EQ(items->Remove(held), -1);
    EXPECT_EQ(items->Remove(items->Items(0)), 0);
    EXPECT_EQ(items->Count(), 3);
    // Clears the items only: a, b and x, which share the element, remain.
    items->Clear();
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(r->XML(), "<r><a>0</a><b></b><x>k</x></r>");
}

// Collections remember their count and last item between calls: every way of changing the
// element's children must be seen, whichever view made the change.
TEST(XmlBinding, CollectionsFollowChangesMadeThroughOtherViews) {
    auto r = Parse("<r><it><v>1</v></it><it><v>2</v></it><it><v>3</v></it></r>");
    TXMLLeafList* items = r->Get_it();
    ASSERT_EQ(items->Count(), 3);
    // Reading the last item first leaves a remembered position at the end, so the next reads have
    // to find their way back to 0 and 1.
    EXPECT_EQ(items->Items(2)->Get_v(), "3");
    EXPECT_EQ(items->Items(0)->Get_v(), "1");  // backwards after forwards
    EXPECT_EQ(items->Items(1)->Get_v(), "2");

    r->AddChild("it")->SetChildText("v", "4");  // generic child operation of the element's own view
    ASSERT_EQ(items->Count(), 4);
    EXPECT_EQ(items->Items(3)->Get_v(), "4");

    // Dropping the first item shifts the rest: 1, 2, 3, 4 becomes 2, 3, 4. A position kept from
    // reading index 3 would now be one too high.
    r->RemoveChild(items->Items(0));  // taken out through the parent, after item 3 was read
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Items(0)->Get_v(), "2");
    EXPECT_EQ(items->Items(2)->Get_v(), "4");

    EXPECT_EQ(r->Get_x()->Count(), 0);
    r->Get_x()->Add("k");  // another collection over the same element: no item moves
    // Puts an item ahead of the rest, so "2" moves from index 0 to 1 and the count goes from 3 to
    // 4.
    items->Insert(0)->Set_v("0");
    EXPECT_EQ(items->Items(1)->Get_v(), "2");
    EXPECT_EQ(items->Count(), 4);
    // <leaf> is absent and gets added to the same element; the item count must not take it in.
    r->Get_leaf();  // a read that creates an element
    EXPECT_EQ(items->Count(), 4);
    EXPECT_THROW(items->Items(4), plat::EListError);
}

TEST(XmlBinding, ListElementOfItsOwn) {
    auto r = NewRoot();
    TXMLLeafList* lista = r->Get_lista();
    EXPECT_EQ(lista->Count(), 0);
    EXPECT_EQ(r->XML(), "<r><lista></lista></r>");  // the list element stays
    lista->Add()->Set_v("1");
    // Here the list holds nothing but items, so positions among children and among items coincide.
    lista->Insert(0)->Set_v("0");
    EXPECT_EQ(r->XML(), "<r><lista><it><v>0</v></it><it><v>1</v></it></lista></r>");
}

TEST(XmlBinding, TextListItemsWithoutTextHaveNoValue) {
    auto r = Parse("<r><x>k1</x><x/><x>k3</x></r>");
    TXMLTextList* texts = r->Get_x();
    EXPECT_EQ(texts->Count(), 3);
    EXPECT_EQ(texts->Items(2), "k3");
    try {
        texts->Items(1);
        FAIL();
    } catch (const plat::EConvertError& e) {
        EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (UnicodeString)");
    }
    // An empty text still adds an element: the count rises to 4, but item 3 has no value to read,
    // just like <x/>.
    texts->Add("");
    EXPECT_EQ(texts->Count(), 4);
    EXPECT_THROW(texts->Items(3), plat::EVariantTypeCastError);
    texts->Add("k&5");
    EXPECT_EQ(texts->Items(4), "k&5");
}

// Returns the parser's message, or "no error" when the text loads, so that a caller can compare
// strings instead of catching.
std::string ParseError(const std::string& text) {
    try {
        plat::LoadXMLData(text);
    } catch (const plat::EDOMParseError& e) {
        return e.what();
    }
    return "no error";
}

TEST(XmlBinding, ParseErrorsGiveTheFirstReasonWithItsLine) {
    std::string cut = "<retConsReciNFe>\n<cStat>104</cStat>\n<protNFe><infProt><chNFe>3519";
    std::string message = ParseError(cut);
    // reason, "Line: 3", the offending line cut at 40 characters
    EXPECT_NE(message.find("\r\nLine: 3\r\n<protNFe><infProt><chNFe>3519"), std::string::npos) << message;
    // The first line break is the one before "Line", so the reason itself takes a single line.
    EXPECT_EQ(message.find("\r\n"), message.find("\r\nLine"));
    try {
        plat::LoadXMLData(cut);
    } catch (const plat::EDOMParseError& e) {
        EXPECT_EQ(e.Line(), 3);
        // The parser reports the cut once per open element; the first report names the innermost.
        EXPECT_NE(e.Reason().find("chNFe"), std::string::npos) << e.Reason();
        EXPECT_EQ(e.Reason().find("infProt"), std::string::npos) << e.Reason();
        EXPECT_EQ(e.SrcText(), "<protNFe><infProt><chNFe>3519");
    }
    // This line has 3 + 60 + 4 = 67 characters, so the excerpt keeps <a> and 37 of the x.
    std::string longLine = "<a>" + std::string(60, 'x') + "</b>";
    try {
        plat::LoadXMLData(longLine);
        FAIL();
    } catch (const plat::EDOMParseError& e) {
        EXPECT_EQ(e.SrcText(), longLine.substr(0, 40));
    }
    EXPECT_NE(ParseError(""), "no error");
    EXPECT_NE(ParseError("<a><p:b/></a>"), "no error");  // undeclared prefix
    EXPECT_THROW(plat::LoadXMLDocument("/nonexistent/dir/file.xml"), plat::EDOMParseError);
}

// A listener on the loopback counts every connection the parser would open for a DTD or an
// entity named by URL: there must be none.
TEST(XmlBinding, NetworkDtdAndEntitiesAreNeverFetched) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname then reads it back for
    // the URLs.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // Raised by the server thread and read by the test, hence atomic.
    std::atomic<int> connections{0};
    std::thread server([&] {
        // Runs until accept returns a negative value, which the shutdown below brings about.
        for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0; ::close(c)) ++connections;
    });
    std::string base = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    // Three routes to the network: a SYSTEM DTD, a PUBLIC one, and entities declared in the
    // internal subset, where %p; is used at once and &e; in the body.
    for (const std::string& text :
         {"<!DOCTYPE r SYSTEM \"" + base + "r.dtd\"><r><a>1</a></r>",
          "<!DOCTYPE r PUBLIC \"-//X//DTD R//EN\" \"" + base + "p.dtd\"><r><a>1</a></r>",
          "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + base + "e.xml\"><!ENTITY % p SYSTEM \"" + base +
              "p.ent\"> %p;]><r><a>1</a><b>&e;</b></r>"}) {
        try {
            // The documents must also load and give their values. While the thread runs, failures
            // are recorded without leaving the test: returning with it still joinable would end
            // the process through std::terminate.
            EXPECT_EQ(Parse(text)->Get_a(), "1") << text;
        } catch (const plat::EDOMParseError& e) {
            ADD_FAILURE() << text << ": " << e.what();
        }
    }
    ::shutdown(fd, SHUT_RDWR);  // ends the accept loop
    // Joined before the count is read, so that no accepted connection is missed.
    server.join();
    ::close(fd);
    EXPECT_EQ(connections.load(), 0);
}

// Gives each test a temporary directory named after it, removed with its contents at the end.
class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("mv_xml_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        // Binary mode keeps CRLF and the encoded bytes as given. The temporary stream closes at
        // the end of the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(XmlFiles, ExternalEntitiesAndDtdsAreNeitherFetchedNorExpanded) {
    std::string secret = Write("secret.txt", "SECRET");
    // A parser that loaded this DTD would give <r> the default attribute extra="from-dtd", which
    // the checks below look for.
    std::string dtd = Write("ext.dtd", "<!ATTLIST r extra CDATA \"from-dtd\">");
    std::string doc = Write("doc.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"" + dtd +
                                           "\" [<!ENTITY e SYSTEM \"file://" + secret +
                                           "\"><!ENTITY net SYSTEM \"http://127.0.0.1:9/x\">]>\n"
                                           "<r><a>&e;</a><b>&net;</b><c>ok</c></r>");
    auto r = plat::GetDocBinding<TXMLRoot>(plat::LoadXMLDocument(doc), "r", "");
    std::string xml = r->XML();
    EXPECT_EQ(xml.find("SECRET"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("from-dtd"), std::string::npos) << xml;
    EXPECT_FALSE(r->HasAttribute("extra"));
    // The plain sibling still reads normally, so the unexpanded references do not spoil the rest
    // of the document.
    EXPECT_EQ(r->ChildText("c"), "ok");
    EXPECT_THROW(r->Get_a(), plat::EXMLDocError);  // an entity reference is no text
}

TEST_F(XmlFiles, TruncatedFile) {
    // The cut falls on the fourth line; the excerpt expected below keeps that line's two leading
    // spaces.
    std::string path = Write("cut.xml", "<?xml version=\"1.0\"?>\r\n<r>\r\n  <a>1</a>\r\n  <b>tex");
    try {
        plat::LoadXMLDocument(path);
        FAIL();
    } catch (const plat::EDOMParseError& e) {
        EXPECT_EQ(e.Line(), 4);
        EXPECT_EQ(e.SrcText(), "  <b>tex");
    }
    EXPECT_THROW(plat::LoadXMLDocument(Write("empty.xml", "")), plat::EDOMParseError);
    // A one-line answer written with a byte-order mark, cut short.
    try {
        // The three mark bytes must not show up in the reported source line.
        plat::LoadXMLDocument(Write("bom.xml", "\xEF\xBB\xBF<retEnviNFe><cStat>10"));
        FAIL();
    } catch (const plat::EDOMParseError& e) {
        EXPECT_EQ(e.Line(), 1);
        EXPECT_EQ(e.SrcText(), "<retEnviNFe><cStat>10");
    }
}

TEST_F(XmlFiles, FileEncodingsAndSaving) {
    std::string utf8 = Write("u.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><a>Jo\xC3\xA3o</a></r>");
    // The same name in two encodings: one byte E3 here, C3 A3 in the UTF-8 file. Both must come
    // out as the same string in the program.
    std::string latin = Write("l.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>Jo\xE3o</a></r>");
    EXPECT_EQ(plat::GetDocBinding<TXMLRoot>(plat::LoadXMLDocument(utf8), "r", "")->Get_a(), "João");
    EXPECT_EQ(plat::GetDocBinding<TXMLRoot>(plat::LoadXMLDocument(latin), "r", "")->Get_a(), "João");
    // Text held in the program ignores the encoding its declaration names.
    EXPECT_EQ(Parse("<?xml version=\"1.0\" encoding=\"utf-8\"?><r><a>João</a></r>")->Get_a(), "João");

    auto r = NewRoot();
    r->Set_a("Ação");
    std::string out = (dir_ / "out.xml").string();
    // Saved and loaded again, the accented text must survive the way out to the file's encoding
    // and back.
    r->OwnerDocument()->SaveToFile(out);
    EXPECT_EQ(plat::GetDocBinding<TXMLRoot>(plat::LoadXMLDocument(out), "r", "")->Get_a(), "Ação");
}

} // namespace

#include "platform/xml/leitura.h"

namespace {

// The one reader of documents from outside: elements by local name whatever prefix or default
// namespace the sender chose, values without comments, a part kept alone well-formed with the
// namespaces it uses declared on it, a stored text in Windows-1252 under a UTF-8 declaration read.
TEST(LeituraXml, ElementsByLocalNameWhateverTheirPrefixAndPartsKeptWellFormed) {
    // The same content in four shapes: a default namespace, a prefix, a prefix declared on an
    // outer envelope with blanks and comments between elements, and a default namespace on an
    // inner wrapper with a CDATA value.
    const std::string formas[] = {
        "<r xmlns=\"urn:a\"><g><v>1</v><v>2<!-- x --></v></g></r>",
        "<p:r xmlns:p=\"urn:a\"><p:g><p:v>1</p:v><p:v>2<!-- x --></p:v></p:g></p:r>",
        "<w:e xmlns:w=\"urn:w\" xmlns:p=\"urn:a\"><p:r><p:g>\r\n  <!-- c -->\r\n  <p:v>1</p:v><p:v>2<!-- x --></p:v></p:g></p:r></w:e>",
        "<w:e xmlns:w=\"urn:w\"><w:b xmlns=\"urn:a\"><r><g><v>1</v><v><![CDATA[2]]></v></g></r></w:b></w:e>",
    };
    for (const std::string& texto : formas) {
        SCOPED_TRACE(texto);
        const auto doc = plat::LoadXMLBytes(texto);
        // <r> is the document element in the first two shapes and lies deeper in the others;
        // Primeiro has to find it in both situations.
        plat::TXMLNode* r = plat::xml::Primeiro(doc->DocumentElement(), "r");
        ASSERT_NE(r, nullptr);
        plat::TXMLNode* g = plat::xml::Filho(r, "g");
        ASSERT_NE(g, nullptr);
        const auto vs = plat::xml::Filhos(g, "v");
        ASSERT_EQ(vs.size(), 2u);
        // The value is "2" whether a comment follows the text or it sits in a CDATA section.
        EXPECT_EQ(plat::xml::Texto(vs[1]), "2");
        EXPECT_EQ(plat::xml::Elementos(doc->DocumentElement(), "v").size(), 2u);
        EXPECT_EQ(plat::xml::TextoDoFilho(g, "ausente"), "");
        // In all four shapes the namespace of <g> is declared on an ancestor, so the part has to
        // repeat the declaration; otherwise a prefixed one would not even load again.
        const std::string parte = plat::xml::ElementoComoDocumento(g);
        const auto so = plat::LoadXMLBytes(parte);
        EXPECT_EQ(so->DocumentElement()->NamespaceURI(), "urn:a") << parte;
        EXPECT_EQ(plat::xml::Elementos(so->DocumentElement(), "v").size(), 2u) << parte;
    }
    // A stored text whose bytes are Windows-1252 under a UTF-8 declaration is still read.
    const auto guardado = plat::xml::LeDocumento("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><v>S\xE3o</v></r>");
    EXPECT_EQ(plat::xml::TextoDoFilho(guardado->DocumentElement(), "v"), "S\xE3o");
    // Mismatched tags still raise the parse error: the leniency covers the encoding, not the
    // structure.
    EXPECT_THROW(plat::xml::LeDocumento("<r><v></r>"), plat::EDOMParseError);
    // A field added before another takes its namespace and prefix.
    const auto doc = plat::LoadXMLBytes("<p:r xmlns:p=\"urn:a\"><p:cStat>1</p:cStat></p:r>");
    // Only the local name is passed; the p: prefix in the expected text comes from the
    // neighbouring cStat.
    plat::xml::InsereAntes(plat::xml::Filho(doc->DocumentElement(), "cStat"), "verAplic", "SEF");
    EXPECT_EQ(plat::xml::DocumentoComoTexto(*doc),
              "<p:r xmlns:p=\"urn:a\"><p:verAplic>SEF</p:verAplic><p:cStat>1</p:cStat></p:r>");
}

} // namespace
