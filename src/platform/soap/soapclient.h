#pragma once
// SOAP 1.1 client, document/literal wrapped, over libcurl. The service's WSDL is read once per
// client set-up for its endpoint and actions; requests are posted as UTF-8 envelopes and answers
// are read by local name.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/soap/xmlnode.h"

namespace plat::soap {

// The service answered with a SOAP fault; the message is the fault text.
class ESOAPFault : public Exception {
public:
    ESOAPFault(const std::string& faultString, std::string faultCode = {}, XmlNode detail = {})
        : Exception(faultString), faultCode_(std::move(faultCode)), detail_(std::move(detail)) {}
    const std::string& FaultCode() const { return faultCode_; }
    const XmlNode& Detail() const { return detail_; }

private:
    std::string faultCode_;
    XmlNode detail_;
};

// The exchange itself failed: refused, time-out or too slow, HTTP error, bad certificate,
// unreadable answer, answer larger than the cap, address of a scheme not allowed.
class ETransportError : public Exception {
public:
    enum class Kind { Connect, Timeout, Http, Tls, Protocol, Other, TooLarge, Scheme };
    ETransportError(Kind kind, const std::string& message, long httpStatus = 0)
        : Exception(message), kind_(kind), httpStatus_(httpStatus) {}
    Kind GetKind() const { return kind_; }
    long HttpStatus() const { return httpStatus_; }

private:
    Kind kind_;
    long httpStatus_;
};

// The transport follows the rules of platform/net/transfer.h: the endpoint and every request are
// http or https only, redirects are not followed.
struct SoapSettings {
    std::string wsdlLocation;       // http(s):// address of the WSDL, or file:// of a local copy
    std::string targetNamespace;    // must be the WSDL's target namespace
    std::string userName;           // HTTP Basic, sent only when not empty
    std::string password;           // never logged, never part of a message
    std::string userAgent = "Borland SOAP 1.2";
    long connectTimeoutMs = 15000;
    long readTimeoutMs = 60000;
    // 0: no cap. The system's services answer pages of a few thousand records, a few megabytes;
    // a client whose service answers more sets its own.
    std::int64_t maxAnswerBytes = 32LL * 1024 * 1024;
    std::int64_t minBytesPerSecond = 1024;              // over the read time-out; 0: silence only
    // The whole exchange (WSDL or call); 0: none. A page arriving just above the minimum rate would
    // otherwise hold the caller for hours.
    long totalTimeoutMs = 300000;
    std::string caBundle;           // empty: the system's certificate store
};

// What the WSDL told: where to post and the action of each operation.
struct WsdlInfo {
    std::string endpoint;
    std::string targetNamespace;
    std::map<std::string, std::string> actions;  // operation -> soapAction
};

// Reads endpoint, target namespace and actions from a WSDL text (UTF-8).
WsdlInfo ParseWsdl(const std::string& utf8);

// The endpoint a WSDL fetched from `wsdlLocation` names must be on the same server, reached the
// same way (scheme, host and port): the requests carry the integration's credentials, and the WSDL
// is only what the peer says. Raises ETransportError (Scheme) with a clear message otherwise. A
// local WSDL file is part of the settings: its endpoint only has to be http or https.
void CheckEndpoint(const std::string& wsdlLocation, const std::string& endpoint);

class SoapClient {
public:
    explicit SoapClient(SoapSettings settings = {});
    ~SoapClient();
    SoapClient(const SoapClient&) = delete;
    SoapClient& operator=(const SoapClient&) = delete;

    // New settings; the WSDL is read again at the next call.
    void Configure(SoapSettings settings);
    const SoapSettings& Settings() const { return settings_; }

    // Posts <operation> (in the target namespace) with the given children and answers the
    // <operation>Response element. Raises ESOAPFault or ETransportError.
    XmlNode Call(const std::string& operation, const std::vector<XmlNode>& parameters);

    // Reads the WSDL now (the first call does it when not done yet).
    const WsdlInfo& LoadWsdl();
    // Closes the HTTP connection so that the next call connects afresh.
    void Disconnect();

private:
    std::string Fetch(const std::string& url, const std::string* body, const std::string& action,
                      long& status, const char* protocols);

    SoapSettings settings_;
    std::unique_ptr<WsdlInfo> wsdl_;
    void* curl_ = nullptr;
};

// Builds the envelope that SoapClient posts (exposed for the stand-in and tests).
std::string BuildRequestEnvelope(const std::string& targetNamespace, const std::string& operation,
                                 const std::vector<XmlNode>& parameters);
// Builds an answer envelope around a body element.
std::string BuildResponseEnvelope(const std::string& targetNamespace, const XmlNode& bodyElement);
// Builds a fault envelope.
std::string BuildFaultEnvelope(const std::string& faultString, const std::string& faultCode = "SOAP-ENV:Server");
// The first element inside Body; raises ESOAPFault when it is a Fault.
XmlNode BodyElement(const XmlNode& envelope);

} // namespace plat::soap
