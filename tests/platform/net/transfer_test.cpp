/*
 * Runs real curl transfers against loopback peers to check how an exchange is bounded and how its
 * failure is worded. A peer thread plays a misbehaving server while the fetch helper performs the
 * request under a guard and gathers the code, the failure, its text, the peak held and the time
 * taken. Further tests cover which addresses are accepted, how limits are read from a settings
 * section and how certificate failures are told. Peers must exist before the fetch and are joined
 * when their scope ends, so every answer they play has to finish by itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/net/transfer.h"
#include "smtpstandin.h"
#include "support/hostilepeer.h"

using namespace plat::net;

namespace {

using Clock = std::chrono::steady_clock;

// A loopback peer for one exchange: it reads the request's headers and hands the socket over.
class Peer {
public:
    // The socket is bound and listening before the thread starts, so the address is valid as soon
    // as the constructor returns and a client may connect before accept is reached. The port is
    // left at zero for the system to pick a free one, which getsockname then reads back.
    explicit Peer(std::function<void(int)> answer) {
        server_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(server_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(server_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(server_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this, answer = std::move(answer)] {
            int c = ::accept(server_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            // Reads up to the blank line that ends the headers. Closing a socket with unread input
            // can reset the connection and lose the answer.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            answer(c);
            ::close(c);
        });
    }
    // The shutdown wakes a thread still waiting in accept when no client came; without it the join
    // could hang. The descriptor is closed only after the join, so its number cannot be reused
    // while the thread still holds it.
    ~Peer() {
        ::shutdown(server_, SHUT_RDWR);
        thread_.join();
        ::close(server_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int server_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE would
// end the whole test program. The false result is what stops the sending loops.
bool Send(int socket, const std::string& data) { return ::send(socket, data.data(), data.size(), MSG_NOSIGNAL) >= 0; }

// The client has closed its side.
bool Closed(int socket) {
    char c;
    // Peeking consumes nothing and does not wait. Zero means an orderly close, while -1 is also
    // the result when the client is connected but has sent nothing.
    return ::recv(socket, &c, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

// With no Content-Length the body lasts until the connection closes, so its size is unknown
// beforehand.
const std::string kOpenHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n";

struct Result {
    CURLcode code;
    TransferFailure failure;
    std::string text;
    std::string sink;
    std::int64_t peak;
    std::chrono::milliseconds took;
};

// The guard is asked for its verdict while it and the handle are alive. It ends before the handle
// is cleaned up, and the sink outlives it inside the result, so callers see what the guard left
// there.
Result Fetch(const std::string& url, const TransferLimits& limits) {
    CURL* c = curl_easy_init();
    Result r{};
    const auto start = Clock::now();
    {
        TransferGuard guard(c, limits, &r.sink);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        r.code = curl_easy_perform(c);
        r.failure = guard.Failure(r.code);
        r.text = guard.FailureText(r.code);
        r.peak = guard.PeakHeld();
    }
    r.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    curl_easy_cleanup(c);
    return r;
}

} // namespace

// An endless body stops at the cap; the sink never held more than the cap and is released.
TEST(TransferGuard, EndlessAnswerStopsAtTheCapAndIsReleased) {
    Peer peer([](int s) {
        const std::string chunk(16 * 1024, 'x');
        if (!Send(s, kOpenHeaders)) return;
        while (Send(s, chunk)) {
        }
    });
    TransferLimits l;
    // Not a multiple of the 16,384-byte chunk: 61 chunks make 999,424 bytes and the 62nd would
    // pass the cap.
    l.maxAnswerBytes = 1000 * 1000;
    l.readTimeoutMs = 5000;
    Result r = Fetch(peer.Url(), l);
    EXPECT_NE(r.code, CURLE_OK);
    EXPECT_EQ(r.failure, TransferFailure::TooLarge);
    EXPECT_EQ(r.text, "resposta maior que o limite de 1000000 bytes");
    EXPECT_LE(r.peak, l.maxAnswerBytes);
    // The lower bound shows that the body was really being received when the cap stopped it.
    EXPECT_GT(r.peak, l.maxAnswerBytes / 2);
    EXPECT_TRUE(r.sink.empty());
    // Clearing a string may keep its buffer; a capacity equal to a new string's shows the memory
    // was given back.
    EXPECT_EQ(r.sink.capacity(), std::string().capacity());
}

TEST(TransferGuard, AnswerAnnouncedLargerThanTheCapIsRefusedUnread) {
    // Only 1000 body bytes are sent, well under the cap of 4000, so the refusal has to come from
    // the announced length.
    Peer peer([](int s) { Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\nConnection: close\r\n\r\n" + std::string(1000, 'x')); });
    TransferLimits l;
    l.maxAnswerBytes = 4000;
    Result r = Fetch(peer.Url(), l);
    EXPECT_EQ(r.failure, TransferFailure::TooLarge);
    EXPECT_LE(r.peak, 4000);
}

// Time-outs shortened: the two cases end after about half a second.
TEST(TransferGuard, TrickleAndSilenceEndAfterTheReadTimeOut) {
    struct Case {
        const char* name;
        long sleepMs;       // between pieces
        size_t pieceBytes;  // 0: nothing after the headers
        TransferFailure expected;
        const char* text;
    } cases[] = {
        {"trickle", 50, 10, TransferFailure::TooSlow, "resposta abaixo de 1024 bytes/s por 500 ms"},
        {"silence", 50, 0, TransferFailure::Silent, "nenhum dado em 500 ms"},
    };
    // Ten bytes each 50 ms is at most 200 bytes/s, under the default minimum of 1024, so the
    // trickle is slow but not silent.
    for (const Case& c : cases) {
        Peer peer([&c](int s) {
            bool ok = Send(s, kOpenHeaders + "<a>");
            // Sixty rounds of 50 ms last about 3 s, past the 2.5 s allowed below, so a client that
            // waits for the peer to finish fails the test. The silent case sends nothing that
            // could fail, hence the check for a closed socket.
            for (int i = 0; ok && i < 60 && !Closed(s); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.sleepMs));
                if (c.pieceBytes) ok = Send(s, std::string(c.pieceBytes, 'x'));
            }
        });
        TransferLimits l;
        l.connectTimeoutMs = 1000;
        l.readTimeoutMs = 500;
        Result r = Fetch(peer.Url(), l);
        EXPECT_EQ(r.failure, c.expected) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_GE(r.took.count(), 450) << c.name;
        EXPECT_LT(r.took.count(), 2500) << c.name;
    }
}

// An answer arriving steadily above the minimum rate still ends at the whole exchange's bound.
TEST(TransferGuard, ASteadyTrickleEndsAtTheTotalTime) {
    Peer peer([](int s) {
        bool ok = Send(s, kOpenHeaders + "<a>");
        for (int i = 0; ok && i < 100 && !Closed(s); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ok = Send(s, std::string(10, 'x'));
        }
    });
    TransferLimits l;
    l.readTimeoutMs = 2000;
    l.minBytesPerSecond = 100;  // the peer sends some 500 bytes a second
    // Shorter than the read time-out, and the rate is above its minimum, so only the total time
    // can end this exchange. The peer would go on for about 2 s.
    l.totalTimeoutMs = 300;
    Result r = Fetch(peer.Url(), l);
    EXPECT_EQ(r.failure, TransferFailure::TooLong);
    EXPECT_EQ(r.text, "troca não concluída no tempo total de 300 ms");
    EXPECT_LT(r.took.count(), 1500);
}

TEST(TransferRules, OnlyTheNamedProtocolsAndNoRedirects) {
    auto path = std::filesystem::temp_directory_path() / ("transfer_file_" + std::to_string(::getpid()));
    { std::ofstream(path) << "local"; }
    TransferLimits l;
    Result refused = Fetch("file://" + path.string(), l);
    // The file exists and is readable, so the failure is about the protocol and not a missing
    // file.
    EXPECT_EQ(refused.code, CURLE_UNSUPPORTED_PROTOCOL);

    Peer peer([&path](int s) {
        Send(s, "HTTP/1.1 302 Found\r\nLocation: file://" + path.string() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    Result redirected = Fetch(peer.Url(), l);
    // An unfollowed redirect is a completed transfer for curl, hence OK; the empty sink shows the
    // file was not fetched.
    EXPECT_EQ(redirected.code, CURLE_OK);
    EXPECT_EQ(redirected.sink, "");
    std::filesystem::remove(path);
}

TEST(TransferRules, Schemes) {
    EXPECT_EQ(SchemeOf("HTTPS://a/b"), "https");
    EXPECT_EQ(SchemeOf("file:///etc/passwd"), "file");
    EXPECT_EQ(SchemeOf("/etc/passwd"), "");
    EXPECT_EQ(SchemeOf("C:\\dir\\x.wsdl"), "c");  // a drive letter reads as a scheme: never a web address
    EXPECT_TRUE(IsWebAddress("http://a/"));
    EXPECT_TRUE(IsWebAddress("Https://a/"));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(IsWebAddress("ftp://a/"));
    EXPECT_FALSE(IsWebAddress("http:/a"));
    EXPECT_FALSE(IsWebAddress("gopher://a/"));
}

TEST(TransferRules, LimitsFromASettingsSection) {
    auto path = std::filesystem::temp_directory_path() / ("transfer_ini_" + std::to_string(::getpid()) + ".ini");
    {
        std::ofstream out(path);
        // The first section mixes usable values with a negative connect time-out; in the second no
        // value is usable: text, a negative rate, a number too large and a zero total.
        out << "[SERVICOWEB]\nTIMEOUTLEITURA=2000\nTIMEOUTCONEXAO=-5\nTAMANHOMAXRESPOSTA=1048576\nTAXAMINIMA=0\n"
               "TIMEOUTTOTAL=45000\n"
               "[OUTRA]\nTAMANHOMAXRESPOSTA=muito\nTAXAMINIMA=-1\nTIMEOUTLEITURA=999999999999\nTIMEOUTTOTAL=0\n";
    }
    plat::TIniFile ini(path.string());
    TransferLimits a = ReadTransferLimits(ini, "SERVICOWEB");
    EXPECT_EQ(a.readTimeoutMs, 2000);
    EXPECT_EQ(a.connectTimeoutMs, 15000);
    EXPECT_EQ(a.maxAnswerBytes, 1048576);
    // Zero is kept as a rate, whereas -1 in the other section falls back to 1024.
    EXPECT_EQ(a.minBytesPerSecond, 0);
    EXPECT_EQ(a.totalTimeoutMs, 45000);
    TransferLimits comTotal;
    comTotal.totalTimeoutMs = kTempoTotalConsultaMs;
    // An unusable total leaves the one in the limits passed in, not the built-in default.
    EXPECT_EQ(ReadTransferLimits(ini, "OUTRA", comTotal).totalTimeoutMs, kTempoTotalConsultaMs);
    TransferLimits b = ReadTransferLimits(ini, "OUTRA");
    EXPECT_EQ(b.maxAnswerBytes, 256LL * 1024 * 1024);
    EXPECT_EQ(b.minBytesPerSecond, 1024);
    EXPECT_EQ(b.readTimeoutMs, 60000);
    std::filesystem::remove(path);
}

// A server whose certificate names another host is refused, and the message says the name differs
// (the library's verification result is only "unspecified"); a certificate of no trusted maker is
// still told by its verification.
TEST(TransferRules, ACertificateForAnotherHostIsToldByItsName) {
    namespace fs = std::filesystem;
    const fs::path pasta = fs::temp_directory_path() / ("mv_outronome_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string cert = (pasta / "cert.pem").string(), chave = (pasta / "chave.pem").string();
    smtpstandin::MakeTestCertificate(cert, chave, "outro.exemplo");
    hostil::Opcoes o;
    o.certificadoPem = cert;
    o.chavePem = chave;
    hostil::HostilePeer peer(o);
    // In the first case the certificate itself is the trusted file, so only the name can fail. In
    // the second the system's list does not know its maker.
    const struct {
        const char* nome;
        std::string ca;
        std::string esperado;
    } casos[] = {
        {"outro nome", cert, "certificado do servidor não confiável: emitido para outro nome, não para localhost."},
        {"emissor desconhecido", "/etc/ssl/certs/ca-certificates.crt",
         "certificado do servidor não confiável ou conexão segura recusada (verificação "},
    };
    for (const auto& c : casos) {
        HttpClient http;
        http.caFile = c.ca;
        const std::string url = peer.Url("/", "localhost");
        try {
            http.Get(url);
            ADD_FAILURE() << c.nome;
        } catch (const EHttpError& e) {
            const std::string esperado = "Falha na comunicação com " + OriginOf(url) + ": " + c.esperado;
            // Only the beginning is compared, because the verification detail follows the open
            // parenthesis.
            EXPECT_EQ(std::string(e.what()).substr(0, esperado.size()), esperado) << c.nome;
        }
    }
    // Both connections fail in the handshake, before any request is sent.
    EXPECT_EQ(peer.Pedidos().size(), 0u);
    fs::remove_all(pasta);
}
