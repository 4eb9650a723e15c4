/*
 * Runs one blocking HTTP exchange per call on libcurl and turns the outcome into an HttpResponse
 * or an EHttpError. Post and Get meet in Executa, which makes a fresh handle, puts a TransferGuard
 * on it for the limits and the body, adds the settings the client keeps, performs, and reads
 * status and type back. A 404 or 500 is returned just like a 200; an exception means the address
 * was rejected or the transfer failed. The kept settings outlive a call, so ClearRequest belongs
 * before turning to an unrelated peer, or the old headers and credentials go along.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <memory>
#include <optional>

#include "platform/text/text.h"

namespace plat::net {

namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Keeps the last status line: after a 100 Continue the real answer's line comes second.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    // The data carries no terminating zero, so the length must bound the copy.
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        *static_cast<std::string*>(user) = line;
    }
    // Any other count would make libcurl stop the transfer with a write error.
    return n;
}

// Asked only when the guard has no reason of its own, so Timeout here is libcurl's, such as the
// connect time-out. Certificate failures fall under Other; their detail is in the message text.
HttpFailure KindOf(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return HttpFailure::Connection;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpFailure::Scheme;
        default:
            return HttpFailure::Other;
    }
}

} // namespace

// Counts bytes, and the note comes on top: 5000 bytes with the default limit give the first 4096
// plus a note that says 5000.
std::string AnswerExcerpt(const std::string& answer, std::size_t maxBytes) {
    if (answer.size() <= maxBytes) return answer;
    return answer.substr(0, maxBytes) + "... [resposta cortada: " + std::to_string(answer.size()) + " bytes no total]";
}

// An HTML page of 5120 bytes with status 404 and type "text/html; charset=utf-8" becomes "O
// servidor respondeu HTTP 404 ..." ending in "(text/html, 5120 bytes)".
std::string AnswerAsMessage(const std::string& body, long status, const std::string& contentType) {
    constexpr std::size_t kFraseMaxima = 300;
    const std::string texto = Trim(body);
    bool simples = !texto.empty() && texto.size() <= kFraseMaxima;
    for (char c : texto) {
        const unsigned char u = static_cast<unsigned char>(c);
        // One such character anywhere disqualifies the text. Thanks to the unsigned cast, accented
        // letters count as 128 and up, not as negative values below 32.
        if (c == '<' || c == '>' || c == '{' || (u < 32 && c != '\r' && c != '\n' && c != '\t')) simples = false;
    }
    if (simples) return texto;
    const std::string tipo = Trim(contentType.substr(0, contentType.find(';')));
    std::string m = status > 0 ? "O servidor respondeu HTTP " + std::to_string(status) : std::string("Resposta");
    if (texto.empty()) return m + " sem mensagem";
    return m + " com um conteúdo que não é uma mensagem do serviço (" + (tipo.empty() ? "" : tipo + ", ") +
           std::to_string(body.size()) + " bytes)";
}

void HttpClient::ClearRequest() {
    contentType_.clear();
    accept_.clear();
    headers_.clear();
    ClearBasicAuthentication();
}

// The flag, not the text, decides whether Executa sends credentials, so an empty user or password
// is still sent.
void HttpClient::SetBasicAuthentication(const std::string& user, const std::string& password) {
    basic_ = true;
    user_ = user;
    password_ = password;
}

void HttpClient::ClearBasicAuthentication() {
    basic_ = false;
    user_.clear();
    password_.clear();
}

void HttpClient::SetHeader(const std::string& name, const std::string& value) {
    for (auto& h : headers_)
        if (SameText(h.first, name)) {
            h.second = value;
            return;
        }
    headers_.emplace_back(name, value);
}

// A non-null pointer is what makes a POST in Executa; an empty body still goes out, with length
// zero.
HttpResponse HttpClient::Post(const std::string& url, const std::string& body) { return Executa("POST", url, &body); }

HttpResponse HttpClient::Get(const std::string& url) { return Executa("GET", url, nullptr); }

// The options point into locals, members and the caller's body, so all of these must outlive
// curl_easy_perform. The guard is declared after the handle and so goes first on every exit, as
// its destructor still uses the handle.
HttpResponse HttpClient::Executa(const char* method, const std::string& url, const std::string* body) {
    if (!IsWebAddress(url)) throw EHttpError(HttpFailure::Scheme, "Endereço inválido: " + url);
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) throw EHttpError(HttpFailure::Other, "Não foi possível iniciar a conexão HTTP.");
    CURL* c = handle.get();
    HttpResponse r;
    char erro[CURL_ERROR_SIZE] = {};
    // A copy, so that the override below never changes the client's own limits.
    TransferLimits limites = limits;
    if (totalTimeoutMs > 0) limites.totalTimeoutMs = totalTimeoutMs;
    std::optional<TransferGuard> guard;
    guard.emplace(c, limites, &r.body, "http,https");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.statusLine);
    if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    if (basic_) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, user_.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
    }
    curl_slist* lista = nullptr;
    if (!contentType_.empty()) lista = curl_slist_append(lista, ("Content-Type: " + contentType_).c_str());
    if (!accept_.empty()) lista = curl_slist_append(lista, ("Accept: " + accept_).c_str());
    for (const auto& h : headers_) lista = curl_slist_append(lista, (h.first + ": " + h.second).c_str());
    // A name without a value removes the header: libcurl would otherwise announce larger bodies
    // with "Expect: 100-continue" and wait for the peer's go-ahead.
    lista = curl_slist_append(lista, "Expect:");
    std::unique_ptr<curl_slist, SlistDeleter> cabecalhos(lista);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista);
    if (body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying; the separate size lets a body contain zero
        // bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
    const CURLcode rc = curl_easy_perform(c);
    // Both must be read before the reset, which destroys the state they come from.
    const TransferFailure falha = guard->Failure(rc);
    const std::string textoFalha = guard->FailureText(rc);
    guard.reset();
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    char* tipo = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo) r.contentType = tipo;
    if (rc != CURLE_OK) {
        // The guard's reason goes first, because libcurl reports its stops only as an aborted
        // callback or a write error, which KindOf would call Other.
        switch (falha) {
            case TransferFailure::TooLarge:
            case TransferFailure::HeadersTooLarge: throw EHttpError(HttpFailure::TooLarge, textoFalha);
            case TransferFailure::TooSlow:
            case TransferFailure::Silent:
            case TransferFailure::TooLong: throw EHttpError(HttpFailure::Timeout, textoFalha);
            case TransferFailure::Cancelled: throw EHttpError(HttpFailure::Cancelled, textoFalha);
            case TransferFailure::None: break;
        }
        long verificacao = 0;
        curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verificacao);
        // Only the origin is named, which keeps path, query and any user:password of the address
        // out of the message.
        throw EHttpError(KindOf(rc), "Falha na comunicação com " + OriginOf(url) + ": " +
                                         DescribeCurlFailure(rc, verificacao, erro) + ".");
    }
    return r;
}

} // namespace plat::net
