#pragma once
// XML documents and data bindings (libxml2 underneath, kept out of this header).
//
// How a binding is written
// ------------------------
// A binding class is a typed view of one element. It derives from plat::TXMLNode (or from
// plat::TXMLNodeCollection when its element holds repeated children) and reads and writes its
// children by name through the protected helpers:
//
//   class TXMLFooType : public plat::TXMLNode {
//   public:
//       MV_XML_TEXT(bar)                  // Get_bar() / Set_bar(text) of the child <bar>
//       MV_XML_INT(qtd)                   // Get_qtd() / Set_qtd(int)
//       MV_XML_ATTR(versao)               // Get_versao() / Set_versao(text) of an attribute
//       MV_XML_NODE(TXMLBazType, baz)     // Get_baz(): the view of <baz>
//       TXMLItemList* Get_item() { return item_; }          // repeated <item> under <foo>
//   protected:
//       void AfterConstruction() override {
//           RegisterChildNode<TXMLBazType>("baz");
//           RegisterChildNode<TXMLItemType>("item");
//           item_ = CreateCollection<TXMLItemList>();
//       }
//   private:
//       TXMLItemList* item_ = nullptr;
//   };
//   class TXMLItemList : public plat::TXMLNodeCollectionOf<TXMLItemType> {
//   protected:
//       void AfterConstruction() override { SetItemTag<TXMLItemType>("item"); }
//   };
//
// and a document is bound at its root:
//
//   auto doc = plat::LoadXMLDocument(fileName);            // or NewXMLDocument(), LoadXMLData(text)
//   std::shared_ptr<TXMLFooType> foo = plat::GetDocBinding<TXMLFooType>(doc, "foo", ns);
//
// Rules every binding follows:
// - A child is looked up by name (qualified or local, case-sensitive) among the element's children
//   in the element's own namespace (namespaces compared ignoring case). A child that is not there
//   is created and appended as the last child, also by a read: element order is the order of first
//   touch. Which class binds a child is decided by the parent's registrations.
// - The text of an element is its single text or CDATA child; an empty element reads "" (and gets
//   an empty text node); anything else raises EXMLDocError "Element does not contain a single text
//   node". An absent attribute is created empty and reads "".
// - Texts here are Windows-1252; the conversion to and from UTF-8 happens inside this layer.
// - XML() gives a node's markup with no declaration and no added white space; "&", "<", ">" and CR
//   are escaped, and an empty element is written as a start and an end tag ("<a></a>").
// - Views belong to their document. The shared_ptr of the root view keeps the document alive;
//   every other view is a plain pointer, valid while the document lives (also after its element
//   was removed from the tree). Asking twice for the same element gives the same view.
// - Parsing never reads the network, never expands entities and never loads an external DTD.
// - A document and its views are used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.h"

struct _xmlNode;

namespace plat {

// The namespace of XML-Signature elements.
inline constexpr const char* kXmlDSigNamespace = "http://www.w3.org/2000/09/xmldsig#";

class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};

// A text that is not well-formed XML (or a file that cannot be read). The message is the reason,
// a line break, "Line: " with the line number, a line break and the start of the offending line.
class EDOMParseError : public EXMLDocError {
public:
    EDOMParseError(const std::string& reason, int line, const std::string& srcText);
    const std::string& Reason() const { return reason_; }
    int Line() const { return line_; }
    const std::string& SrcText() const { return srcText_; }

private:
    std::string reason_;
    int line_;
    std::string srcText_;
};

// A view asked for as a binding class that it is not bound to.
class EIntfCastError : public Exception {
public:
    EIntfCastError() : Exception("Interface not supported") {}
};

// A value that does not convert: an empty element read as a number, a text that is no number.
class EVariantTypeCastError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// A whole number read as a 32-bit integer that does not fit in it.
class EVariantOverflowError : public EVariantTypeCastError {
public:
    using EVariantTypeCastError::EVariantTypeCastError;
};

enum class TNodeType {
    ntReserved, ntElement, ntAttribute, ntText, ntCData, ntEntityRef, ntEntity,
    ntProcessingInstr, ntComment, ntDocument, ntDocType, ntDocFragment, ntNotation
};

class TXMLDocument;
class TXMLNode;

using TXMLNodeFactory = TXMLNode* (*)();
template <class T>
TXMLNode* CreateXMLNodeOf() { return new T(); }

class TXMLNode {
public:
    virtual ~TXMLNode() = default;
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // --- the node ---
    std::string NodeName() const;      // qualified name
    std::string LocalName() const;
    std::string Prefix() const;
    std::string NamespaceURI() const;
    TNodeType NodeType() const;
    TXMLDocument* OwnerDocument() const { return doc_; }
    TXMLNode* ParentNode() const;      // nullptr for the document element
    TXMLNode* NextSibling() const;
    TXMLNode* PreviousSibling() const;

    // Text of an element (rules at the top); value of a text, CDATA or comment node.
    std::string Text();
    void SetText(const std::string& value);
    // True when the element holds exactly one text or CDATA node.
    bool IsTextElement() const;
    // The markup of this node and its subtree: no declaration, no added white space.
    std::string XML() const;

    // --- children ---
    bool HasChildNodes() const;
    int ChildCount() const;                  // every child node, text nodes included
    TXMLNode* ChildAt(int index) const;      // raises EListError out of range
    // The first child element of that name in this element's namespace, or nullptr.
    TXMLNode* FindChild(std::string_view name) const;
    TXMLNode* FindChildNS(std::string_view name, std::string_view namespaceURI) const;
    // As FindChild, but a missing child is created (appended last).
    TXMLNode* ChildNodes(std::string_view name);
    // Appends a new element; the namespace defaults to this element's.
    TXMLNode* AddChild(std::string_view name);
    TXMLNode* AddChildNS(std::string_view name, std::string_view namespaceURI);
    // Takes the child out of the tree (its view stays usable until the document goes).
    void RemoveChild(TXMLNode* child);
    void ClearChildNodes();

    // --- attributes (looked up by qualified or local name, whatever their namespace) ---
    bool HasAttribute(std::string_view name) const;
    std::string Attribute(std::string_view name);   // a missing attribute is created empty
    void SetAttribute(std::string_view name, const std::string& value);
    std::vector<std::string> AttributeNames() const;

    // --- binding ---
    template <class T>
    T* As() {
        if (T* p = dynamic_cast<T*>(this)) return p;
        throw EIntfCastError();
    }
    template <class T>
    bool Supports() const { return dynamic_cast<const T*>(this) != nullptr; }

    // Child values by name, for the binding classes and for code that works without one.
    std::string ChildText(std::string_view tag);
    void SetChildText(std::string_view tag, const std::string& value);
    std::string ChildTextNS(std::string_view tag, std::string_view namespaceURI);
    void SetChildTextNS(std::string_view tag, std::string_view namespaceURI, const std::string& value);
    // The child's text as a 32-bit integer / a real (regional decimal separator); an empty child
    // or a text that is no number raises EVariantTypeCastError, a whole number beyond 32 bits
    // EVariantOverflowError.
    int ChildInt(std::string_view tag);
    void SetChildInt(std::string_view tag, int value);
    double ChildFloat(std::string_view tag);
    void SetChildFloat(std::string_view tag, double value);

    // The child's text read as a value: an empty or absent child has none and raises
    // EVariantTypeCastError instead of reading "".
    std::string ChildValue(std::string_view tag);
    // An attribute as a 32-bit integer (conversion rules of ChildInt; an absent one is created
    // empty first, as Attribute does).
    int AttributeInt(std::string_view name);
    void SetAttributeInt(std::string_view name, int value);
    // The namespace this element declares for the prefix ("" = the default namespace), or "".
    // Declarations are not attributes here: Attribute("xmlns") does not see them.
    std::string DeclaredNamespace(std::string_view prefix = {}) const;
    // Declares (or re-points) the prefix's namespace on this element.
    void DeclareNamespace(std::string_view prefix, const std::string& namespaceURI);

    template <class T>
    T* ChildNodeAs(std::string_view tag) { return ChildNodes(tag)->As<T>(); }
    template <class T>
    T* ChildNodeAsNS(std::string_view tag, std::string_view namespaceURI) {
        return ChildElementNS(tag, namespaceURI, true)->As<T>();
    }

protected:
    TXMLNode() = default;
    // Called once the view sits on its element: register child classes, create collections.
    virtual void AfterConstruction() {}

    // Children of this tag are bound to T. Without a namespace the registration takes this
    // element's; registering a tag and namespace again replaces the class.
    template <class T>
    void RegisterChildNode(std::string_view tag) { Register(tag, nullptr, &CreateXMLNodeOf<T>); }
    template <class T>
    void RegisterChildNodeNS(std::string_view tag, std::string_view namespaceURI) {
        Register(tag, &namespaceURI, &CreateXMLNodeOf<T>);
    }
    // A collection that shares this element's children (it has no element of its own).
    template <class T>
    T* CreateCollection() { return static_cast<T*>(HostView(&CreateXMLNodeOf<T>)); }

    _xmlNode* DomNode() const { return node_; }

private:
    friend class TXMLDocument;
    friend class TXMLNodeCollection;
    friend struct XmlAccess;

    struct Registration {
        std::string tag;
        std::string_view ns;  // interned: namespaces are few and every view registers its own
        TXMLNodeFactory factory;
    };

    void Register(std::string_view tag, const std::string_view* ns, TXMLNodeFactory factory);
    TXMLNode* HostView(TXMLNodeFactory factory);
    TXMLNode* ChildElementNS(std::string_view tag, std::string_view ns, bool create);
    TXMLNodeFactory FactoryFor(const _xmlNode* child) const;

    TXMLDocument* doc_ = nullptr;
    _xmlNode* node_ = nullptr;
    std::vector<Registration> registrations_;
    // Counts changes of the element's children (kept on the element's primary view).
    std::uint64_t childrenStamp_ = 0;
};

// Repeated children of one tag under this view's element. Counted from 0, in document order;
// other children of the element are not items.
class TXMLNodeCollection : public TXMLNode {
public:
    int Count() const;
    TXMLNode* Nodes(int index);          // EListError "List index out of bounds (n)"
    void Clear();                        // removes every item
    void Delete(int index);
    int Remove(TXMLNode* item);          // the item's former index, -1 when it is none
    const std::string& ItemTag() const { return itemTag_; }

protected:
    // Items are elements of this tag bound to T, in this element's namespace.
    template <class T>
    void SetItemTag(std::string_view tag) {
        RegisterChildNode<T>(tag);
        SetItem(tag, &CreateXMLNodeOf<T>, false);
    }
    // Items are plain elements read and written as text (any namespace).
    void SetTextItemTag(std::string_view tag) { SetItem(tag, nullptr, true); }

    TXMLNode* ItemNode(int index);
    TXMLNode* AddItem();
    TXMLNode* InsertItem(int index);
    // Text items: the value of an item that holds no text is null, and reading it raises
    // EVariantTypeCastError.
    std::string ItemValue(int index);
    TXMLNode* AddValue(const std::string& value);
    TXMLNode* InsertValue(int index, const std::string& value);

private:
    void SetItem(std::string_view tag, TXMLNodeFactory factory, bool textItems);
    bool IsItem(const _xmlNode* n) const;
    _xmlNode* ItemDom(int index) const;
    _xmlNode* NewItemDom();

    std::string itemTag_;
    std::string itemNs_;
    TXMLNodeFactory itemFactory_ = nullptr;
    bool textItems_ = false;
    // Count and last item asked for, valid while the element's children stay as they were.
    std::uint64_t ChildrenStamp() const;
    void Revalidate() const;
    mutable bool cacheValid_ = false;
    mutable std::uint64_t cacheStamp_ = 0;
    mutable int cachedCount_ = -1;
    mutable int lastIndex_ = -1;
    mutable _xmlNode* lastItem_ = nullptr;
};

// A collection whose items are bindings of one class.
template <class Item>
class TXMLNodeCollectionOf : public TXMLNodeCollection {
public:
    Item* Items(int index) { return ItemNode(index)->template As<Item>(); }
    Item* Add() { return AddItem()->template As<Item>(); }
    Item* Insert(int index) { return InsertItem(index)->template As<Item>(); }
};

class TXMLDocument {
public:
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // The last element child of the document, or nullptr.
    TXMLNode* DocumentElement();
    // Replaces any document element with a new empty one.
    TXMLNode* CreateDocumentElement(std::string_view tag, std::string_view namespaceURI = {});

    // The root element's class: tag, namespace ("" for none) and binding class.
    template <class T>
    void RegisterDocBinding(std::string_view tag, std::string_view namespaceURI) {
        SetDocBinding(tag, namespaceURI, &CreateXMLNodeOf<T>,
                      [](const TXMLNode* n) { return dynamic_cast<const T*>(n) != nullptr; });
    }

    // The document element as the registered root class binds it: created (tag, namespace)
    // when the document has none; a plain view when it has another name or namespace.
    TXMLNode* BindDocumentElement();

    // The whole document as UTF-8 markup with its declaration (what a file holds).
    std::string SaveToBytes() const;
    void SaveToFile(const std::string& fileName) const;

    struct Impl;

private:
    friend class TXMLNode;
    friend class TXMLNodeCollection;
    friend struct XmlAccess;
    TXMLDocument();
    void SetDocBinding(std::string_view tag, std::string_view ns, TXMLNodeFactory factory,
                       bool (*isA)(const TXMLNode*));

    std::unique_ptr<Impl> impl_;
};

// A new empty document (declaration version "1.0").
std::shared_ptr<TXMLDocument> NewXMLDocument(const std::string& version = "1.0");
// Parses a file as its declaration or byte-order mark says (UTF-8 by default).
std::shared_ptr<TXMLDocument> LoadXMLDocument(const std::string& fileName);
// Parses markup held as Windows-1252 text (any encoding named in its declaration is ignored).
std::shared_ptr<TXMLDocument> LoadXMLData(const std::string& text);
// Parses raw markup bytes as their declaration or byte-order mark says; with textIsCp1252 the
// bytes are Windows-1252 text and any declared encoding is ignored.
std::shared_ptr<TXMLDocument> LoadXMLBytes(std::string_view bytes, bool textIsCp1252 = false);

// Binds the document element to T and answers its view, which keeps the document alive. A
// document without an element gets one (tag, namespace); an element of another name or
// namespace raises EIntfCastError.
template <class T>
std::shared_ptr<T> GetDocBinding(const std::shared_ptr<TXMLDocument>& doc, std::string_view tag,
                                 std::string_view namespaceURI) {
    doc->RegisterDocBinding<T>(tag, namespaceURI);
    T* root = doc->BindDocumentElement()->template As<T>();
    return std::shared_ptr<T>(doc, root);
}

} // namespace plat

// Accessors of a binding class under the original's names: Get_<name>() and Set_<name>(value).
// A text child:
#define MV_XML_TEXT(tag)                                                       \
    std::string Get_##tag() { return ChildText(#tag); }                        \
    void Set_##tag(const std::string& value) { SetChildText(#tag, value); }
// A 32-bit integer child (written as decimal text, read back by conversion):
#define MV_XML_INT(tag)                                                        \
    int Get_##tag() { return ChildInt(#tag); }                                 \
    void Set_##tag(int value) { SetChildInt(#tag, value); }
// A text child read through its value (an empty or absent one raises, like an integer):
#define MV_XML_VALUE(tag)                                                      \
    std::string Get_##tag() { return ChildValue(#tag); }                       \
    void Set_##tag(const std::string& value) { SetChildText(#tag, value); }
// A 32-bit integer attribute:
#define MV_XML_ATTR_INT(name)                                                  \
    int Get_##name() { return AttributeInt(#name); }                           \
    void Set_##name(int value) { SetAttributeInt(#name, value); }
// The default namespace declaration, offered as the attribute "xmlns":
#define MV_XML_XMLNS                                                           \
    std::string Get_xmlns() { return DeclaredNamespace(); }                    \
    void Set_xmlns(const std::string& value) { DeclareNamespace({}, value); }
// An attribute:
#define MV_XML_ATTR(name)                                                      \
    std::string Get_##name() { return Attribute(#name); }                      \
    void Set_##name(const std::string& value) { SetAttribute(#name, value); }
// A complex child bound to Class (read only):
#define MV_XML_NODE(Class, tag) \
    Class* Get_##tag() { return ChildNodeAs<Class>(#tag); }
// A complex child in another namespace than its parent's (Signature: kXmlDSigNamespace):
#define MV_XML_NODE_NS(Class, tag, ns) \
    Class* Get_##tag() { return ChildNodeAsNS<Class>(#tag, ns); }
