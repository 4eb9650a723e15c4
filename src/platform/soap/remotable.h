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
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A field as a member of the record's TRemotable base. Converting T C::* to it is standard (every
// record derives publicly and non-virtually from TRemotable) and, applied to a C, it still reaches
// C's member: the code that reads and writes a field then depends on the field's type alone, so
// that a file declaring many records compiles it once per type, not once per record.
template <class T> using MemberOf = T TRemotable::*;

// The member of an enumeration or record field, kept without its type so that one reader and one
// writer (compiled once, in remotable.cpp) serve them all; the small accessors of each enumeration
// or element record give the type back.
class MemberBytes {
public:
    template <class T> explicit MemberBytes(MemberOf<T> member) {
        static_assert(sizeof member == sizeof bytes_, "data member pointers differ in size");
        std::memcpy(bytes_, &member, sizeof member);
    }
    template <class T> MemberOf<T> As() const {
        MemberOf<T> member = nullptr;
        std::memcpy(&member, bytes_, sizeof member);
        return member;
    }

private:
    unsigned char bytes_[sizeof(MemberOf<int>)];
};

FieldInfo ScalarField(std::string_view member, MemberOf<Str> ptr);
FieldInfo ScalarField(std::string_view member, MemberOf<Bool> ptr);
FieldInfo ScalarField(std::string_view member, MemberOf<Int> ptr);
FieldInfo ScalarField(std::string_view member, MemberOf<Long> ptr);
FieldInfo ScalarField(std::string_view member, MemberOf<Dbl> ptr);
FieldInfo ScalarField(std::string_view member, MemberOf<Decimal> ptr);
FieldInfo ScalarField(std::string_view member, MemberOf<DateTimeOpt> ptr);
FieldInfo ScalarField(std::string_view member, MemberOf<StrArr> ptr);

struct EnumAccess {
    std::size_t (*get)(const TRemotable&, const MemberBytes&);
    void (*set)(TRemotable&, const MemberBytes&, std::size_t);
};
template <class E> std::size_t EnumGet(const TRemotable& r, const MemberBytes& m) {
    return static_cast<std::size_t>(r.*m.As<E>());
}
template <class E> void EnumSet(TRemotable& r, const MemberBytes& m, std::size_t i) {
    r.*m.As<E>() = static_cast<E>(i);
}
template <class E> inline constexpr EnumAccess kEnumAccess{&EnumGet<E>, &EnumSet<E>};
FieldInfo EnumField(std::string_view member, MemberBytes ptr, const EnumAccess& access,
                    std::vector<std::string> values);

// Reading creates the record through `create` and hands it to the field whole: the element
// record's own code is then only its creation and these small accessors.
struct RecordAccess {
    const TypeInfo* (*type)();
    std::unique_ptr<TRemotable> (*create)();
    const TRemotable* (*get)(const TRemotable&, const MemberBytes&);
    void (*set)(TRemotable&, const MemberBytes&, std::unique_ptr<TRemotable>);  // what `create` made
};
template <class R> const TypeInfo* RecordType() { return &R::StaticTypeInfo(); }
template <class R> std::unique_ptr<TRemotable> CreateRecord() { return std::unique_ptr<TRemotable>(new R()); }
template <class R> const TRemotable* RecordGet(const TRemotable& r, const MemberBytes& m) {
    return (r.*m.As<Rec<R>>()).get();
}
template <class R> void RecordSet(TRemotable& r, const MemberBytes& m, std::unique_ptr<TRemotable> v) {
    (r.*m.As<Rec<R>>()).reset(static_cast<R*>(v.release()));
}
template <class R>
inline constexpr RecordAccess kRecordAccess{&RecordType<R>, &CreateRecord<R>, &RecordGet<R>, &RecordSet<R>};
FieldInfo RecordField(std::string_view member, MemberBytes ptr, const RecordAccess& access);

struct RecordArrayAccess {
    const TypeInfo* (*type)();
    std::unique_ptr<TRemotable> (*create)();
    std::size_t (*size)(const TRemotable&, const MemberBytes&);
    const TRemotable* (*at)(const TRemotable&, const MemberBytes&, std::size_t);  // nullptr: an empty item
    void (*append)(TRemotable&, const MemberBytes&, std::unique_ptr<TRemotable>&);  // what `create` made
};
template <class R> std::size_t ArraySize(const TRemotable& r, const MemberBytes& m) {
    return (r.*m.As<Arr<R>>()).size();
}
template <class R> const TRemotable* ArrayAt(const TRemotable& r, const MemberBytes& m, std::size_t i) {
    return (r.*m.As<Arr<R>>())[i].get();
}
// The item is taken from v only once the list holds its place, so that it is never lost.
template <class R> void ArrayAppend(TRemotable& r, const MemberBytes& m, std::unique_ptr<TRemotable>& v) {
    Arr<R>& list = r.*m.As<Arr<R>>();
    list.emplace_back();
    list.back().reset(static_cast<R*>(v.release()));
}
template <class R>
inline constexpr RecordArrayAccess kRecordArrayAccess{&RecordType<R>, &CreateRecord<R>, &ArraySize<R>, &ArrayAt<R>,
                                                      &ArrayAppend<R>};
FieldInfo RecordArrayField(std::string_view member, MemberBytes ptr, const RecordArrayAccess& access);

template <class T> FieldInfo FieldOf(std::string_view member, MemberOf<T> ptr) {
    if constexpr (std::is_enum_v<T>) {
        std::vector<std::string> values;
        for (auto v : EnumNames<T>::values) values.emplace_back(v);
        return EnumField(member, MemberBytes(ptr), kEnumAccess<T>, std::move(values));
    } else if constexpr (IsRec<T>::value) {
        return RecordField(member, MemberBytes(ptr), kRecordAccess<typename IsRec<T>::type>);
    } else if constexpr (IsArr<T>::value) {
        return RecordArrayField(member, MemberBytes(ptr), kRecordArrayAccess<typename IsArr<T>::type>);
    } else if constexpr (requires(MemberOf<T> p) { ScalarField(std::string_view(), p); }) {
        return ScalarField(member, ptr);
    } else {
        static_assert(sizeof(T) == 0, "type without a wire form");
    }
}

TypeInfo BuildTypeInfo(const char* name, const TypeInfo* parent, bool inlineArrays, std::vector<FieldInfo> fields,
                       std::unique_ptr<TRemotable> (*create)());

template <class R, class B>
TypeInfo MakeTypeInfo(const char* name, bool inlineArrays, std::vector<FieldInfo> fields) {
    const TypeInfo* parent = nullptr;
    if constexpr (!std::is_same_v<B, TRemotable>) parent = &B::StaticTypeInfo();
    return BuildTypeInfo(name, parent, inlineArrays, std::move(fields), &CreateRecord<R>);
}

} // namespace detail
} // namespace plat::soap

#define WS_MEMBER_(T, n) T n{};
// The field's member pointer is converted here, where its record is known, so that nothing is
// compiled per record and field type.
#define WS_FIELD_(T, n) \
    ::plat::soap::detail::FieldOf(#n, static_cast<::plat::soap::detail::MemberOf<decltype(Self::n)>>(&Self::n)),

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
