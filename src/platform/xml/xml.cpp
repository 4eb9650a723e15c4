/*
 * Puts view objects over a libxml2 tree and converts text between the program's encoding and the
 * tree's. Views are created on first need, owned by the document and linked from the node's
 * `_private` field, so asking again for a node normally gives the same object. The class of a view
 * comes from the registrations of its parent's view or from the document's root binding. Nodes
 * taken out stay allocated until the document dies, because views may still point at them. Adding
 * or removing child elements raises a counter in the parent's view, by which collections notice
 * that their cached positions are stale.
 */
#include "platform/xml/xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_set>

#include "platform/format/format.h"
#include "platform/text/text.h"

namespace plat {

namespace {

// An element's children changed (an element added or taken out): its views' item positions are
// stale. Defined beside the layer's access to views.
void ChildrenChanged(xmlNodePtr parent);


const char* const kNotSingleTextNode = "Element does not contain a single text node";

// Sets up libxml2's global state once, even when several threads create or load their first
// document together.
void InitLibxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Bytes below 0x80 are the same in both encodings, so callers use this to skip a conversion.
bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Windows-1252 inside the program, UTF-8 inside libxml2: every text crosses here.
std::string FromXml(const xmlChar* s) {
    if (!s) return {};
    std::string_view v(reinterpret_cast<const char*>(s));
    return IsAscii(v) ? std::string(v) : Utf8ToCp1252(v);
}

// Owns the converted bytes. The pointer from get() is good for as long as the object lives, so the
// object must outlast the libxml2 call that reads it.
class XmlText {
public:
    explicit XmlText(std::string_view cp1252) {
        if (IsAscii(cp1252)) {
            own_.assign(cp1252);
        } else {
            own_ = Cp1252ToUtf8(cp1252);
        }
    }
    const xmlChar* get() const { return reinterpret_cast<const xmlChar*>(own_.c_str()); }

private:
    std::string own_;
};

std::string_view View(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// A node without a namespace gives an empty view, which NsEqual treats as equal to an empty name.
// The view points into the tree and is not a copy.
std::string_view NsOf(const xmlNode* n) {
    return (n->ns && n->ns->href) ? View(n->ns->href) : std::string_view();
}

bool NsEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// The qualified or the local name equals the tag, case included.
bool NameMatches(const xmlNode* n, std::string_view tag) {
    // A node with prefix "p" and local name "x" matches both "x" and "p:x".
    std::string_view local = View(n->name);
    if (local == tag) return true;
    if (n->ns && n->ns->prefix) {
        std::string_view prefix = View(n->ns->prefix);
        // The length is compared first, so the index of the colon is known to lie inside the tag.
        return tag.size() == prefix.size() + 1 + local.size() && tag.substr(0, prefix.size()) == prefix &&
               tag[prefix.size()] == ':' && tag.substr(prefix.size() + 1) == local;
    }
    return false;
}

bool IsTextLike(const xmlNode* n) {
    return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE;
}

std::string ListIndexError(int index) {
    return "List index out of bounds (" + IntToStr(index) + ")";
}

[[noreturn]] void RaiseCast(const char* from, const char* to) {
    throw EVariantTypeCastError(std::string("Could not convert variant of type (") + from +
                                ") into type (" + to + ")");
}

// A new element of that name in that namespace, not yet linked; `parent` decides the prefix and
// whether the namespace must be declared on the new element.
xmlNodePtr NewElement(xmlDocPtr doc, xmlNodePtr parent, std::string_view name, std::string_view ns) {
    // A string_view need not end in a zero byte, which libxml2 expects; hence this copy and those
    // of the namespace below.
    std::string tag(name);
    xmlNsPtr nsp = nullptr;
    bool declare = false;
    if (!ns.empty()) {
        // The parent's own namespace is tried first so that the child takes the same prefix. As
        // the comparison ignores case, the child then carries the parent's spelling of the name.
        if (parent && parent->type == XML_ELEMENT_NODE && NsEqual(NsOf(parent), ns)) {
            nsp = parent->ns;
        } else {
            std::string href(ns);
            // Otherwise a declaration in scope at the parent or above is reused. Without a parent,
            // as for a new root, there is nothing to search.
            nsp = parent ? xmlSearchNsByHref(doc, parent, reinterpret_cast<const xmlChar*>(href.c_str()))
                         : nullptr;
            declare = nsp == nullptr;
        }
    }
    xmlNodePtr n = xmlNewDocNode(doc, nsp, reinterpret_cast<const xmlChar*>(tag.c_str()), nullptr);
    if (!n) throw std::bad_alloc();
    if (declare) {
        std::string href(ns);
        // The null prefix makes this a default declaration, xmlns="...", so the new element has no
        // prefix.
        xmlNsPtr decl = xmlNewNs(n, reinterpret_cast<const xmlChar*>(href.c_str()), nullptr);
        xmlSetNs(n, decl);
    }
    return n;
}

// Reads the text of an element: its single text or CDATA child; an empty element gets an
// empty text node first.
std::string ReadText(xmlNodePtr e) {
    xmlNodePtr c = e->children;
    if (!c) {
        // Reading therefore changes the tree. The children's stamp stays as it is, because a text
        // node is not an item of a collection.
        xmlAddChild(e, xmlNewDocText(e->doc, reinterpret_cast<const xmlChar*>("")));
        return {};
    }
    if (c->next || !IsTextLike(c)) throw EXMLDocError(kNotSingleTextNode);
    return FromXml(c->content);
}

// Replaces the text of an element under the same condition as ReadText: no child, or a single text
// or CDATA child. Mixed content raises instead of being overwritten.
void WriteText(xmlNodePtr e, const std::string& value) {
    xmlNodePtr c = e->children;
    XmlText v(value);
    if (!c) {
        xmlAddChild(e, xmlNewDocText(e->doc, v.get()));
        return;
    }
    if (c->next || !IsTextLike(c)) throw EXMLDocError(kNotSingleTextNode);
    // The content is set on the text node and not on the element: on an element libxml2 would
    // parse entity references in the string, while a text node takes "A & B" as it stands.
    xmlNodeSetContent(c, v.get());
}

// The first child element of that name in that namespace.
xmlNodePtr FindElement(xmlNodePtr parent, std::string_view tag, std::string_view ns) {
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && NameMatches(c, tag) && NsEqual(NsOf(c), ns)) return c;
    return nullptr;
}

// Child elements hang only under elements; anything else is a mistake of the caller.
void RequireElement(xmlNodePtr n) {
    if (n->type != XML_ELEMENT_NODE) throw EXMLDocError("Node is not an element");
}

// Looks first and creates second, so repeated calls with one name reach the same element. The
// element test is made just before creating.
xmlNodePtr FindOrCreateElement(xmlNodePtr parent, std::string_view tag, std::string_view ns) {
    if (xmlNodePtr c = FindElement(parent, tag, ns)) return c;
    RequireElement(parent);
    xmlNodePtr c = NewElement(parent->doc, parent, tag, ns);
    xmlAddChild(parent, c);
    // The stamp is raised after linking, so that a collection that counts again sees the new
    // child.
    ChildrenChanged(parent);
    return c;
}

// White space standing alone between elements is no data: drop it, as the documents were
// always read.
void DropBlankText(xmlNodePtr n) {
    // The next node is read beforehand because `c` may be freed. Blank text goes wherever it
    // stands, also as the sole content of an element; blank CDATA stays.
    for (xmlNodePtr c = n->children; c;) {
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE) {
            bool blank = true;
            // Null or empty content runs through no character and so counts as blank.
            for (const xmlChar* p = c->content; p && *p; ++p)
                if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
                    blank = false;
                    break;
                }
            if (blank) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
        } else if (c->type == XML_ELEMENT_NODE) {
            DropBlankText(c);
        }
        c = next;
    }
}

// Gives UTF-8 bytes, for a whole document or one subtree. XML_SAVE_NO_EMPTY makes an empty element
// come out as "<a></a>" and not "<a/>".
std::string Serialize(xmlNodePtr n, bool declaration) {
    xmlBufferPtr buf = xmlBufferCreate();
    int options = XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML | (declaration ? 0 : XML_SAVE_NO_DECL);
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", options);
    if (n->type == XML_DOCUMENT_NODE)
        xmlSaveDoc(ctx, reinterpret_cast<xmlDocPtr>(n));
    else
        xmlSaveTree(ctx, n);
    // Closing flushes the saver into the buffer, so the content must be read after it and before
    // the buffer is freed.
    xmlSaveClose(ctx);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return out;
}

} // namespace

EDOMParseError::EDOMParseError(const std::string& reason, int line, const std::string& srcText)
    : EXMLDocError(reason + "\r\nLine: " + IntToStr(line) + "\r\n" + srcText),
      reason_(reason),
      line_(line),
      srcText_(srcText) {}

// Owns the libxml2 document, its views and the detached nodes; the document's destructor releases
// them in a fixed order.
struct TXMLDocument::Impl {
    xmlDocPtr doc = nullptr;
    // Nodes point back to these objects by raw pointer, so a view is kept here even after its node
    // is detached or gets another primary view.
    std::vector<std::unique_ptr<TXMLNode>> views;
    std::vector<xmlNodePtr> removed;  // taken out of the tree, freed with the document
    bool hasBinding = false;
    std::string rootTag;
    std::string rootNs;
    TXMLNodeFactory rootFactory = nullptr;
    // Tells whether a view already has the bound class, so that binding twice does not replace it.
    bool (*rootIsA)(const TXMLNode*) = nullptr;

    bool RootMatches(const xmlNode* n) const {
        return hasBinding && NameMatches(n, rootTag) && NsEqual(NsOf(n), rootNs);
    }
};

// The layer's own access to views and documents.
struct XmlAccess {
    static TXMLNode* NewPlain() { return new TXMLNode(); }
    static xmlNodePtr Dom(const TXMLNode* v) { return v->node_; }

    // Makes a view and gives it to the document. With `primary` false the node does not point to
    // it, so ViewOf will not return it and the node keeps its main view.
    static TXMLNode* Adopt(TXMLDocument* doc, xmlNodePtr n, TXMLNodeFactory factory, bool primary) {
        TXMLNode* v = factory();
        doc->impl_->views.emplace_back(v);
        v->doc_ = doc;
        v->node_ = n;
        if (primary) n->_private = v;
        // This runs last because it may use the document and the node: Register, for one, reads
        // the node's namespace when none is given.
        v->AfterConstruction();
        return v;
    }

    // The view of a node, created on first need with the class that the parent's registrations
    // (or the document's root binding) give it; `hint` serves when they give none.
    static TXMLNode* ViewOf(TXMLDocument* doc, xmlNodePtr n, TXMLNodeFactory hint = nullptr) {
        // An existing view wins over registration and hint, so a class registered later does not
        // change a view already made.
        if (n->_private) return static_cast<TXMLNode*>(n->_private);
        TXMLNodeFactory f = nullptr;
        if (n->type == XML_ELEMENT_NODE && n->parent) {
            if (n->parent->type == XML_ELEMENT_NODE) {
                // The parent's view is needed for its registrations and is created on the way.
                // Asking for a deep node thus creates the views of its ancestors, from the root
                // down.
                f = ViewOf(doc, n->parent)->FactoryFor(n);
            } else if (n->parent->type == XML_DOCUMENT_NODE && doc->impl_->RootMatches(n)) {
                f = doc->impl_->rootFactory;
            }
        }
        // The order is registration or root binding, then the caller's hint, then a plain node.
        if (!f) f = hint;
        if (!f) f = &XmlAccess::NewPlain;
        return Adopt(doc, n, f, true);
    }

    // An element with no primary view has nothing to count: a collection creates that view before
    // it caches a position.
    static void ChildrenChanged(xmlNodePtr parent) {
        if (parent->type == XML_ELEMENT_NODE && parent->_private)
            ++static_cast<TXMLNode*>(parent->_private)->childrenStamp_;
    }

    static void Detach(TXMLDocument* doc, xmlNodePtr n) {
        // The parent must be read first, since unlinking clears the pointer.
        xmlNodePtr parent = n->parent;
        xmlUnlinkNode(n);
        if (parent) ChildrenChanged(parent);
        doc->impl_->removed.push_back(n);
    }

    // Takes over the libxml2 document, which is freed from now on by the wrapper's destructor.
    static std::shared_ptr<TXMLDocument> Wrap(xmlDocPtr d) {
        std::shared_ptr<TXMLDocument> doc(new TXMLDocument());
        doc->impl_->doc = d;
        return doc;
    }
};

namespace {
void ChildrenChanged(xmlNodePtr parent) { XmlAccess::ChildrenChanged(parent); }
} // namespace

namespace xml::comum {
xmlNodePtr NoDe(const TXMLNode* vista) { return XmlAccess::Dom(vista); }
TXMLNode* VistaDe(TXMLDocument* doc, xmlNodePtr no) { return XmlAccess::ViewOf(doc, no); }
void FilhosMudaram(xmlNodePtr pai) { XmlAccess::ChildrenChanged(pai); }
} // namespace xml::comum

// ---------------------------------------------------------------------------------------------
// TXMLNode

std::string TXMLNode::NodeName() const {
    if (node_->type == XML_ELEMENT_NODE && node_->ns && node_->ns->prefix)
        return FromXml(node_->ns->prefix) + ":" + FromXml(node_->name);
    return FromXml(node_->name);
}

std::string TXMLNode::LocalName() const { return FromXml(node_->name); }

std::string TXMLNode::Prefix() const {
    return (node_->ns && node_->ns->prefix) ? FromXml(node_->ns->prefix) : std::string();
}

std::string TXMLNode::NamespaceURI() const { return std::string(NsOf(node_)); }

TNodeType TXMLNode::NodeType() const {
    switch (node_->type) {
    case XML_ELEMENT_NODE: return TNodeType::ntElement;
    case XML_ATTRIBUTE_NODE: return TNodeType::ntAttribute;
    case XML_TEXT_NODE: return TNodeType::ntText;
    case XML_CDATA_SECTION_NODE: return TNodeType::ntCData;
    case XML_ENTITY_REF_NODE: return TNodeType::ntEntityRef;
    case XML_ENTITY_NODE: return TNodeType::ntEntity;
    case XML_PI_NODE: return TNodeType::ntProcessingInstr;
    case XML_COMMENT_NODE: return TNodeType::ntComment;
    case XML_DOCUMENT_NODE: return TNodeType::ntDocument;
    case XML_DOCUMENT_TYPE_NODE: return TNodeType::ntDocType;
    case XML_DOCUMENT_FRAG_NODE: return TNodeType::ntDocFragment;
    case XML_NOTATION_NODE: return TNodeType::ntNotation;
    default: return TNodeType::ntReserved;
    }
}

// The root's parent is the document, not an element, so the root gives null here.
TXMLNode* TXMLNode::ParentNode() const {
    xmlNodePtr p = node_->parent;
    if (!p || p->type != XML_ELEMENT_NODE) return nullptr;
    return XmlAccess::ViewOf(doc_, p);
}

// Siblings are nodes of every kind, so text and comments between elements are returned too.
TXMLNode* TXMLNode::NextSibling() const {
    return node_->next ? XmlAccess::ViewOf(doc_, node_->next) : nullptr;
}

TXMLNode* TXMLNode::PreviousSibling() const {
    return node_->prev ? XmlAccess::ViewOf(doc_, node_->prev) : nullptr;
}

// Not const, because reading an element without children adds a text node to it. Kinds other than
// element, text, CDATA and comment give an empty string.
std::string TXMLNode::Text() {
    if (node_->type == XML_ELEMENT_NODE) return ReadText(node_);
    if (IsTextLike(node_) || node_->type == XML_COMMENT_NODE) return FromXml(node_->content);
    return {};
}

void TXMLNode::SetText(const std::string& value) {
    if (node_->type == XML_ELEMENT_NODE) {
        WriteText(node_, value);
    } else if (IsTextLike(node_) || node_->type == XML_COMMENT_NODE) {
        XmlText v(value);
        xmlNodeSetContent(node_, v.get());
    }
}

// Asks without raising or changing the tree whether there is one text child. An element with no
// child gives false here, though Text() returns an empty string for it.
bool TXMLNode::IsTextElement() const {
    return node_->type == XML_ELEMENT_NODE && node_->children && !node_->children->next &&
           IsTextLike(node_->children);
}

std::string TXMLNode::XML() const {
    xmlNodePtr target = node_;
    xmlDocPtr scratch = nullptr;
    // A subtree printed alone must carry the namespace declarations it inherits: a copy made
    // into a document of its own declares them on its top element.
    if (node_->type == XML_ELEMENT_NODE) {
        bool inherited = false;
        // When no ancestor declares a namespace, the node is printed in place and the copy is
        // saved.
        for (xmlNodePtr p = node_->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
            if (p->nsDef) {
                inherited = true;
                break;
            }
        if (inherited) {
            scratch = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
            target = xmlDocCopyNode(node_, scratch, 1);
            xmlDocSetRootElement(scratch, target);
        }
    }
    std::string utf8 = Serialize(target, false);
    // The copy belongs to the scratch document and is freed with it, so the text must be taken
    // before this.
    if (scratch) xmlFreeDoc(scratch);
    return IsAscii(utf8) ? utf8 : Utf8ToCp1252(utf8);
}

bool TXMLNode::HasChildNodes() const { return node_->children != nullptr; }

// Counts nodes of every kind by walking the list, the same positions that ChildAt uses. A loop
// over both takes quadratic time on long lists.
int TXMLNode::ChildCount() const {
    int n = 0;
    for (xmlNodePtr c = node_->children; c; c = c->next) ++n;
    return n;
}

TXMLNode* TXMLNode::ChildAt(int index) const {
    if (index >= 0) {
        int i = 0;
        for (xmlNodePtr c = node_->children; c; c = c->next, ++i)
            if (i == index) return XmlAccess::ViewOf(doc_, c);
    }
    throw EListError(ListIndexError(index));
}

// Looks in this node's own namespace and gives null when nothing is found, whereas ChildNodes with
// a name creates the missing element.
TXMLNode* TXMLNode::FindChild(std::string_view name) const {
    return FindChildNS(name, NsOf(node_));
}

TXMLNode* TXMLNode::FindChildNS(std::string_view name, std::string_view namespaceURI) const {
    xmlNodePtr c = FindElement(node_, name, namespaceURI);
    return c ? XmlAccess::ViewOf(doc_, c) : nullptr;
}

// A lookup that writes: a missing child is appended, so testing for presence belongs to FindChild.
TXMLNode* TXMLNode::ChildNodes(std::string_view name) {
    return ChildElementNS(name, NsOf(node_), true);
}

TXMLNode* TXMLNode::ChildElementNS(std::string_view tag, std::string_view ns, bool create) {
    xmlNodePtr c = create ? FindOrCreateElement(node_, tag, ns) : FindElement(node_, tag, ns);
    return c ? XmlAccess::ViewOf(doc_, c) : nullptr;
}

// Appends a new element even when one of that name exists, in contrast to ChildNodes.
TXMLNode* TXMLNode::AddChild(std::string_view name) { return AddChildNS(name, NsOf(node_)); }

TXMLNode* TXMLNode::AddChildNS(std::string_view name, std::string_view namespaceURI) {
    RequireElement(node_);
    xmlNodePtr c = NewElement(node_->doc, node_, name, namespaceURI);
    xmlAddChild(node_, c);
    ChildrenChanged(node_);
    return XmlAccess::ViewOf(doc_, c);
}

void TXMLNode::RemoveChild(TXMLNode* child) {
    // The check compares tree nodes, so a view of a grandchild or of an element already removed is
    // refused.
    if (!child || child->node_->parent != node_) throw EXMLDocError("Node is not a child of this element");
    XmlAccess::Detach(doc_, child->node_);
}

// Each pass detaches the first child, text and comments included, until none is left. The nodes
// wait in the document's removed list.
void TXMLNode::ClearChildNodes() {
    while (node_->children) XmlAccess::Detach(doc_, node_->children);
}

namespace {

xmlAttrPtr FindAttribute(xmlNodePtr n, std::string_view name) {
    if (n->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        std::string_view local = View(a->name);
        // The local name alone is enough, whatever the prefix: "id" also finds "p:id", and the
        // first match in document order wins.
        if (local == name) return a;
        if (a->ns && a->ns->prefix) {
            std::string q = std::string(View(a->ns->prefix)) + ":" + std::string(local);
            if (q == name) return a;
        }
    }
    return nullptr;
}

std::string AttributeValue(xmlAttrPtr a) {
    // libxml2 returns an allocated copy, which has to be released with xmlFree. A null result
    // becomes an empty string in FromXml.
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
    std::string out = FromXml(v);
    xmlFree(v);
    return out;
}

} // namespace

bool TXMLNode::HasAttribute(std::string_view name) const { return FindAttribute(node_, name) != nullptr; }

// Reading a missing attribute creates it with an empty value, so it will appear in the output.
// HasAttribute asks without that effect.
std::string TXMLNode::Attribute(std::string_view name) {
    if (xmlAttrPtr a = FindAttribute(node_, name)) return AttributeValue(a);
    if (node_->type == XML_ELEMENT_NODE) {
        XmlText n(name);
        xmlNewProp(node_, n.get(), reinterpret_cast<const xmlChar*>(""));
    }
    return {};
}

void TXMLNode::SetAttribute(std::string_view name, const std::string& value) {
    if (node_->type != XML_ELEMENT_NODE) return;
    XmlText v(value);
    if (xmlAttrPtr a = FindAttribute(node_, name)) {
        // Uses the namespace and name of the attribute found, so a prefixed one is updated in
        // place and not joined by a second one without prefix.
        xmlSetNsProp(node_, a->ns, a->name, v.get());
    } else {
        XmlText n(name);
        xmlNewProp(node_, n.get(), v.get());
    }
}

std::vector<std::string> TXMLNode::AttributeNames() const {
    std::vector<std::string> names;
    if (node_->type != XML_ELEMENT_NODE) return names;
    for (xmlAttrPtr a = node_->properties; a; a = a->next) {
        std::string local = FromXml(a->name);
        names.push_back((a->ns && a->ns->prefix) ? FromXml(a->ns->prefix) + ":" + local : local);
    }
    return names;
}

// A missing child is created on reading. ChildText("x") on an empty element returns an empty
// string and leaves "<x></x>" behind.
std::string TXMLNode::ChildText(std::string_view tag) {
    return ReadText(FindOrCreateElement(node_, tag, NsOf(node_)));
}

void TXMLNode::SetChildText(std::string_view tag, const std::string& value) {
    WriteText(FindOrCreateElement(node_, tag, NsOf(node_)), value);
}

std::string TXMLNode::ChildTextNS(std::string_view tag, std::string_view namespaceURI) {
    return ReadText(FindOrCreateElement(node_, tag, namespaceURI));
}

void TXMLNode::SetChildTextNS(std::string_view tag, std::string_view namespaceURI, const std::string& value) {
    WriteText(FindOrCreateElement(node_, tag, namespaceURI), value);
}

namespace {

// A whole decimal number too large for 32 bits is an overflow, not a text that is no number.
[[noreturn]] void RaiseIntCast(const std::string& text) {
    // Called after the 32-bit conversion has failed, to choose the exception. "3000000000" fits
    // into 64 bits and is an overflow.
    std::int64_t wide = 0;
    if (TryStrToInt64(text, wide))
        throw EVariantOverflowError("Overflow while converting variant of type (UnicodeString) into type (Integer)");
    // Numbers beyond 64 bits are recognised by their digits after an optional sign:
    // "99999999999999999999" is an overflow, while "12a" or a lone "-" is a cast error.
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    bool digits = i < text.size();
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') digits = false;
    if (digits)
        throw EVariantOverflowError("Overflow while converting variant of type (UnicodeString) into type (Integer)");
    RaiseCast("UnicodeString", "Integer");
}

} // namespace

int TXMLNode::ChildInt(std::string_view tag) {
    std::string text = ChildText(tag);
    // An absent child and an empty one both count as Null. ChildText has created the absent one by
    // then, and it stays in the tree after the exception.
    if (text.empty()) RaiseCast("Null", "Integer");
    int value = 0;
    if (!TryStrToInt(text, value)) RaiseIntCast(text);
    return value;
}

// The strict form of ChildText: empty text raises instead of being returned.
std::string TXMLNode::ChildValue(std::string_view tag) {
    std::string text = ChildText(tag);
    if (text.empty()) RaiseCast("Null", "UnicodeString");
    return text;
}

int TXMLNode::AttributeInt(std::string_view name) {
    std::string text = Attribute(name);
    // As with ChildInt, a missing attribute has been added empty before this raises.
    if (text.empty()) RaiseCast("Null", "Integer");
    int value = 0;
    if (!TryStrToInt(text, value)) RaiseIntCast(text);
    return value;
}

void TXMLNode::SetAttributeInt(std::string_view name, int value) { SetAttribute(name, IntToStr(value)); }

std::string TXMLNode::DeclaredNamespace(std::string_view prefix) const {
    if (node_->type != XML_ELEMENT_NODE) return {};
    // Looks at the declarations made on this very element, not at inherited ones. An empty prefix
    // asks for the default declaration.
    for (xmlNsPtr d = node_->nsDef; d; d = d->next) {
        std::string_view p = d->prefix ? View(d->prefix) : std::string_view();
        if (p == prefix) return FromXml(d->href);
    }
    return {};
}

void TXMLNode::DeclareNamespace(std::string_view prefix, const std::string& namespaceURI) {
    RequireElement(node_);
    XmlText href(namespaceURI);
    for (xmlNsPtr d = node_->nsDef; d; d = d->next) {
        std::string_view p = d->prefix ? View(d->prefix) : std::string_view();
        if (p == prefix) {
            // The declaration object stays and just its name changes, so the nodes that already
            // point to it move to the new namespace without being visited.
            xmlFree(const_cast<xmlChar*>(d->href));
            d->href = xmlStrdup(href.get());
            return;
        }
    }
    std::string pre(prefix);
    // An empty prefix is passed as null, which gives xmlns="...". This adds a declaration; the
    // element itself keeps the namespace it had.
    xmlNewNs(node_, href.get(), prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(pre.c_str()));
}

void TXMLNode::SetChildInt(std::string_view tag, int value) { SetChildText(tag, IntToStr(value)); }

double TXMLNode::ChildFloat(std::string_view tag) {
    std::string text = ChildText(tag);
    if (text.empty()) RaiseCast("Null", "Double");
    double value = 0;
    if (!TryStrToFloat(text, value)) RaiseCast("UnicodeString", "Double");
    return value;
}

void TXMLNode::SetChildFloat(std::string_view tag, double value) { SetChildText(tag, FloatToStr(value)); }

namespace {
// One lasting copy of each namespace name; the last one found is kept per thread, as a view
// registers all its children in its own namespace.
std::string_view InternNamespace(std::string_view ns) {
    // The views handed out last as long as the set: nothing is erased from it, and an
    // unordered_set keeps its elements in place when it rehashes. A thread that repeats its last
    // namespace returns before taking the lock.
    thread_local std::string_view last;
    if (!last.empty() && last == ns) return last;
    if (ns.empty()) return {};
    static std::mutex guard;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> lock(guard);
    last = *names.emplace(ns).first;
    return last;
}
} // namespace

void TXMLNode::Register(std::string_view tag, const std::string_view* ns, TXMLNodeFactory factory) {
    // A null `ns` means this node's own namespace, so the view must already be attached to its
    // node.
    std::string_view space = InternNamespace(ns ? *ns : NsOf(node_));
    for (Registration& r : registrations_)
        if (r.tag == tag && NsEqual(r.ns, space)) {
            // Registering the same tag and namespace again replaces the factory, so the later call
            // wins, for instance one from a derived class after its base.
            r.factory = factory;
            return;
        }
    registrations_.push_back(Registration{std::string(tag), space, factory});
}

TXMLNodeFactory TXMLNode::FactoryFor(const _xmlNode* child) const {
    // A registration with an empty namespace fits children of every namespace. The first entry
    // that fits decides, in the order of registration.
    for (const Registration& r : registrations_)
        if ((r.ns.empty() || NsEqual(r.ns, NsOf(child))) && NameMatches(child, r.tag)) return r.factory;
    return nullptr;
}

// Adds a further view on this same node, owned by the document. Every call makes a new one, and
// the node's primary view is unchanged.
TXMLNode* TXMLNode::HostView(TXMLNodeFactory factory) {
    return XmlAccess::Adopt(doc_, node_, factory, false);
}

// ---------------------------------------------------------------------------------------------
// TXMLNodeCollection

void TXMLNodeCollection::SetItem(std::string_view tag, TXMLNodeFactory factory, bool textItems) {
    itemTag_ = tag;
    // The item namespace is taken from the collection's element at this moment; a later change of
    // that element's namespace is not followed.
    itemNs_ = NsOf(DomNode());
    itemFactory_ = factory;
    textItems_ = textItems;
}

bool TXMLNodeCollection::IsItem(const _xmlNode* n) const {
    // Only the local name is compared. With text items the namespace is ignored; otherwise it must
    // match, letter case aside.
    return n->type == XML_ELEMENT_NODE && View(n->name) == itemTag_ && (textItems_ || NsEqual(NsOf(n), itemNs_));
}

// The element's primary view carries its children's stamp; created when missing, so every later
// change of the children is counted.
std::uint64_t TXMLNodeCollection::ChildrenStamp() const {
    return XmlAccess::ViewOf(OwnerDocument(), DomNode())->childrenStamp_;
}

// Drops the cached count and position when the children have changed. With a cache made at stamp
// 4, an added item raises the stamp to 5 and the next call starts afresh.
void TXMLNodeCollection::Revalidate() const {
    const std::uint64_t now = ChildrenStamp();
    if (cacheValid_ && cacheStamp_ == now) return;
    cacheValid_ = true;
    cacheStamp_ = now;
    // -1 stands for "not counted yet", as 0 is a proper count.
    cachedCount_ = -1;
    lastIndex_ = -1;
    lastItem_ = nullptr;
}

int TXMLNodeCollection::Count() const {
    Revalidate();
    if (cachedCount_ >= 0) return cachedCount_;
    int count = 0;
    for (xmlNodePtr c = DomNode()->children; c; c = c->next)
        if (IsItem(c)) ++count;
    cachedCount_ = count;
    return count;
}

_xmlNode* TXMLNodeCollection::ItemDom(int index) const {
    if (index >= 0) {
        Revalidate();
        // Items are mostly read in order: go on from the last one asked for.
        int i = 0;
        xmlNodePtr c = DomNode()->children;
        // Going on needs an index at or after the last one. After item 2, a request for 5 starts
        // at that node with i = 2 and passes 2, 3 and 4; a request for 1 starts again at the first
        // child.
        if (lastItem_ && index >= lastIndex_) {
            i = lastIndex_;
            c = lastItem_;
        }
        // The `&&` stops before i++ on nodes that are no items, so text and comments do not
        // advance the index.
        for (; c; c = c->next)
            if (IsItem(c) && i++ == index) {
                lastIndex_ = index;
                lastItem_ = c;
                return c;
            }
    }
    // Reached for a negative index and for one past the last item.
    throw EListError(ListIndexError(index));
}

_xmlNode* TXMLNodeCollection::NewItemDom() {
    return NewElement(DomNode()->doc, DomNode(), itemTag_, itemNs_);
}

// The item factory is a hint: a registration on the collection element's primary view takes
// precedence, and an existing view is returned as it is.
TXMLNode* TXMLNodeCollection::Nodes(int index) { return XmlAccess::ViewOf(OwnerDocument(), ItemDom(index), itemFactory_); }

TXMLNode* TXMLNodeCollection::ItemNode(int index) { return Nodes(index); }

TXMLNode* TXMLNodeCollection::AddItem() {
    xmlNodePtr n = NewItemDom();
    xmlAddChild(DomNode(), n);
    ChildrenChanged(DomNode());
    return XmlAccess::ViewOf(OwnerDocument(), n, itemFactory_);
}

TXMLNode* TXMLNodeCollection::InsertItem(int index) {
    // Tested before the element is created, so nothing is left over when this raises.
    if (index < 0) throw EListError(ListIndexError(index));
    xmlNodePtr n = NewItemDom();
    // The position counts every child node of the element, not only the items.
    xmlNodePtr before = DomNode()->children;
    // With children text, item, item, index 1 puts the new element before the first item. An index
    // past the end leaves `before` null and the element is appended.
    for (int i = 0; before && i < index; ++i) before = before->next;
    if (before)
        xmlAddPrevSibling(before, n);
    else
        xmlAddChild(DomNode(), n);
    ChildrenChanged(DomNode());
    return XmlAccess::ViewOf(OwnerDocument(), n, itemFactory_);
}

// Detaches the items and leaves other children in place. The next pointer is saved first, because
// detaching clears it.
void TXMLNodeCollection::Clear() {
    for (xmlNodePtr c = DomNode()->children; c;) {
        xmlNodePtr next = c->next;
        if (IsItem(c)) XmlAccess::Detach(OwnerDocument(), c);
        c = next;
    }
}

void TXMLNodeCollection::Delete(int index) { XmlAccess::Detach(OwnerDocument(), ItemDom(index)); }

// Returns the position the item had among the items, or -1 for null or a node that is no item
// here. Nodes are compared, not views, so a second view on the same element works as well.
int TXMLNodeCollection::Remove(TXMLNode* item) {
    if (!item) return -1;
    int i = 0;
    for (xmlNodePtr c = DomNode()->children; c; c = c->next) {
        if (!IsItem(c)) continue;
        if (c == item->DomNode()) {
            XmlAccess::Detach(OwnerDocument(), c);
            return i;
        }
        ++i;
    }
    return -1;
}

// Unlike ReadText this leaves the tree as it is, and empty text raises as Null instead of giving
// an empty string.
std::string TXMLNodeCollection::ItemValue(int index) {
    xmlNodePtr n = ItemDom(index);
    xmlNodePtr c = n->children;
    if (c && (c->next || !IsTextLike(c))) throw EXMLDocError(kNotSingleTextNode);
    // Covers an element without children as well as one whose text node is empty, such as one
    // ReadText has touched.
    if (!c || !c->content || !*c->content) RaiseCast("Null", "UnicodeString");
    return FromXml(c->content);
}

TXMLNode* TXMLNodeCollection::AddValue(const std::string& value) {
    TXMLNode* item = AddItem();
    WriteText(item->DomNode(), value);
    return item;
}

TXMLNode* TXMLNodeCollection::InsertValue(int index, const std::string& value) {
    TXMLNode* item = InsertItem(index);
    WriteText(item->DomNode(), value);
    return item;
}

// ---------------------------------------------------------------------------------------------
// TXMLDocument

TXMLDocument::TXMLDocument() : impl_(std::make_unique<Impl>()) {}

TXMLDocument::~TXMLDocument() {
    // The order counts. Views go first, as they point at nodes; detached nodes go before the
    // document, because xmlFreeNode consults the document's dictionary to know which strings it
    // may free.
    impl_->views.clear();
    for (xmlNodePtr n : impl_->removed) xmlFreeNode(n);
    if (impl_->doc) xmlFreeDoc(impl_->doc);
}

// Passes over comments and processing instructions beside the root, and gives null for a document
// that has no element yet.
TXMLNode* TXMLDocument::DocumentElement() {
    xmlNodePtr root = nullptr;
    for (xmlNodePtr c = impl_->doc->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) root = c;
    return root ? XmlAccess::ViewOf(this, root) : nullptr;
}

TXMLNode* TXMLDocument::CreateDocumentElement(std::string_view tag, std::string_view namespaceURI) {
    for (xmlNodePtr c = impl_->doc->children; c;) {
        xmlNodePtr next = c->next;
        // The old root is detached, not freed, so views on it and on its descendants remain valid
        // while the document lives.
        if (c->type == XML_ELEMENT_NODE) XmlAccess::Detach(this, c);
        c = next;
    }
    // With no parent to inherit from, a non-empty namespace is declared on the root itself.
    xmlNodePtr root = NewElement(impl_->doc, nullptr, tag, namespaceURI);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(impl_->doc), root);
    return XmlAccess::ViewOf(this, root);
}

// Just stores the binding. A root that already has a view keeps its class until
// BindDocumentElement is called.
void TXMLDocument::SetDocBinding(std::string_view tag, std::string_view ns, TXMLNodeFactory factory,
                                 bool (*isA)(const TXMLNode*)) {
    impl_->hasBinding = true;
    impl_->rootTag = tag;
    impl_->rootNs = ns;
    impl_->rootFactory = factory;
    impl_->rootIsA = isA;
}

TXMLNode* TXMLDocument::BindDocumentElement() {
    TXMLNode* root = DocumentElement();
    if (!root) {
        if (!impl_->hasBinding) return nullptr;
        // The new root matches the stored tag and namespace, so ViewOf gives it the bound class.
        return CreateDocumentElement(impl_->rootTag, impl_->rootNs);
    }
    // A root first seen before its binding was registered is bound again now.
    xmlNodePtr n = root->node_;
    // The new view takes over the node's link, while the old one stays alive in the document's
    // list, so pointers to it do not dangle. A root of another name or namespace is returned
    // unbound.
    if (impl_->RootMatches(n) && !impl_->rootIsA(root)) return XmlAccess::Adopt(this, n, impl_->rootFactory, true);
    return root;
}

std::string TXMLDocument::SaveToBytes() const {
    return Serialize(reinterpret_cast<xmlNodePtr>(impl_->doc), true);
}

void TXMLDocument::SaveToFile(const std::string& fileName) const {
    // The text is built before the file is opened, so a failure while serialising does not
    // truncate an existing file.
    std::string bytes = SaveToBytes();
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened also ends here, since writing to a failed stream does
    // nothing and leaves it failed.
    if (!out) throw EXMLDocError("Cannot write file \"" + fileName + "\"");
}

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

// Carries the first error out of libxml2's callback. It lives on the loader's stack and is reached
// through the parser context's `_private`.
struct ParseState {
    bool have = false;
    std::string message;
    int line = 0;
};

void OnParseError(void* userData, xmlErrorPtr error) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* state = static_cast<ParseState*>(ctxt->_private);
    // One cut in a file makes the parser report several errors; the first names the cause.
    if (!state || state->have || !error || error->level < XML_ERR_ERROR) return;
    state->have = true;
    state->message = error->message ? error->message : "";
    // libxml2 ends its messages with a line break, while EDOMParseError puts its own between the
    // parts.
    while (!state->message.empty() && (state->message.back() == '\n' || state->message.back() == '\r'))
        state->message.pop_back();
    state->line = error->line;
}

std::string SourceLine(std::string_view text, int line) {
    if (line < 1) return {};
    size_t start = 0;
    for (int i = 1; i < line; ++i) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) return {};
        start = nl + 1;
    }
    size_t end = text.find('\n', start);
    std::string_view src = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!src.empty() && src.back() == '\r') src.remove_suffix(1);
    // A byte-order mark is no character of the first line.
    if (start == 0 && src.substr(0, 3) == "\xEF\xBB\xBF") src.remove_prefix(3);
    std::string cp = Utf8ToCp1252(src);
    // Cut after the conversion, so the limit counts characters, not UTF-8 bytes, and cannot split
    // one of them.
    return cp.substr(0, 40);
}

} // namespace

std::shared_ptr<TXMLDocument> NewXMLDocument(const std::string& version) {
    InitLibxml();
    xmlDocPtr d = xmlNewDoc(reinterpret_cast<const xmlChar*>(version.c_str()));
    if (!d) throw std::bad_alloc();
    // Gives a built document a name dictionary of its own; xmlFreeDoc releases it together with
    // the document.
    d->dict = xmlDictCreate();
    return XmlAccess::Wrap(d);
}

std::shared_ptr<TXMLDocument> LoadXMLBytes(std::string_view bytes, bool textIsCp1252) {
    InitLibxml();
    std::string utf8;
    if (textIsCp1252) {
        utf8 = Cp1252ToUtf8(bytes);
        // From here `bytes` points into the local string, which has to last through the parse and
        // the source line of an error.
        bytes = utf8;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw std::bad_alloc();
    ParseState state;
    // Must be set before parsing, or the error handler finds no state and records nothing.
    ctxt->_private = &state;
    ctxt->sax->serror = &OnParseError;
    // No network, no entity substitution, no external DTD: the documents come from outside.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The text is already UTF-8 here, whatever encoding its declaration names, so the declaration
    // must not be followed. For raw bytes the parser finds the encoding itself.
    if (textIsCp1252) options |= XML_PARSE_IGNORE_ENC;
    xmlDocPtr d = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    textIsCp1252 ? "UTF-8" : nullptr, options);
    // Read before the context is freed, as the flag lives there.
    bool nsWellFormed = ctxt->nsWellFormed != 0;
    xmlFreeParserCtxt(ctxt);
    // Namespace errors, such as an undeclared prefix, can still yield a tree, so a non-null
    // document alone is no proof of success.
    if (!d || !nsWellFormed) {
        if (d) xmlFreeDoc(d);
        std::string reason = state.have ? Utf8ToCp1252(state.message) : std::string("Invalid XML document");
        throw EDOMParseError(reason, state.line, SourceLine(bytes, state.line));
    }
    // Done before wrapping, while no view exists that could point at a freed node.
    DropBlankText(reinterpret_cast<xmlNodePtr>(d));
    return XmlAccess::Wrap(d);
}

// Takes text in the program's own encoding; file content goes through LoadXMLDocument, which
// leaves the encoding to the parser.
std::shared_ptr<TXMLDocument> LoadXMLData(const std::string& text) { return LoadXMLBytes(text, true); }

std::shared_ptr<TXMLDocument> LoadXMLDocument(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EDOMParseError("Cannot open file \"" + fileName + "\"", 0, std::string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EDOMParseError("Cannot read file \"" + fileName + "\"", 0, std::string());
    return LoadXMLBytes(bytes, false);
}

} // namespace plat
