/*
 * Talks to a SOAP service over HTTP with libcurl and hands back the answer's element or throws.
 * Call is the main path: it takes the endpoint, namespace and SOAP actions from LoadWsdl, wraps
 * the parameters in an envelope, posts it through Fetch and unwraps the Body. Between calls a
 * client keeps its settings, the parsed WSDL and one curl handle; the handle is created on demand
 * and closed after a failed transfer, and the WSDL stays until Configure drops it. The envelope
 * builders, BodyElement, ParseWsdl and CheckEndpoint need no client.
 */
#include "platform/soap/soapclient.h"

#include <algorithm>

#include <curl/curl.h>

#include <optional>

#include "platform/net/transfer.h"
#include "platform/text/text.h"

namespace plat::soap {

namespace {

// Leaves Envelope and Body open for kEnvelopeClose to end, so the two constants change together.
// The SOAP-ENV prefix declared here is also the one BuildFaultEnvelope writes on its Fault
// element.
constexpr const char* kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>";
constexpr const char* kEnvelopeClose = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The function-local static runs curl_global_init once, even if several threads build their first
// client together. The SoapClient constructor calls this, so it comes before the curl_easy_init in
// Fetch.
void EnsureCurl() {
    static CurlGlobal global;
}

// The address as it may be shown: any user information dropped. The host part ends where the
// transport's own reading of it ends (the first "/", "?" or "#"), so that an address naming one
// server in what looks like its user information is shown as the server it reaches.
std::string SafeUrl(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto hostStart = scheme + 3;
    auto hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    auto at = url.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
    if (at != std::string::npos && at >= hostStart) return url.substr(0, hostStart) + url.substr(at + 1);
    return url;
}

// Redirects are never followed: a moved service is fixed in the settings, not chased.
std::string RedirectNote(long status) {
    return status >= 300 && status < 400 ? " (redirecionamento não seguido)" : "";
}

// A status told as the clerk can act on it: a refused login says so and names what to check.
std::string HttpError(long status, const std::string& where) {
    // `where` is a phrase that continues the sentence, such as "na operação X" or "ao ler o WSDL
    // de ...", so it must bring its own preposition and no final stop.
    if (status == 401)
        return "Usuário ou senha recusados pelo serviço " + where +
               " (HTTP 401). Confira o usuário e a senha nas configurações.";
    if (status == 403)
        return "Acesso negado pelo serviço ao usuário configurado " + where +
               " (HTTP 403). Confira o usuário e a senha nas configurações.";
    return "Erro HTTP " + std::to_string(status) + " " + where + RedirectNote(status) + ".";
}

// Only the outer element gets the ns1 prefix; its children go out with the names they already
// have. The work is done on a full copy, so the caller's element is unchanged.
XmlNode Qualified(const std::string& targetNamespace, const XmlNode& element) {
    XmlNode copy = element;
    copy.name = "ns1:" + element.name;
    copy.attributes.insert(copy.attributes.begin(), {"xmlns:ns1", targetNamespace});
    return copy;
}

// Walks the whole tree in document order, filling info as it goes. The first "address" with a
// non-empty location gives the endpoint; later ones are ignored.
void CollectWsdl(const XmlNode& node, WsdlInfo& info) {
    for (const auto& c : node.children) {
        if (c.name == "address" && info.endpoint.empty()) info.endpoint = c.Attr("location");
        if (c.name == "binding") {
            // Two levels share the name "operation": the outer one carries the operation's name,
            // the one nested in it carries soapAction. Without a nested one the operation is still
            // recorded, with an empty action.
            for (const auto& op : c.children) {
                if (op.name != "operation") continue;
                std::string name = op.Attr("name");
                std::string action;
                if (const XmlNode* soapOp = op.Child("operation")) action = soapOp->Attr("soapAction");
                // Plain assignment: when several bindings list the same operation, the last one
                // read gives its action.
                info.actions[name] = action;
            }
            continue;
        }
        CollectWsdl(c, info);
    }
}

} // namespace

// Parameters become the children of the operation's element in the order given.
std::string BuildRequestEnvelope(const std::string& targetNamespace, const std::string& operation,
                                 const std::vector<XmlNode>& parameters) {
    XmlNode body(operation);
    body.children = parameters;
    return std::string(kEnvelopeOpen) + WriteXml(Qualified(targetNamespace, body)) + kEnvelopeClose;
}

// The answering side's counterpart of BuildRequestEnvelope. Call accepts such an answer only when
// bodyElement is named after the operation plus "Response".
std::string BuildResponseEnvelope(const std::string& targetNamespace, const XmlNode& bodyElement) {
    return std::string(kEnvelopeOpen) + WriteXml(Qualified(targetNamespace, bodyElement)) + kEnvelopeClose;
}

// The Fault skips Qualified because its prefix is bound by the envelope itself. Its two children
// have no prefix, as SOAP 1.1 has them and as BodyElement looks them up.
std::string BuildFaultEnvelope(const std::string& faultString, const std::string& faultCode) {
    XmlNode fault("SOAP-ENV:Fault");
    fault.Add("faultcode", faultCode);
    fault.Add("faultstring", faultString);
    return std::string(kEnvelopeOpen) + WriteXml(fault) + kEnvelopeClose;
}

namespace {

// An answer element given twice in one Body is no answer: reading either would leave the other
// untold (an empty first one would hide a full second one). Other elements beside it (the
// multiRef elements of an encoded answer) are the layout's.
void RecusaRespostaRepetida(const XmlNode& body) {
    // The Body must have at least one child; both callers test for that first.
    const XmlNode& first = body.children.front();
    // The count includes the first element itself, so 1 is the normal result. A Body with
    // consultaResponse, multiRef, multiRef passes, since only the first element's name is counted.
    const auto vezes = std::count_if(body.children.begin(), body.children.end(),
                                     [&first](const XmlNode& c) { return c.name == first.name; });
    if (vezes > 1)
        throw ETransportError(ETransportError::Kind::Protocol, "Resposta do serviço com o elemento " +
                                                                   first.name.substr(0, 100) +
                                                                   " informado duas vezes no corpo SOAP.");
    // A Body holds one answer or one Fault: with both, neither says what the service did.
    if (body.children.size() > 1) {
        const auto falha = std::find_if(body.children.begin(), body.children.end(),
                                        [](const XmlNode& c) { return c.name == "Fault"; });
        if (falha != body.children.end()) {
            // Picks the element to name beside the Fault. If the Fault comes first, the second
            // child is named; it exists because this branch needs more than one child.
            const XmlNode& resposta = falha == body.children.begin() ? body.children[1] : first;
            throw ETransportError(ETransportError::Kind::Protocol,
                                  "Resposta do serviço com a resposta " + resposta.name.substr(0, 100) +
                                      " e uma falha SOAP (Fault) no mesmo corpo SOAP: nenhuma das duas foi lida.");
        }
    }
}

} // namespace

// Returns a copy of the Body's first element, or throws: Protocol for a wrong root, a missing or
// empty Body or a contradictory one, and ESOAPFault when that element is a Fault.
XmlNode BodyElement(const XmlNode& envelope) {
    if (envelope.name != "Envelope")
        throw ETransportError(ETransportError::Kind::Protocol,
                              "Resposta do serviço não é um envelope SOAP (<" + envelope.name + ">).");
    const XmlNode* body = envelope.Child("Body");
    if (!body || body->children.empty())
        throw ETransportError(ETransportError::Kind::Protocol, "Resposta do serviço sem corpo SOAP.");
    RecusaRespostaRepetida(*body);
    const XmlNode& first = body->children.front();
    if (first.name == "Fault") {
        std::string text, code;
        if (const XmlNode* fs = first.Child("faultstring")) text = fs->text;
        if (const XmlNode* fc = first.Child("faultcode")) code = fc->text;
        if (const XmlNode* reason = first.Child("Reason"))  // SOAP 1.2
            if (const XmlNode* t = reason->Child("Text")) text = t->text;
        // Stays an empty node when the fault has no detail. The capitalised spelling is that of
        // SOAP 1.2.
        XmlNode detail;
        if (const XmlNode* d = first.Child("detail")) detail = *d;
        else if (const XmlNode* d2 = first.Child("Detail")) detail = *d2;
        throw ESOAPFault(text, code, detail);
    }
    return first;
}

namespace {

// BodyElement's element taken out of the envelope instead of copied: an answer of a few
// thousand records is copied whole otherwise.
XmlNode TomaCorpo(XmlNode& envelope) {
    XmlNode* body = nullptr;
    if (envelope.name == "Envelope")
        for (XmlNode& c : envelope.children)
            if (c.name == "Body") {
                body = &c;
                break;
            }
    // Every case that ends in an exception, apart from the repetition check, is left to
    // BodyElement, so its messages exist once. A root other than Envelope arrives here with a null
    // body and takes the same way.
    if (!body || body->children.empty() || body->children.front().name == "Fault") return BodyElement(envelope);
    RecusaRespostaRepetida(*body);
    // The move comes after the check, which still has to compare the names. Afterwards the
    // envelope's first Body element is hollow and must not be read again.
    return std::move(body->children.front());
}

} // namespace

// Does not insist on an endpoint: info.endpoint may come back empty, and LoadWsdl tests for it.
WsdlInfo ParseWsdl(const std::string& utf8) {
    XmlNode root = ParseXml(utf8);
    if (root.name != "definitions")
        throw Exception("WSDL inválido: elemento raiz <" + root.name + ">.");
    WsdlInfo info;
    info.targetNamespace = root.Attr("targetNamespace");
    CollectWsdl(root, info);
    return info;
}

void CheckEndpoint(const std::string& wsdlLocation, const std::string& endpoint) {
    if (!net::IsWebAddress(endpoint))
        throw ETransportError(ETransportError::Kind::Scheme,
                              "O WSDL de " + SafeUrl(wsdlLocation) + " informa o endereço de serviço " +
                                  SafeUrl(endpoint) + ", recusado: o serviço só é chamado por http ou https.");
    // A WSDL read from a local file has no server to compare with, so then the http or https test
    // above is the only condition on the endpoint.
    if (!net::IsWebAddress(wsdlLocation)) return;
    const std::string configured = net::OriginOf(wsdlLocation);
    if (net::OriginOf(endpoint) != configured)
        throw ETransportError(ETransportError::Kind::Scheme,
                              "O WSDL de " + SafeUrl(wsdlLocation) + " informa o endereço de serviço " +
                                  SafeUrl(endpoint) + " (servidor " + net::OriginOf(endpoint) +
                                  "), recusado: o serviço só é chamado no servidor configurado (" +
                                  configured + "), para que as credenciais não sejam enviadas a outro servidor.");
}

SoapClient::SoapClient(SoapSettings settings) : settings_(std::move(settings)) { EnsureCurl(); }

SoapClient::~SoapClient() { Disconnect(); }

// Forgetting the WSDL makes the next Call read it from the new location. It also ends the life of
// a reference obtained earlier from LoadWsdl.
void SoapClient::Configure(SoapSettings settings) {
    Disconnect();
    settings_ = std::move(settings);
    wsdl_.reset();
}

// May be called repeatedly: the pointer is cleared after the cleanup, and Fetch opens a new handle
// when it finds none.
void SoapClient::Disconnect() {
    if (curl_) {
        curl_easy_cleanup(static_cast<CURL*>(curl_));
        curl_ = nullptr;
    }
}

// Sends a GET when body is null and a POST otherwise. A completed transfer returns its text
// whatever the HTTP status, which the caller must judge; a failed one closes the handle and throws
// ETransportError.
std::string SoapClient::Fetch(const std::string& url, const std::string* body, const std::string& action,
                              long& status, const char* protocols) {
    if (!curl_) curl_ = curl_easy_init();
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) throw ETransportError(ETransportError::Kind::Other, "Não foi possível iniciar o cliente HTTP.");
    // Clears the options of the previous request, so a GET does not inherit a POST's body or
    // headers. Live connections stay with the handle and can be reused, which is why it is kept
    // between calls.
    curl_easy_reset(c);
    std::string answer;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    net::TransferLimits limits;
    limits.connectTimeoutMs = settings_.connectTimeoutMs;
    limits.readTimeoutMs = settings_.readTimeoutMs;
    limits.maxAnswerBytes = settings_.maxAnswerBytes;
    limits.minBytesPerSecond = settings_.minBytesPerSecond;
    limits.totalTimeoutMs = settings_.totalTimeoutMs;
    // The guard ends right after the transfer: the handle may be closed below.
    std::optional<net::TransferGuard> guard;
    guard.emplace(c, limits, &answer, protocols);
    if (!settings_.caBundle.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings_.caBundle.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, settings_.userAgent.c_str());
    // Applies to the WSDL download as well as to the operations, so the credentials go wherever
    // Fetch is sent; CheckEndpoint limits that for the endpoint a WSDL names.
    if (!settings_.userName.empty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, settings_.userName.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    curl_slist* headers = nullptr;
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
        // SOAP 1.1 wants the action in quotes. An empty action still sends the header, with an
        // empty pair of quotes.
        std::string soapAction = "SOAPAction: \"" + action + "\"";
        headers = curl_slist_append(headers, soapAction.c_str());
        // A header name with no value tells libcurl to leave that header out. Otherwise a larger
        // POST may first wait for the server's "100 Continue".
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the data, so the caller's string must live
        // until the transfer ends. The explicit size below spares it from looking for a
        // terminating zero.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    CURLcode rc = curl_easy_perform(c);
    // Both are taken while the guard still exists; the error branches use them after it is gone.
    const net::TransferFailure failure = guard->Failure(rc);
    const std::string failureText = guard->FailureText(rc);
    guard.reset();
    // Stays 0 when there was no HTTP response, as with a WSDL read from a file, which thus passes
    // LoadWsdl's test for 300 and above.
    status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The options point into locals; nothing of them may outlive this call.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    // Only the library's pointer is dropped; the text in errorBuffer is still read below.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
        // Must be asked before a Disconnect below closes the handle.
        long verify = 0;
        curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verify);
        // The library's own text is English: the user reads the cause in Portuguese.
        const std::string detail = net::DescribeCurlFailure(rc, verify, errorBuffer);
        const std::string where = SafeUrl(url);
        // The guard's verdict is judged before curl's code because it names the limit that was
        // hit, while rc alone may be too general. Each path through the two switches closes the
        // handle and throws.
        switch (failure) {
        case net::TransferFailure::TooLarge:
            Disconnect();
            answer.clear();
            answer.shrink_to_fit();
            throw ETransportError(ETransportError::Kind::TooLarge,
                                  "A resposta de " + where + " foi interrompida: " + failureText + ".");
        case net::TransferFailure::HeadersTooLarge:
            Disconnect();
            throw ETransportError(ETransportError::Kind::Protocol,
                                  "A resposta de " + where + " foi recusada: " + failureText + ".");
        case net::TransferFailure::TooSlow:
        case net::TransferFailure::Silent:
        case net::TransferFailure::TooLong:
            Disconnect();
            throw ETransportError(ETransportError::Kind::Timeout, "Tempo esgotado aguardando resposta de " + where +
                                                                      " (" + failureText + ").");
        default:
            break;
        }
        switch (rc) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            Disconnect();
            throw ETransportError(ETransportError::Kind::Connect,
                                  "Não foi possível conectar a " + where + " (" + detail + ").");
        case CURLE_OPERATION_TIMEDOUT:
            Disconnect();
            throw ETransportError(ETransportError::Kind::Timeout,
                                  "Tempo esgotado aguardando resposta de " + where + " (" + detail + ").");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            Disconnect();
            throw ETransportError(ETransportError::Kind::Tls,
                                  "Conexão segura com " + where + " recusada: certificado inválido ou não confiável (" +
                                      detail + ").");
        // The connection ended early; CURLE_PARTIAL_FILE means fewer bytes came than announced, so
        // a cut answer is not returned as a whole one. The service may already have carried out
        // the operation, so this error does not prove that nothing happened.
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            Disconnect();
            throw ETransportError(ETransportError::Kind::Protocol,
                                  "A conexão com " + where + " foi encerrada sem resposta completa (" + detail + ").");
        default:
            Disconnect();
            throw ETransportError(ETransportError::Kind::Other,
                                  "Falha na comunicação com " + where + " (" + detail + ").");
        }
    }
    return answer;
}

// The result is stored only after every check has passed, so a failed load leaves nothing behind
// and the next call tries again. The reference stays valid until Configure or the client's end.
const WsdlInfo& SoapClient::LoadWsdl() {
    if (wsdl_) return *wsdl_;
    if (settings_.wsdlLocation.empty())
        throw Exception("Endereço do WSDL do serviço não informado.");
    // A local copy of the WSDL is read only when the settings name one; whatever the WSDL says,
    // requests go only over http or https.
    const std::string scheme = net::SchemeOf(settings_.wsdlLocation);
    const char* protocols = nullptr;
    if (net::IsWebAddress(settings_.wsdlLocation)) protocols = "http,https";
    else if (scheme == "file") protocols = "file";
    else
        throw ETransportError(ETransportError::Kind::Scheme,
                              "Endereço do WSDL " + SafeUrl(settings_.wsdlLocation) +
                                  " recusado: use http, https ou um arquivo local (file).");
    long status = 0;
    std::string text = Fetch(settings_.wsdlLocation, nullptr, {}, status, protocols);
    // Redirects count as failures too: a 302 is reported here rather than parsed as a WSDL.
    if (status >= 300)
        throw ETransportError(ETransportError::Kind::Http,
                              HttpError(status, "ao ler o WSDL de " + SafeUrl(settings_.wsdlLocation)),
                              status);
    WsdlInfo info;
    try {
        info = ParseWsdl(text);
    } catch (const ETransportError&) {
        // Passed on as it is, so that its own Kind is not replaced by Protocol in the handler
        // below.
        throw;
    } catch (const Exception& e) {
        throw ETransportError(ETransportError::Kind::Protocol,
                              "WSDL de " + SafeUrl(settings_.wsdlLocation) + " não pôde ser lido: " + e.Message());
    }
    if (info.endpoint.empty())
        throw Exception("O WSDL de " + SafeUrl(settings_.wsdlLocation) + " não informa o endereço do serviço.");
    // Comes before the WSDL is stored, because Call posts to the stored endpoint without checking
    // it again.
    CheckEndpoint(settings_.wsdlLocation, info.endpoint);
    // An empty configured namespace accepts the WSDL's; a configured one must match it exactly.
    if (!settings_.targetNamespace.empty() && info.targetNamespace != settings_.targetNamespace)
        throw Exception("O namespace do serviço configurado (" + settings_.targetNamespace +
                        ") difere do namespace do WSDL (" + info.targetNamespace + ").");
    wsdl_ = std::make_unique<WsdlInfo>(std::move(info));
    return *wsdl_;
}

XmlNode SoapClient::Call(const std::string& operation, const std::vector<XmlNode>& parameters) {
    const WsdlInfo& wsdl = LoadWsdl();
    const std::string& ns = settings_.targetNamespace.empty() ? wsdl.targetNamespace : settings_.targetNamespace;
    std::string action;
    // An operation the WSDL does not list is still sent, with an empty SOAP action.
    if (auto it = wsdl.actions.find(operation); it != wsdl.actions.end()) action = it->second;
    std::string request = BuildRequestEnvelope(ns, operation, parameters);
    long status = 0;
    std::string answer = Fetch(wsdl.endpoint, &request, action, status, "http,https");
    XmlNode envelope;
    bool parsed = false;
    std::string why;
    // A parse failure is held back for now, since the HTTP status may explain it better: a 401
    // with an HTML page should be told as a refused login.
    try {
        envelope = ParseXml(answer);
        parsed = true;
    } catch (const Exception& e) {
        // Used at the end, where a text starting with "XML recusado" becomes TooLarge and loses
        // its first 14 characters: the 12 of that prefix and the two after it. Such messages must
        // therefore have at least 14 characters, or substr throws.
        why = e.Message();
    }
    // The tree holds what is needed; the text of a large page is not kept beside it.
    std::string().swap(answer);
    // The envelope is read before the status is judged because SOAP 1.1 sends faults with HTTP
    // 500. The service's own fault text then wins over a bare "Erro HTTP 500"; an envelope without
    // a fault still fails from 400 up.
    if (parsed && envelope.name == "Envelope") {
        XmlNode element = TomaCorpo(envelope);  // raises the fault
        if (status >= 400)
            throw ETransportError(ETransportError::Kind::Http,
                                  HttpError(status, "na operação " + operation), status);
        // For the operation "consulta" only "consultaResponse" is accepted, with case respected.
        if (element.name != operation + "Response")
            throw ETransportError(ETransportError::Kind::Protocol,
                                  "Resposta inesperada do serviço na operação " + operation + ": <" + element.name + ">.");
        return element;
    }
    if (status >= 300)
        throw ETransportError(ETransportError::Kind::Http,
                              HttpError(status, "na operação " + operation),
                              status);
    // An answer refused for what it would cost says so: it may be a real, if hostile, envelope.
    if (why.rfind("XML recusado", 0) == 0)
        throw ETransportError(ETransportError::Kind::TooLarge,
                              "Resposta do serviço na operação " + operation + " recusada: " + why.substr(14) + ".");
    // Reached with a status below 300 when the text did not parse or its root is not Envelope.
    throw ETransportError(ETransportError::Kind::Protocol,
                          "Resposta do serviço na operação " + operation + " não é um envelope SOAP.");
}

} // namespace plat::soap
