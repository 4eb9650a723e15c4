#pragma once
// The transport rules every web client of the system follows (SOAP, the usage report, HTTP/JSON,
// mail, the tax authorities), so that a broken proxy or a half-dead peer costs one failed exchange
// with a clear message, never a frozen or killed program:
// - an answer larger than `maxAnswerBytes` stops at once and its memory is released;
// - silence: no byte in either direction for the read time-out fails (the connect time-out only
//   bounds the connection itself);
// - rate: once the answer starts, fewer than `minBytesPerSecond` over any span as long as the
//   read time-out fails;
// - total: the whole exchange (connection, request and answer) longer than `totalTimeoutMs` fails,
//   so that a peer that keeps just above the rate cannot hold the caller for hours;
// - only the protocols named (http and https unless the caller says otherwise); redirects are
//   never followed; TLS peer and host name are always checked.
// Light header: libcurl stays in the source.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {
class TIniFile;
}

namespace plat::net {

struct TransferLimits {
    long connectTimeoutMs = 15000;
    long readTimeoutMs = 60000;                         // longest silence; also the rate's span
    std::int64_t maxAnswerBytes = 256LL * 1024 * 1024;  // 0: no cap
    std::int64_t minBytesPerSecond = 1024;              // 0: only silence counts
    long totalTimeoutMs = 0;                            // the whole exchange; 0: no bound of its own
};

// The whole-exchange bounds of the two kinds of web client, unless a setting says otherwise: a
// look-up answers one record while a user waits; a service call carries a page or a document.
inline constexpr long kTempoTotalConsultaMs = 30000;
inline constexpr long kTempoTotalServicoMs = 300000;

// Reads TIMEOUTCONEXAO, TIMEOUTLEITURA, TIMEOUTTOTAL (milliseconds), TAMANHOMAXRESPOSTA (bytes) and
// TAXAMINIMA (bytes per second) of a section; a key absent, not a number or out of range keeps the
// default.
TransferLimits ReadTransferLimits(TIniFile& ini, const std::string& section, TransferLimits defaults = {});

// The scheme of an address in lower case ("http", "https", "file"), "" when it has none.
std::string SchemeOf(const std::string& url);
// http or https.
bool IsWebAddress(const std::string& url);
// "scheme://host:port" of a web address in lower case, the port always written (80, 443 by
// default) and any user information dropped; "" when the address is not http or https. Two
// addresses with the same origin reach the same server the same way.
std::string OriginOf(const std::string& url);

// What a libcurl result (a CURLcode) means, in the user's words and without the library's
// English: "servidor não encontrado", "conexão recusada", "certificado do servidor não
// confiável..." (with the verification's reason when `verifyResult`, an X509 result, says one;
// "... emitido para outro nome, não para HOST" when `libraryText`, the handle's error buffer, says
// the certificate names another host).
std::string DescribeCurlFailure(int curlResult, long verifyResult = 0, const std::string& libraryText = {});
// The host a server's certificate was refused for because it names another, from libcurl's error
// buffer ("SSL: no alternative certificate subject name matches target host name 'x'", or "...
// certificate subject name 'y' does not match target host name 'x'": its verification result is
// then only "unspecified"); "" when the text says nothing of a name.
std::string HostOfOtherName(const std::string& libraryText);

// HeadersTooLarge: the answer's header lines went past what the transport takes (a header flood);
// the client refused them, the peer did not close.
enum class TransferFailure { None, TooLarge, TooSlow, Silent, Cancelled, TooLong, HeadersTooLarge };

// Applies the rules to a libcurl easy handle for one transfer. Set the handle's other options
// (address, body, headers, certificates) before or after, call curl_easy_perform, then ask
// Failure() when it did not end with CURLE_OK. The destructor detaches the guard from the handle,
// so it must run before curl_easy_cleanup of that handle.
class TransferGuard {
public:
    // `curl` is the CURL* (void here to keep libcurl out of this header). The answer is appended
    // to `sink`; without one it is counted and discarded. `protocols` in libcurl's form
    // ("http,https", "smtp,smtps", "file").
    TransferGuard(void* curl, const TransferLimits& limits, std::string* sink = nullptr,
                  const char* protocols = "http,https");
    ~TransferGuard();
    TransferGuard(const TransferGuard&) = delete;
    TransferGuard& operator=(const TransferGuard&) = delete;

    // Asked at each progress step; true aborts the transfer (a program that is ending).
    std::function<bool()> cancel;

    // What stopped the transfer, given what curl_easy_perform answered (a CURLcode): also
    // TooLarge when libcurl refused an answer announced larger than the cap.
    TransferFailure Failure(int curlResult) const;
    // The failure in the user's words, "" when none: "resposta maior que o limite de N bytes",
    // "resposta abaixo de N bytes/s por N ms", "nenhum dado em N ms", "transferência cancelada",
    // "troca não concluída no tempo total de N ms", "cabeçalhos da resposta maiores que o limite de
    // N bytes".
    std::string FailureText(int curlResult) const;
    // Answer bytes received so far, and the most the sink ever held.
    std::int64_t Received() const;
    std::int64_t PeakHeld() const;

    struct State;

private:
    void* curl_;
    std::unique_ptr<State> state_;
};

} // namespace plat::net
