/*
 * Encodes call parameters as elements that carry their own type, and reads back answers whose
 * values may sit behind href="#id" references. Call posts the parameters through a SoapClient and
 * returns a copy of the answer with its references replaced by their targets. The readers below
 * expect that resolved copy: they take the first child without an id as the return value and
 * convert its text.
 */
#include "platform/soaprpc/soaprpc.h"

#include <charconv>
#include <cstdio>

#include "platform/base/exception.h"
#include "platform/text/text.h"

namespace plat::soap::rpc {

namespace {

// The xsi, xsd and SOAP-ENV prefixes are written as plain text, so the enclosing envelope must
// declare them.
XmlNode Typed(const std::string& name, const std::string& type, std::string text) {
    XmlNode n(name, std::move(text));
    n.attributes.push_back({"xsi:type", type});
    n.attributes.push_back({"SOAP-ENV:encodingStyle", kEncodingStyle});
    return n;
}

// Depth first, so the first match in document order wins; the pointer is good only while the pool
// stays unchanged.
const XmlNode* FindById(const std::vector<XmlNode>& pool, const std::string& id) {
    for (const auto& n : pool) {
        if (n.Attr("id") == id) return &n;
        if (const XmlNode* f = FindById(n.children, id)) return f;
    }
    return nullptr;
}

XmlNode Resolve(const XmlNode& node, const std::vector<XmlNode>& pool, int depth) {
    // Depth counts levels of children as well as href hops, so references that form a cycle end
    // here too.
    if (depth > 32) throw Exception("Referências SOAP encadeadas demais.");
    std::string href = node.Attr("href");
    if (!href.empty() && href[0] == '#') {
        const XmlNode* alvo = FindById(pool, href.substr(1));
        if (!alvo) throw Exception("Referência SOAP " + href + " não encontrada na resposta.");
        XmlNode copia = Resolve(*alvo, pool, depth + 1);
        // The copy takes the referrer's name and loses its id: <return href="#a"/> with <multiRef
        // id="a">5</multiRef> gives <return>5</return>, which Return no longer skips.
        copia.name = node.name;
        std::erase_if(copia.attributes, [](const auto& a) { return a.first == "id"; });
        return copia;
    }
    XmlNode copia = node;
    for (auto& c : copia.children) c = Resolve(c, pool, depth + 1);
    return copia;
}

} // namespace

XmlNode Texto(const std::string& name, const std::string& value) { return Typed(name, "xsd:string", value); }

XmlNode Inteiro(const std::string& name, long long value) { return Typed(name, "xsd:int", std::to_string(value)); }

XmlNode Real(const std::string& name, double value) {
    char buf[64];
    // Seventeen significant digits bring back the same double; 0.1 goes out as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", value);  // xsd:double: "." whatever the locale's separator
    std::string s(buf);
    for (auto& ch : s)
        if (ch == ',') ch = '.';
    return Typed(name, "xsd:double", s);
}

XmlNode Logico(const std::string& name, bool value) { return Typed(name, "xsd:boolean", value ? "true" : "false"); }

XmlNode Estrutura(const std::string& name, const std::string& typeName, const std::string& typeNamespace,
                  std::vector<XmlNode> members) {
    XmlNode n(name);
    // Declared on the element itself, so the ns2 prefix in xsi:type resolves here.
    n.attributes.push_back({"xmlns:ns2", typeNamespace});
    n.attributes.push_back({"xsi:type", "ns2:" + typeName});
    n.attributes.push_back({"SOAP-ENV:encodingStyle", kEncodingStyle});
    n.children = std::move(members);
    return n;
}

std::string SoapAction(const std::string& portNamespace, const std::string& operation) {
    return portNamespace + "#" + operation;
}

XmlNode ResolveRefs(const XmlNode& node, const std::vector<XmlNode>& pool) { return Resolve(node, pool, 0); }

XmlNode Call(SoapClient& client, const std::string& operation, const std::vector<XmlNode>& parameters) {
    XmlNode resposta = client.Call(operation, parameters);
    // multiRef elements a server writes inside the response element are resolved here.
    return ResolveRefs(resposta, resposta.children);
}

// The reference points into the response, which must outlive it.
const XmlNode& Return(const XmlNode& response) {
    for (const auto& c : response.children)
        if (c.Attr("id").empty()) return c;
    throw Exception("Resposta do serviço sem valor de retorno em <" + response.name + ">.");
}

std::string ReturnText(const XmlNode& response) { return Return(response).text; }

// Any other text, even empty, reads as false.
bool ReturnBoolean(const XmlNode& response) {
    std::string t = plat::LowerCase(plat::Trim(Return(response).text));
    return t == "true" || t == "1";
}

double ReturnReal(const XmlNode& response) {
    std::string t = plat::Trim(Return(response).text);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be a number: "1,5" stops at the comma and raises.
    if (ec != std::errc() || p != t.data() + t.size() || t.empty())
        throw Exception("Valor real inválido na resposta do serviço: \"" + t + "\".");
    return v;
}

} // namespace plat::soap::rpc
