#pragma once
// A small HTTP client for the JSON/REST peers, over the transfer rules of transfer.h (TLS always
// verified, redirects never followed, answer cap, silence and rate limits). It keeps request
// settings between calls like a component on a form: headers, Basic credentials, time-outs.
// Light header: libcurl stays in the source.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/exception.h"
#include "platform/net/transfer.h"

namespace plat::net {

struct HttpResponse {
    long status = 0;
    std::string statusLine;  // "HTTP/1.1 200 OK" without the line break
    std::string body;
    std::string contentType;  // the answer's Content-Type, "" when it gave none
};

// Why an exchange failed before an answer came. `Connection` is the network layer refusing
// (no such host, connection refused or reset): the peer was never reached.
enum class HttpFailure { Connection, Timeout, TooLarge, Cancelled, Scheme, Other };

class EHttpError : public plat::Exception {
public:
    EHttpError(HttpFailure kind, const std::string& message) : plat::Exception(message), kind_(kind) {}
    HttpFailure Kind() const { return kind_; }

private:
    HttpFailure kind_;
};

// An answer as it may go into a log line or a message: at most `maxBytes` of it, and when cut, a
// note with its whole size. A peer's 50 MB error page must not become a 50 MB log line.
std::string AnswerExcerpt(const std::string& answer, std::size_t maxBytes = 4096);
// A refusal's body as a user may read it: the text itself when it is a short plain sentence,
// otherwise what came (status, content type and size), never a page's markup. A status of 0 is not
// named (the caller already did).
std::string AnswerAsMessage(const std::string& body, long status, const std::string& contentType = {});

class HttpClient {
public:
    HttpClient() = default;

    // Time-outs and answer limits; the defaults of TransferLimits until set.
    TransferLimits limits;
    // Optional CA bundle in place of the system's (tests); verification stays on.
    std::string caFile;
    // Bound of the whole exchange in milliseconds, in place of the limits' own (0: the limits').
    long totalTimeoutMs = 0;

    // Forgets headers, content type, accept and Basic credentials (time-outs stay).
    void ClearRequest();
    void SetBasicAuthentication(const std::string& user, const std::string& password);
    void ClearBasicAuthentication();
    void SetContentType(const std::string& v) { contentType_ = v; }
    void SetAccept(const std::string& v) { accept_ = v; }
    // A custom header line "name: value"; a second one of the same name replaces the first.
    void SetHeader(const std::string& name, const std::string& value);
    void ClearHeaders() { headers_.clear(); }

    // Sends the body and answers whatever status the peer gave; raises EHttpError only when no
    // answer came (an address that is not http or https, the network, a time-out, the cap).
    HttpResponse Post(const std::string& url, const std::string& body);
    HttpResponse Get(const std::string& url);

private:
    HttpResponse Executa(const char* method, const std::string& url, const std::string* body);

    std::string contentType_;
    std::string accept_;
    std::vector<std::pair<std::string, std::string>> headers_;
    bool basic_ = false;
    std::string user_;
    std::string password_;
};

} // namespace plat::net
