/*
 * Holds a libcurl transfer to limits on time, silence, rate and size, and words its failures for
 * the user. A TransferGuard puts options and callbacks on a handle it does not own; during the
 * transfer OnProgress and OnWrite pass libcurl's calls to one State, which notes a broken limit
 * and stops the exchange. Afterwards Failure and FailureText take libcurl's result code and put
 * the noted reason ahead of it. The guard must exist before curl_easy_perform and be gone before
 * the handle is cleaned up. The address helpers work on text alone and need no guard.
 */
#include "platform/net/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/ini/inifile.h"
#include "platform/text/text.h"

namespace plat::net {

namespace {

using Clock = std::chrono::steady_clock;

// Samples of the answer's progress no closer than this: the rate span needs no finer grain, and
// a fast transfer's many progress calls must not grow the list.
constexpr auto kSampleStep = std::chrono::milliseconds(100);

// What libcurl takes of an answer's header lines before it refuses them.
constexpr long kMaxHeaderBytes = 300 * 1024;

} // namespace

// libcurl holds this object's raw address as user data of both callbacks, so it must live until
// the guard's destructor takes them off.
struct TransferGuard::State {
    TransferLimits limits;
    std::string* sink = nullptr;
    std::function<bool()>* cancel = nullptr;
    void* curl = nullptr;
    TransferFailure failure = TransferFailure::None;
    std::int64_t received = 0;
    // Largest length the sink reached; stays 0 without a sink.
    std::int64_t peak = 0;

    Clock::time_point start;
    // Start of the current silence: the construction, the moment the connection was noticed, or
    // the last change in the byte counts.
    Clock::time_point lastMove;
    curl_off_t lastTotal = 0;
    bool moved = false;          // a byte went either way
    bool answerStarted = false;  // a byte of the answer arrived
    std::deque<std::pair<Clock::time_point, curl_off_t>> samples;  // (when, answer bytes)

    // A nonzero return from the progress callback makes libcurl abort. Its result code cannot tell
    // why, so the reason is kept here.
    int Abort(TransferFailure why) {
        failure = why;
        return 1;
    }

    // The order decides which reason is reported when several apply: cancelling, total time,
    // silence, then rate. libcurl also calls this while nothing moves, about once a second, so a
    // limit may take effect that much late.
    int Progress(curl_off_t downNow, curl_off_t upNow) {
        const auto now = Clock::now();
        if (cancel && *cancel && (*cancel)()) return Abort(TransferFailure::Cancelled);
        if (limits.totalTimeoutMs > 0 && now - start >= std::chrono::milliseconds(limits.totalTimeoutMs))
            return Abort(TransferFailure::TooLong);
        // Once connected, only the read time-out is left for the answer: a peer that accepts and
        // then says nothing must not get the connect time-out on top.
        if (!moved && curl) {
            // Stays 0 until the TCP connection stands. The TLS handshake comes after that, so it
            // already counts against the read time-out.
            curl_off_t connected = 0;
            if (curl_easy_getinfo(static_cast<CURL*>(curl), CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK &&
                connected > 0) {
                moved = true;
                lastMove = now;
            }
        }
        // Sent bytes count too, so a long upload is not taken for silence.
        const curl_off_t total = downNow + upNow;
        if (total != lastTotal) {
            lastTotal = total;
            lastMove = now;
            moved = true;
        }
        // With 10000 ms to connect and 30000 ms to read, 40 seconds may pass before a connection,
        // but only 30 after the last movement.
        const std::chrono::milliseconds read(limits.readTimeoutMs);
        const std::chrono::milliseconds silenceLimit =
            moved ? read : std::chrono::milliseconds(limits.connectTimeoutMs + limits.readTimeoutMs);
        if (now - lastMove > silenceLimit) return Abort(TransferFailure::Silent);

        // The rate is judged only from the answer's first byte on; the time a peer spends
        // preparing it is bounded by the silence and total limits.
        if (downNow > 0 && !answerStarted) {
            answerStarted = true;
            samples.emplace_back(now, 0);  // the first bytes count within the span
        }
        if (!answerStarted || limits.minBytesPerSecond <= 0) return 0;
        // The list is never empty here: the first byte put a sample in, and the trimming below
        // leaves at least one.
        if (now - samples.back().first >= kSampleStep) samples.emplace_back(now, downNow);
        // Keep the newest sample at or before the span's start; older ones are done with.
        while (samples.size() >= 2 && samples[1].first <= now - read) samples.pop_front();
        // An answer younger than the read time-out gets no verdict, so a slow start alone does not
        // end it.
        if (samples.front().first > now - read) return 0;  // the span is not yet observed whole
        // In floating point: a rate typed absurdly large must not overflow into a small one.
        const double needed = std::max(1.0, static_cast<double>(limits.minBytesPerSecond) * limits.readTimeoutMs / 1000.0);
        // At 100 bytes/s and a read time-out of 30000 ms, 3000 bytes must have come since the
        // front sample. A peer sending one byte a second passes the silence check but is stopped
        // here.
        if (static_cast<double>(downNow - samples.front().second) < needed) return Abort(TransferFailure::TooSlow);
        return 0;
    }

    // Bytes are counted even without a sink, so the cap also holds for a body nobody keeps.
    size_t Write(const char* data, size_t bytes) {
        // The cap itself is allowed: with a limit of 1000 and 900 received, a piece of 100 is
        // taken and one of 101 refused whole.
        if (limits.maxAnswerBytes > 0 && received + static_cast<std::int64_t>(bytes) > limits.maxAnswerBytes) {
            failure = TransferFailure::TooLarge;
            // Emptied so that the caller cannot mistake the beginning of an answer for all of it.
            if (sink) {
                sink->clear();
                sink->shrink_to_fit();
            }
            return 0;  // fewer bytes taken than given: libcurl stops with a write error
        }
        received += static_cast<std::int64_t>(bytes);
        if (sink) {
            // An answer that announced its length is held in one block of that size: grown by
            // doubling, it would hold up to twice its size and, while moving, three times.
            if (sink->empty() && limits.maxAnswerBytes > 0 && curl) {
                // The length is only the peer's word, so it is used up to the cap, and an absent
                // one (-1 or 0) reserves nothing.
                curl_off_t announced = -1;
                if (curl_easy_getinfo(static_cast<CURL*>(curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                        CURLE_OK &&
                    announced > 0 && announced <= limits.maxAnswerBytes)
                    sink->reserve(static_cast<size_t>(announced));
            }
            // Grown by doubling as usual, but never past the cap.
            const size_t needed = sink->size() + bytes;
            // With capacity 600, 700 bytes needed and a cap of 1000, doubling would ask for 1200
            // and gets 1000. That is always enough if the sink was empty at the start, since the
            // check above keeps the total within the cap.
            if (needed > sink->capacity() && limits.maxAnswerBytes > 0)
                sink->reserve(std::min<size_t>(std::max(needed, 2 * sink->capacity()),
                                               static_cast<size_t>(limits.maxAnswerBytes)));
            sink->append(data, bytes);
            peak = std::max<std::int64_t>(peak, static_cast<std::int64_t>(sink->size()));
        }
        return bytes;
    }
};

namespace {

// libcurl passes expected and current bytes for each direction; the expected ones are ignored, as
// they are 0 when unknown.
int OnProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    return static_cast<TransferGuard::State*>(user)->Progress(downNow, upNow);
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    return static_cast<TransferGuard::State*>(user)->Write(data, size * count);
}

} // namespace

// `d` comes in with the defaults and leaves with the accepted values. Zero switches off the size
// cap and the rate check, but for a time-out it means the default, so the file can change the
// total bound and not remove it.
TransferLimits ReadTransferLimits(TIniFile& ini, const std::string& section, TransferLimits d) {
    auto positive = [&](const char* key, std::int64_t def, bool zeroAllowed) {
        const std::int64_t v = ini.ReadInt64(section, key, def);
        return v > 0 || (zeroAllowed && v == 0) ? v : def;
    };
    // Time-outs above a day are typing errors, not wishes; they keep the default.
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    std::int64_t connect = positive("TIMEOUTCONEXAO", d.connectTimeoutMs, false);
    std::int64_t read = positive("TIMEOUTLEITURA", d.readTimeoutMs, false);
    std::int64_t total = positive("TIMEOUTTOTAL", d.totalTimeoutMs, false);
    // The one-day bound also keeps the value, 86400000 at most, within a 32-bit long.
    if (connect <= kDayMs) d.connectTimeoutMs = static_cast<long>(connect);
    if (read <= kDayMs) d.readTimeoutMs = static_cast<long>(read);
    if (total <= kDayMs) d.totalTimeoutMs = static_cast<long>(total);
    d.maxAnswerBytes = positive("TAMANHOMAXRESPOSTA", d.maxAnswerBytes, true);
    d.minBytesPerSecond = positive("TAXAMINIMA", d.minBytesPerSecond, true);
    return d;
}

// Looks only at the text before the first colon, so "localhost:8080" answers "localhost"; a caller
// that needs a real address must check what follows, as IsWebAddress does. Empty when there is no
// colon or the part before it is not a valid scheme.
std::string SchemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
    }
    return LowerCase(url.substr(0, colon));
}

bool IsWebAddress(const std::string& url) {
    const std::string s = SchemeOf(url);
    return (s == "http" || s == "https") && url.compare(s.size(), 3, "://") == 0;
}

// The quoted name is the host that was asked for, not the one in the certificate. A library text
// worded otherwise gives an empty string, and DescribeCurlFailure falls back to its general
// certificate message.
std::string HostOfOtherName(const std::string& libraryText) {
    const std::string marca = "target host name '";
    const auto at = libraryText.find(marca);
    if (at == std::string::npos) return {};
    const auto start = at + marca.size();
    const auto end = libraryText.find('\'', start);
    return end == std::string::npos ? std::string() : libraryText.substr(start, end - start);
}

// The texts carry no final period, so that a caller can build them into a sentence, as HttpClient
// does.
std::string DescribeCurlFailure(int curlResult, long verifyResult, const std::string& libraryText) {
    switch (static_cast<CURLcode>(curlResult)) {
    case CURLE_OK: return {};
    case CURLE_UNSUPPORTED_PROTOCOL: return "protocolo não permitido";
    case CURLE_URL_MALFORMAT: return "endereço mal formado";
    case CURLE_COULDNT_RESOLVE_PROXY: return "proxy não encontrado";
    case CURLE_COULDNT_RESOLVE_HOST: return "servidor não encontrado";
    case CURLE_COULDNT_CONNECT: return "conexão recusada";
    case CURLE_OPERATION_TIMEDOUT: return "tempo esgotado";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND: {
        const std::string host = HostOfOtherName(libraryText);
        if (!host.empty()) return "certificado do servidor não confiável: emitido para outro nome, não para " + host;
        std::string m = "certificado do servidor não confiável ou conexão segura recusada";
        // Zero adds nothing: the handshake may have failed without any complaint about the
        // certificate chain.
        if (verifyResult != 0) m += " (verificação " + std::to_string(verifyResult) + ")";
        return m;
    }
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return "conexão encerrada pelo servidor sem resposta completa";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING: return "resposta do servidor em formato inválido";
    case CURLE_FILESIZE_EXCEEDED: return "resposta maior que o limite";
    case CURLE_LOGIN_DENIED: return "usuário ou senha recusados pelo servidor";
    case CURLE_USE_SSL_FAILED: return "o servidor não aceitou conexão segura";
    default: return "falha de comunicação (código " + std::to_string(curlResult) + ")";
    }
}

std::string OriginOf(const std::string& url) {
    if (!IsWebAddress(url)) return {};
    const std::string scheme = SchemeOf(url);
    const std::string rest = url.substr(scheme.size() + 3);
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    // The last '@' ends the user part, so an '@' inside a password does not end up in the host.
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host = authority, port;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // Colons inside an IPv6 address are not port separators: "[::1]" has no port, while in
    // "[::1]:8080" the last colon follows the bracket.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return {};
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    for (char c : port)
        if (c < '0' || c > '9') return {};
    while (port.size() > 1 && port[0] == '0') port.erase(0, 1);
    return scheme + "://" + LowerCase(host) + ":" + port;
}

// Without a sink the body is counted and dropped. The options stay ordinary handle options, so a
// caller that sets one of them again afterwards undoes the guard's choice.
TransferGuard::TransferGuard(void* curl, const TransferLimits& limits, std::string* sink, const char* protocols)
    : curl_(curl), state_(std::make_unique<State>()) {
    State& s = *state_;
    s.limits = limits;
    s.sink = sink;
    // Points at the guard's member instead of copying it, so a function assigned after
    // construction is still asked.
    s.cancel = &cancel;
    s.curl = curl;
    // The total time runs from here, not from curl_easy_perform, so the guard should be made
    // shortly before the transfer.
    s.start = s.lastMove = Clock::now();
    CURL* c = static_cast<CURL*>(curl_);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    // A redirect comes back as an ordinary 3xx answer; nothing is sent to the address it names.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name; the option above only checks
    // who issued it.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    // The progress check ends the exchange on time; libcurl's own bound covers the steps that call
    // no progress (name resolution) and ends a little later, so that the check speaks first.
    if (limits.totalTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs + 1000);
    // An answer announced larger than the cap is refused before its body is read.
    if (limits.maxAnswerBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, state_.get());
    // libcurl calls the progress function only with this at 0; without it the cancel, total,
    // silence and rate checks would never run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, state_.get());
}

// Needs the handle alive. The state is freed right after, so a handle used again with these
// callbacks would write into released memory. The other options, limits included, remain on the
// handle.
TransferGuard::~TransferGuard() {
    CURL* c = static_cast<CURL*>(curl_);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
}

// The noted reason wins; the tests cover stops libcurl made by itself. None means that no limit
// was involved and DescribeCurlFailure has the better text.
TransferFailure TransferGuard::Failure(int curlResult) const {
    if (state_->failure == TransferFailure::None && curlResult == CURLE_FILESIZE_EXCEEDED)
        return TransferFailure::TooLarge;
    // The connect time-out gives the same code, so the elapsed time tells them apart. Ask right
    // after the transfer: later, a connect time-out could pass for the total one.
    if (state_->failure == TransferFailure::None && curlResult == CURLE_OPERATION_TIMEDOUT &&
        state_->limits.totalTimeoutMs > 0 &&
        Clock::now() - state_->start >= std::chrono::milliseconds(state_->limits.totalTimeoutMs))
        return TransferFailure::TooLong;
    // A dropped connection gives this code as well; only the header size shows that the limit was
    // the cause.
    if (state_->failure == TransferFailure::None && curlResult == CURLE_RECV_ERROR) {
        long headerBytes = 0;
        if (curl_easy_getinfo(static_cast<CURL*>(curl_), CURLINFO_HEADER_SIZE, &headerBytes) == CURLE_OK &&
            headerBytes > kMaxHeaderBytes)
            return TransferFailure::HeadersTooLarge;
    }
    return state_->failure;
}

// Empty when Failure answers None. It asks Failure again, so both need the same result code to
// agree.
std::string TransferGuard::FailureText(int curlResult) const {
    const TransferLimits& l = state_->limits;
    switch (Failure(curlResult)) {
    case TransferFailure::None: return {};
    case TransferFailure::TooLarge:
        return "resposta maior que o limite de " + std::to_string(l.maxAnswerBytes) + " bytes";
    case TransferFailure::TooSlow:
        return "resposta abaixo de " + std::to_string(l.minBytesPerSecond) + " bytes/s por " +
               std::to_string(l.readTimeoutMs) + " ms";
    case TransferFailure::Silent: return "nenhum dado em " + std::to_string(l.readTimeoutMs) + " ms";
    case TransferFailure::Cancelled: return "transferência cancelada";
    case TransferFailure::TooLong:
        return "troca não concluída no tempo total de " + std::to_string(l.totalTimeoutMs) + " ms";
    case TransferFailure::HeadersTooLarge:
        return "cabeçalhos da resposta maiores que o limite de " + std::to_string(kMaxHeaderBytes) + " bytes";
    }
    return {};
}

// A refused piece is not included, and the count stays when the sink is emptied.
std::int64_t TransferGuard::Received() const { return state_->received; }
std::int64_t TransferGuard::PeakHeld() const { return state_->peak; }

} // namespace plat::net
