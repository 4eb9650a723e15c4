#pragma once
// SOAP 1.1 RPC/encoded calls over plat::soap::SoapClient: the body element is named after the
// operation in the port's namespace, each parameter carries its xsi:type (structs their own type
// in the port's namespace) and the encoding style; answers are read by local name, inline or
// through href="#id" references to multiRef elements.
#include <string>
#include <vector>

#include "platform/soap/soapclient.h"
#include "platform/soap/xmlnode.h"

namespace plat::soap::rpc {

inline constexpr const char* kEncodingStyle = "http://schemas.xmlsoap.org/soap/encoding/";

// Typed parameters and struct members.
XmlNode Texto(const std::string& name, const std::string& value);
XmlNode Inteiro(const std::string& name, long long value);
XmlNode Real(const std::string& name, double value);
XmlNode Logico(const std::string& name, bool value);
// A struct of the port's type `typeName`, its members already typed.
XmlNode Estrutura(const std::string& name, const std::string& typeName, const std::string& typeNamespace,
                  std::vector<XmlNode> members);

// The SOAP action a Delphi-style RPC port registers: "<namespace>#<operation>".
std::string SoapAction(const std::string& portNamespace, const std::string& operation);

// Calls `operation` through the client (whose WSDL names the endpoint and the actions) and answers
// the <operation>Response element with every href inside it replaced by the element it names.
XmlNode Call(SoapClient& client, const std::string& operation, const std::vector<XmlNode>& parameters);

// Replaces every href="#id" inside `node` by a copy of the element whose id is `id` among `pool`.
XmlNode ResolveRefs(const XmlNode& node, const std::vector<XmlNode>& pool);

// The first child of the response (the return value, whatever its name), resolved; raises
// plat::Exception when the response has none.
const XmlNode& Return(const XmlNode& response);
std::string ReturnText(const XmlNode& response);
bool ReturnBoolean(const XmlNode& response);   // "true"/"1" (any case) is true
double ReturnReal(const XmlNode& response);    // xsd:double text ("." decimals); raises when not a number

} // namespace plat::soap::rpc
