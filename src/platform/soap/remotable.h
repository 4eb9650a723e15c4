#pragma once
// Records that travel through a SOAP service. A record declares its fields once, one line each,
// in element order; that one table drives both reading and writing:
//
//   #define WS_FIELDS_dadosCEST(F)  (each line but the last ends in a backslash)
//       F(plat::soap::Str, codigo)
//       F(plat::soap::Long, idCEST)
//   WS_RECORD(dadosCEST, plat::soap::TRemotable, false)      // header
//   WS_IMPLEMENT(dadosCEST)                                  // one .cpp
//
// A member whose name ends in "_" travels without it (`return_` is the element `return`).
// The third argument of WS_RECORD says whether the record's arrays are inline (repeated
// elements named after the field, directly inside the record) or nested (one element named
// after the field holding one element per item).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/soap/xmlnode.h"

namespace plat::soap {

struct TypeInfo;

class TRemotable {
public:
    virtual ~TRemotable() = default;
    virtual const TypeInfo& GetTypeInfo() const = 0;
};

// xsd:decimal kept exactly as its text.
struct Decimal {
    std::string text;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

using Str = std::string;
using Int = std::int32_t;
using Long = std::int64_t;
using Dbl = double;
using Bool = bool;
using DateTimeOpt = std::optional<TDateTime>;  // absent element: no value
template <class R> using Rec = std::unique_ptr<R>;
template <class R> using Arr = std::vector<std::unique_ptr<R>>;
using StrArr = std::vector<std::string>;

// Enumerations name their values: template<> struct EnumNames<E> { static constexpr std::array
// values{"A", "B"}; };
template <class E> struct EnumNames;

enum class WireKind { String, Int, Long, Double, Boolean, Decimal, DateTime, Enum, Record, RecordArray, StringArray };

struct FieldInfo {
    std::string name;          // element name
    WireKind kind;
    std::function<const TypeInfo*()> elementType;  // Record and RecordArray
    std::vector<std::string> enumValues;           // Enum
    // Reads the field from the record's element (looks its own children up).
    std::function<void(TRemotable&, const XmlNode& recordElement, bool inlineArrays)> read;
    // Appends the field's element(s) to the record's element; absent values write nothing.
    std::function<void(const TRemotable&, XmlNode& recordElement, bool inlineArrays)> write;
};

struct TypeInfo {
    std::string name;          // the record's type name
    std::string schemaName;    // the name in the service's schema (usually the same)
    const TypeInfo* parent = nullptr;
    bool inlineArrays = false;
    std::vector<FieldInfo> fields;  // own fields, in element order
    std::function<std::unique_ptr<TRemotable>()> create;

    // Inherited fields first.
    std::vector<const FieldInfo*> AllFields() const;
};

// Every record type, by name (case-sensitive); nullptr when unknown.
const TypeInfo* FindType(std::string_view name);
const std::vector<const TypeInfo*>& AllTypes();
void RegisterType(const TypeInfo& info);
// Types of services whose schemas reuse a type name under another XML namespace: registered and
// found by (namespace, schema name). The first registration of a pair stays; the type is also
// registered by its own name as above.
void RegisterType(const TypeInfo& info, std::string_view xmlNamespace);
const TypeInfo* FindType(std::string_view name, std::string_view xmlNamespace);

// A service interface as the program registers it: its XML namespace, its encoding, its
// operations, and either one SOAP action for every operation or, when that is empty, the
// namespace + the separator ("#" unless set) + the operation's name.
struct InterfaceInfo {
    struct Operation {
        std::string name;
        std::vector<std::string> parameters;  // in call order
        std::string result;                   // XML type of the answer ("xsd:boolean"), "" for none
    };
    std::string name;
    std::string xmlNamespace;
    std::string encoding;
    std::string soapAction;
    std::vector<Operation> operations;
    // Between the namespace and the operation's name in a derived SOAP action ("" for services
    // whose actions are the namespace followed by the name).
    std::string actionSeparator = "#";

    std::string SoapActionOf(std::string_view operation) const;
    const Operation* FindOperation(std::string_view operation) const;
};
// The first registration of a name stays; the caller keeps `info` alive (a static).
void RegisterInterface(const InterfaceInfo& info);
const InterfaceInfo* FindInterface(std::string_view name);

// Reads the fields of rec from the children of element; absent elements leave empty values.
void ReadRecord(TRemotable& rec, const XmlNode& element);
// Appends the elements of rec's fields to element.
void WriteRecord(const TRemotable& rec, XmlNode& element);
// A new record of that type read from element.
template <class R> std::unique_ptr<R> ReadNew(const XmlNode& element) {
    auto r = std::make_unique<R>();
    ReadRecord(*r, element);
    return r;
}

// Scalar conversions of the wire (xsd lexical forms).
std::string WireFromInt(std::int64_t v);
std::string WireFromDouble(double v);
std::string WireFromBool(bool v);
std::string WireFromDateTime(TDateTime local);
std::int64_t WireToInt64(const std::string& text, std::string_view what);
double WireToDouble(const std::string& text, std::string_view what);
bool WireToBool(const std::string& text);
TDateTime WireToDateTime(const std::string& text, std::string_view what);

namespace detail {

template <class T> struct IsRec : std::false_type {};
template <class R> struct IsRec<std::unique_ptr<R>> : std::true_type { using type = R; };
template <class T> struct IsArr : std::false_type {};
template <class R> struct IsArr<std::vector<std::unique_ptr<R>>> : std::true_type { using type = R; };

inline std::string WireName(std::string_view member) {
    if (!member.empty() && member.back() == '_') member.remove_suffix(1);
    return std::string(member);
}

// The child that carries a field, none when absent or nil; a field given twice raises
// "Resposta do serviço com o elemento X de Y informado duas vezes." (arrays are read by Items),
// naming the item of a list being read when Y is it or lies inside it ("... o elemento preco do
// item 3 de produto ...", "... o elemento cep de endereco do item 3 de cliente ...").
const XmlNode* Present(const XmlNode& parent, const std::string& name);

// While alive, the record being read from `item` is the `posicao`-th (from 1) item of the list
// `lista`: a field given twice inside it names that item, not only its element (which every item
// of the list shares).
class ItemDaLista {
public:
    ItemDaLista(const XmlNode& item, std::string lista, std::size_t posicao);
    ~ItemDaLista();
    ItemDaLista(const ItemDaLista&) = delete;
    ItemDaLista& operator=(const ItemDaLista&) = delete;
};
std::vector<const XmlNode*> Items(const XmlNode& parent, const std::string& name, bool inlineArrays);
XmlNode& ArrayHolder(XmlNode& parent, const std::string& name, bool inlineArrays);

template <class C, class T> FieldInfo MakeField(std::string_view member, T C::*ptr) {
    FieldInfo f;
    f.name = WireName(member);
    const std::string name = f.name;
    if constexpr (std::is_same_v<T, std::string>) {
        f.kind = WireKind::String;
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name)) static_cast<C&>(r).*ptr = n->text;
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool) { e.Add(name, static_cast<const C&>(r).*ptr); };
    } else if constexpr (std::is_same_v<T, bool>) {
        f.kind = WireKind::Boolean;
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name)) static_cast<C&>(r).*ptr = WireToBool(n->text);
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool) {
            e.Add(name, WireFromBool(static_cast<const C&>(r).*ptr));
        };
    } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
        f.kind = std::is_same_v<T, std::int32_t> ? WireKind::Int : WireKind::Long;
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name)) static_cast<C&>(r).*ptr = static_cast<T>(WireToInt64(n->text, name));
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool) {
            e.Add(name, WireFromInt(static_cast<const C&>(r).*ptr));
        };
    } else if constexpr (std::is_same_v<T, double>) {
        f.kind = WireKind::Double;
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name)) static_cast<C&>(r).*ptr = WireToDouble(n->text, name);
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool) {
            e.Add(name, WireFromDouble(static_cast<const C&>(r).*ptr));
        };
    } else if constexpr (std::is_same_v<T, Decimal>) {
        f.kind = WireKind::Decimal;
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name)) (static_cast<C&>(r).*ptr).text = n->text;
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool) {
            const auto& d = static_cast<const C&>(r).*ptr;
            if (!d.text.empty()) e.Add(name, d.text);
        };
    } else if constexpr (std::is_same_v<T, DateTimeOpt>) {
        f.kind = WireKind::DateTime;
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name)) static_cast<C&>(r).*ptr = WireToDateTime(n->text, name);
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool) {
            const auto& v = static_cast<const C&>(r).*ptr;
            if (v) e.Add(name, WireFromDateTime(*v));
        };
    } else if constexpr (std::is_enum_v<T>) {
        f.kind = WireKind::Enum;
        for (auto v : EnumNames<T>::values) f.enumValues.emplace_back(v);
        std::vector<std::string> values = f.enumValues;
        f.read = [ptr, name, values](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name))
                for (size_t i = 0; i < values.size(); ++i)
                    if (values[i] == n->text) static_cast<C&>(r).*ptr = static_cast<T>(i);
        };
        f.write = [ptr, name, values](const TRemotable& r, XmlNode& e, bool) {
            auto i = static_cast<size_t>(static_cast<const C&>(r).*ptr);
            if (i < values.size()) e.Add(name, values[i]);
        };
    } else if constexpr (IsRec<T>::value) {
        using R = typename IsRec<T>::type;
        f.kind = WireKind::Record;
        f.elementType = [] { return &R::StaticTypeInfo(); };
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool) {
            if (auto* n = Present(e, name)) static_cast<C&>(r).*ptr = ReadNew<R>(*n);
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool) {
            const auto& v = static_cast<const C&>(r).*ptr;
            if (v) WriteRecord(*v, e.Add(name));
        };
    } else if constexpr (IsArr<T>::value) {
        using R = typename IsArr<T>::type;
        f.kind = WireKind::RecordArray;
        f.elementType = [] { return &R::StaticTypeInfo(); };
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool inl) {
            auto& v = static_cast<C&>(r).*ptr;
            std::size_t posicao = 0;
            for (const XmlNode* n : Items(e, name, inl)) {
                ItemDaLista item(*n, name, ++posicao);
                v.push_back(ReadNew<R>(*n));
            }
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool inl) {
            const auto& v = static_cast<const C&>(r).*ptr;
            if (v.empty()) return;
            XmlNode& holder = ArrayHolder(e, name, inl);
            for (const auto& item : v) {
                XmlNode& el = inl ? e.Add(name) : holder.Add("item");
                if (item) WriteRecord(*item, el);
            }
        };
    } else if constexpr (std::is_same_v<T, StrArr>) {
        f.kind = WireKind::StringArray;
        f.read = [ptr, name](TRemotable& r, const XmlNode& e, bool inl) {
            auto& v = static_cast<C&>(r).*ptr;
            for (const XmlNode* n : Items(e, name, inl)) v.push_back(n->text);
        };
        f.write = [ptr, name](const TRemotable& r, XmlNode& e, bool inl) {
            const auto& v = static_cast<const C&>(r).*ptr;
            if (v.empty()) return;
            XmlNode& holder = ArrayHolder(e, name, inl);
            for (const auto& item : v) (inl ? e : holder).Add(inl ? name : "item", item);
        };
    } else {
        static_assert(sizeof(T) == 0, "type without a wire form");
    }
    return f;
}

template <class R, class B>
TypeInfo MakeTypeInfo(const char* name, bool inlineArrays, std::vector<FieldInfo> fields) {
    TypeInfo t;
    t.name = name;
    t.schemaName = name;
    if constexpr (!std::is_same_v<B, TRemotable>) t.parent = &B::StaticTypeInfo();
    t.inlineArrays = inlineArrays;
    t.fields = std::move(fields);
    t.create = [] { return std::unique_ptr<TRemotable>(new R()); };
    return t;
}

} // namespace detail
} // namespace plat::soap

#define WS_MEMBER_(T, n) T n{};
#define WS_FIELD_(T, n) ::plat::soap::detail::MakeField<Self>(#n, &Self::n),

#define WS_RECORD(R, B, INLINE)                                                           \
    class R : public B {                                                                  \
    public:                                                                               \
        using Self [[maybe_unused]] = R;                                                  \
        static constexpr bool kInlineArrays = INLINE;                                     \
        WS_FIELDS_##R(WS_MEMBER_)                                                         \
        static const ::plat::soap::TypeInfo& StaticTypeInfo();                            \
        const ::plat::soap::TypeInfo& GetTypeInfo() const override { return StaticTypeInfo(); } \
    };

// Defines the type table of R (in exactly one source file); SCHEMA is the schema name.
#define WS_IMPLEMENT_NAMED(R, B, SCHEMA)                                                  \
    const ::plat::soap::TypeInfo& R::StaticTypeInfo() {                                   \
        using Self [[maybe_unused]] = R;                                                  \
        static const ::plat::soap::TypeInfo info = [] {                                   \
            auto t = ::plat::soap::detail::MakeTypeInfo<R, B>(#R, R::kInlineArrays,       \
                                                             {WS_FIELDS_##R(WS_FIELD_)}); \
            t.schemaName = SCHEMA;                                                        \
            return t;                                                                     \
        }();                                                                              \
        return info;                                                                      \
    }
#define WS_IMPLEMENT(R, B) WS_IMPLEMENT_NAMED(R, B, #R)
