/*
 * Implements the service port as a thin SOAP client and describes its operations as data. The
 * operation list in importapedidojava_ops.def is expanded twice here: once into overrides that
 * wrap their arguments as named XML nodes, call the client and decode the answer by return type,
 * and once into a table of names, parameter types and result types. Because both come from one
 * list, the calls and the table agree on names. Record types are implemented from WS_ALL_RECORDS
 * and must be registered before anything looks them up by name.
 */
#include "bindings/sync/importapedidojava.h"

#include <string_view>
#include <type_traits>

#include "platform/soap/soapclient.h"

namespace {
// The product-tax record goes by another name in the service's schema.
const char* SchemaName(const char* name) {
    // The string_view makes == compare the text; two const char* would compare addresses. Other
    // names pass through unchanged.
    return std::string_view(name) == "dadosImpostoProdutoSincronizacaoECF" ? "dadosImpostoProdutoSincronizacaoEDCF" : name;
}
} // namespace

// #R turns the C++ type name into text, so renaming a record in the header also changes the name
// handed on here.
#define WS_IMPLEMENT_ONE(R, B) WS_IMPLEMENT_NAMED(R, B, SchemaName(#R))
WS_ALL_RECORDS(WS_IMPLEMENT_ONE)
#undef WS_IMPLEMENT_ONE

void RegistraTiposImportaPedidoJava() {
// The base B is unused in this expansion; the parameter is there because WS_ALL_RECORDS passes two
// arguments per entry.
#define WS_REGISTER_ONE(R, B) plat::soap::RegisterType(R::StaticTypeInfo());
    WS_ALL_RECORDS(WS_REGISTER_ONE)
#undef WS_REGISTER_ONE
}

// For ids 5 and 12 the text is <ids>, CR<id>5</id>, CR<id>12</id>, CR</ids>. An empty vector still
// gives both tags, <ids>CR</ids>.
std::string MontaListaIds(const std::vector<std::int64_t>& ids) {
    std::string s = "<ids>";
    for (std::int64_t id : ids) s += "\r<id>" + plat::soap::WireFromInt(id) + "</id>";
    s += "\r</ids>";
    return s;
}

namespace {

using plat::soap::XmlNode;
// These aliases repeat the facade's own, which are out of reach in the free function that builds
// the operation table.
template <class R> using Rec = std::unique_ptr<R>;
using Str = std::string;
using Int = std::int32_t;
using Long = std::int64_t;
using Dbl = double;
using Bool = bool;

// Tells record results (unique_ptr) from plain values at compile time. arrayLogDav is a vector, so
// it counts as no record and has its own branches in Result and XsdOf.
template <class T> struct IsRecord : std::false_type {};
template <class R> struct IsRecord<std::unique_ptr<R>> : std::true_type { using type = R; };

// The overload picks the wire format from the argument's C++ type. Pass a std::string, not a
// literal: a const char* would convert to bool in preference to std::string.
XmlNode Param(const char* name, const std::string& v) { return XmlNode(name, v); }
XmlNode Param(const char* name, std::int32_t v) { return XmlNode(name, plat::soap::WireFromInt(v)); }
XmlNode Param(const char* name, std::int64_t v) { return XmlNode(name, plat::soap::WireFromInt(v)); }
XmlNode Param(const char* name, bool v) { return XmlNode(name, plat::soap::WireFromBool(v)); }
XmlNode Param(const char* name, TDateTime v) { return XmlNode(name, plat::soap::WireFromDateTime(v)); }

bool EndsWithResponse(const std::string& name) {
    static const std::string suffix = "Response";
    // The size test must come first: with a 3-character name, size() - 8 would wrap round and
    // compare would throw. For testaConexaoServidorResponse the comparison starts at 20.
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads the result of an operation from its <operation>Response element.
template <class R> R Result(const XmlNode& response) {
    // A single result given twice is refused (Present); the log's list comes as repeated returns.
    const auto unico = [&response] { return plat::soap::detail::Present(response, "return"); };
    // The answer's content is ignored, but the call has already run, since it is the argument of
    // this function.
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (IsRecord<R>::value) {
        using T = typename IsRecord<R>::type;
        // Answer records are the answer element itself; every other record is its `return`.
        if (EndsWithResponse(T::StaticTypeInfo().name)) return plat::soap::ReadNew<T>(response);
        // Reached by records that are not answer elements. Those return earlier, so that a field
        // such as return_ is looked up as a child of the response itself.
        const XmlNode* ret = unico();
        if (!ret) return nullptr;
        return plat::soap::ReadNew<T>(*ret);
    } else if constexpr (std::is_same_v<R, arrayLogDav>) {
        // Nil entries are skipped, so the list can be shorter than the number of return elements,
        // and it is empty when there are none.
        arrayLogDav list;
        for (const XmlNode* n : response.ChildrenNamed("return"))
            if (!n->nil) list.push_back(plat::soap::ReadNew<logDav>(*n));
        return list;
    } else if constexpr (std::is_same_v<R, std::string>) {
        const XmlNode* ret = unico();
        return ret ? ret->text : std::string();
    } else if constexpr (std::is_same_v<R, bool>) {
        // bool needs its branch ahead of the last one, because is_integral holds for bool too and
        // would send it to the integer parser.
        const XmlNode* ret = unico();
        return ret ? plat::soap::WireToBool(ret->text) : false;
    } else if constexpr (std::is_same_v<R, double>) {
        const XmlNode* ret = unico();
        return ret ? plat::soap::WireToDouble(ret->text, "return") : 0.0;
    } else {
        // Stops the build when an operation is declared with a result type that no branch decodes.
        static_assert(std::is_integral_v<R>);
        const XmlNode* ret = unico();
        return ret ? static_cast<R>(plat::soap::WireToInt64(ret->text, "return")) : R{};
    }
}

class TImportaPedidoJavaSoap final : public ImportaPedidoJavaWebserviceFacade {
public:
    explicit TImportaPedidoJavaSoap(plat::soap::SoapClient& client) : client_(client) {}

// #name and #p1 go out on the wire, so renaming an operation or parameter in the .def changes the
// request. override makes a mismatch with the interface a compile error.
#define WS_OP0(R, name) \
    R name() override { return Result<R>(client_.Call(#name, {})); }
#define WS_OP1(R, name, T1, p1) \
    R name(const T1& p1) override { return Result<R>(client_.Call(#name, {Param(#p1, p1)})); }
#define WS_OP2(R, name, T1, p1, T2, p2)                                                   \
    R name(const T1& p1, const T2& p2) override {                                         \
        return Result<R>(client_.Call(#name, {Param(#p1, p1), Param(#p2, p2)}));          \
    }
#define WS_OP3(R, name, T1, p1, T2, p2, T3, p3)                                           \
    R name(const T1& p1, const T2& p2, const T3& p3) override {                           \
        return Result<R>(client_.Call(#name, {Param(#p1, p1), Param(#p2, p2), Param(#p3, p3)})); \
    }
#define WS_OP4(R, name, T1, p1, T2, p2, T3, p3, T4, p4)                                   \
    R name(const T1& p1, const T2& p2, const T3& p3, const T4& p4) override {             \
        return Result<R>(client_.Call(#name, {Param(#p1, p1), Param(#p2, p2), Param(#p3, p3), Param(#p4, p4)})); \
    }
#include "bindings/sync/importapedidojava_ops.def"
#undef WS_OP0
#undef WS_OP1
#undef WS_OP2
#undef WS_OP3
#undef WS_OP4

private:
    // Not owned: it has to outlive this object.
    plat::soap::SoapClient& client_;
};

// Needs if constexpr: the last branch names IsRecord<T>::type, which does not exist for plain
// types and would not compile if instantiated for them.
template <class T> std::string XsdOf() {
    if constexpr (std::is_same_v<T, std::string>) return "xsd:string";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "xsd:int";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "xsd:long";
    else if constexpr (std::is_same_v<T, bool>) return "xsd:boolean";
    else if constexpr (std::is_same_v<T, double>) return "xsd:double";
    else if constexpr (std::is_same_v<T, TDateTime>) return "xsd:dateTime";
    else if constexpr (std::is_same_v<T, arrayLogDav>) return "arrayLogDav";
    else if constexpr (std::is_void_v<T>) return "";
    else return IsRecord<T>::type::StaticTypeInfo().name;
}

template <class R> ImportaPedidoJavaOperacao Op(const char* name, std::vector<std::pair<std::string, std::string>> params) {
    ImportaPedidoJavaOperacao op;
    op.name = name;
    op.parameters = std::move(params);
    op.resultType = XsdOf<R>();
    op.resultIsRecord = IsRecord<R>::value;
    return op;
}

} // namespace

std::unique_ptr<ImportaPedidoJavaWebserviceFacade> GetImportaPedidoJavaWebserviceFacade(plat::soap::SoapClient& client) {
    return std::make_unique<TImportaPedidoJavaSoap>(client);
}

// Built on the first call, in the order of the .def, and kept until the program ends; later calls
// return the same vector.
const std::vector<ImportaPedidoJavaOperacao>& OperacoesImportaPedidoJava() {
    static const std::vector<ImportaPedidoJavaOperacao> ops = {
#define WS_OP0(R, name) Op<R>(#name, {}),
#define WS_OP1(R, name, T1, p1) Op<R>(#name, {{#p1, XsdOf<T1>()}}),
#define WS_OP2(R, name, T1, p1, T2, p2) Op<R>(#name, {{#p1, XsdOf<T1>()}, {#p2, XsdOf<T2>()}}),
#define WS_OP3(R, name, T1, p1, T2, p2, T3, p3) \
    Op<R>(#name, {{#p1, XsdOf<T1>()}, {#p2, XsdOf<T2>()}, {#p3, XsdOf<T3>()}}),
#define WS_OP4(R, name, T1, p1, T2, p2, T3, p3, T4, p4) \
    Op<R>(#name, {{#p1, XsdOf<T1>()}, {#p2, XsdOf<T2>()}, {#p3, XsdOf<T3>()}, {#p4, XsdOf<T4>()}}),
#include "bindings/sync/importapedidojava_ops.def"
#undef WS_OP0
#undef WS_OP1
#undef WS_OP2
#undef WS_OP3
#undef WS_OP4
    };
    return ops;
}
