/*
 * Serves SMTP on loopback with one thread that accepts connections and one more for each client,
 * which runs a Session over the socket and, after STARTTLS, over OpenSSL. Each command line goes
 * into the transcript, is checked against the scripted faults and only then gets its normal
 * answer; finished messages go into a shared list and, when a folder is set, into files. The mutex
 * guards the faults, messages, transcript and thread list, while an atomic flag tells the threads
 * to end. Start opens the port, and Stop joins the threads before the listening socket is closed.
 * A separate function writes the self-signed certificate that the constructor can load.
 */
#include "smtpstandin.h"
#include "loopback/semsigpipe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace smtpstandin {

namespace {

// Changes ASCII letters only, whatever the locale, which is enough for SMTP verbs.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Gathers six bits per character in val and emits a byte whenever eight are there; bits is the
// number held minus eight. For "dQ==", d (29) gives bits -2, Q (16) makes val 1872 and bits 4, and
// 1872 >> 4 is 117, the letter "u". Padding and other foreign characters are skipped, not refused.
std::string DecodeBase64(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int val = 0, bits = -8;
    for (char c : in) {
        size_t p = chars.find(c);
        if (p == std::string::npos) continue;
        val = (val << 6) + static_cast<int>(p);
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

std::string Address(const std::string& arg) {
    size_t a = arg.find('<'), b = arg.find('>');
    if (a != std::string::npos && b != std::string::npos && b > a) return arg.substr(a + 1, b - a - 1);
    size_t colon = arg.find(':');
    return colon == std::string::npos ? arg : arg.substr(colon + 1);
}

} // namespace

// The state of one connection. It owns the socket and the TLS object, so whichever way Run
// returns, the destructor releases both. Bytes read but not yet used as lines wait in buffer.
struct SmtpStandIn::Session {
    SmtpStandIn& server;
    int fd;
    SSL* ssl = nullptr;
    std::string buffer{};
    bool closing = false;  // a 421 was answered: the server goes away, as RFC 5321 says

    ~Session() {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ::close(fd);
    }

    // Adds the line end itself, so callers pass bare text. MSG_NOSIGNAL makes a plain send to a
    // departed client fail instead of raising SIGPIPE; SSL_write has no such flag, which is why
    // the accept thread prepares for the signal.
    bool Send(const std::string& line) {
        std::string s = line + "\r\n";
        if (ssl) return SSL_write(ssl, s.data(), static_cast<int>(s.size())) > 0;
        return ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }

    // Gives one line without its LF or CRLF, reading more only when buffer holds no full line, so
    // commands sent together come out one by one. False means the client left, reading failed or
    // the server is stopping; Run then ends the session.
    bool ReadLine(std::string& line) {
        while (true) {
            size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                line = buffer.substr(0, nl);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                buffer.erase(0, nl + 1);
                return true;
            }
            // OpenSSL may already hold decrypted bytes that poll cannot see on the socket; waiting
            // then could stall although data is there. The 200 ms limit lets an idle session
            // notice stop_.
            if (!ssl || SSL_pending(ssl) == 0) {
                pollfd p{fd, POLLIN, 0};
                int r = ::poll(&p, 1, 200);
                if (server.stop_) return false;
                if (r == 0) continue;
                if (r < 0) return false;
            }
            char chunk[4096];
            int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : static_cast<int>(::recv(fd, chunk, sizeof chunk, 0));
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    void Note(const std::string& line) {
        std::lock_guard<std::mutex> lock(server.mutex_);
        server.transcript_.push_back(line);
    }

    // True means the scripted reply was sent and the caller must leave out its normal answer. The
    // reply is copied under the lock and sent after it is released, so a slow client does not hold
    // up the other sessions.
    bool Fault(const std::string& key) {
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(server.mutex_);
            auto it = server.faults_.find(key);
            if (it == server.faults_.end()) return false;
            reply = it->second;
        }
        Send(reply);
        // Looks for "421" at position 0 only. Run tests the flag before it reads the next line.
        closing = reply.rfind("421", 0) == 0;
        return true;
    }

    void Run() {
        const Options& o = server.options_;
        bool tlsAvailable = server.sslCtx_ != nullptr;
        // With no user configured a session counts as authenticated from the start, so MAIL needs
        // no AUTH.
        bool authed = o.user.empty();
        std::string authUser;
        Received msg;
        if (!Fault("CONNECT")) Send("220 localhost ESMTP stand-in");
        std::string line;
        while (!closing && ReadLine(line)) {
            std::string verb = Upper(line.substr(0, line.find(' ')));
            std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            // The line is noted before the fault check, so commands answered by a fault are in the
            // transcript too. For AUTH only the mechanism is kept: "auth plain AGEAYg==" becomes
            // "AUTH PLAIN ***".
            Note(verb == "AUTH" ? "AUTH " + Upper(arg.substr(0, arg.find(' '))) + " ***" : line);
            if (Fault(verb)) continue;
            if (verb == "EHLO" || verb == "HELO") {
                msg = Received{};
                if (verb == "HELO") {
                    Send("250 localhost");
                    continue;
                }
                Send("250-localhost");
                // Within TLS a client says EHLO again, and STARTTLS is then no longer offered.
                if (tlsAvailable && !ssl) Send("250-STARTTLS");
                if (!o.user.empty()) Send("250-AUTH " + o.authMechanisms);
                Send("250 SIZE 52428800");
            } else if (verb == "STARTTLS") {
                if (!tlsAvailable || ssl) {
                    Send("502 5.5.1 STARTTLS not available");
                    continue;
                }
                Send("220 2.0.0 Ready to start TLS");
                ssl = SSL_new(static_cast<SSL_CTX*>(server.sslCtx_));
                SSL_set_fd(ssl, fd);
                // Plain text sent along behind STARTTLS is dropped here; otherwise it would later
                // be run as if it had come through the encrypted channel.
                buffer.clear();
                if (SSL_accept(ssl) != 1) return;
            } else if (verb == "AUTH") {
                std::string method = Upper(arg.substr(0, arg.find(' ')));
                std::string initial = arg.find(' ') == std::string::npos ? "" : arg.substr(arg.find(' ') + 1);
                std::string user, pass;
                if (method == "PLAIN") {
                    if (initial.empty()) {
                        Send("334 ");
                        // The client's answer to a challenge is a bare credential line, so it is
                        // read here, outside the command loop, and noted only as "***".
                        if (!ReadLine(initial)) return;
                        Note("***");
                    }
                    std::string d = DecodeBase64(initial);
                    // The decoded text has the form identity NUL user NUL password. For NUL "ana"
                    // NUL "xyz", a is 0 and b is 4, giving user "ana" and password "xyz"; the
                    // identity is ignored. With fewer than two NULs both stay empty and the check
                    // below answers 535.
                    size_t a = d.find('\0'), b = a == std::string::npos ? a : d.find('\0', a + 1);
                    if (b != std::string::npos) {
                        user = d.substr(a + 1, b - a - 1);
                        pass = d.substr(b + 1);
                    }
                } else if (method == "LOGIN") {
                    if (initial.empty()) {
                        Send("334 VXNlcm5hbWU6");
                        if (!ReadLine(initial)) return;
                        Note("***");
                    }
                    user = DecodeBase64(initial);
                    Send("334 UGFzc3dvcmQ6");
                    std::string p;
                    if (!ReadLine(p)) return;
                    Note("***");
                    pass = DecodeBase64(p);
                } else {
                    Send("504 5.5.4 Unrecognized authentication type");
                    continue;
                }
                // Without a configured user every attempt gets 535, even one with empty
                // credentials that would otherwise match the empty options.
                if (!o.user.empty() && user == o.user && pass == o.password) {
                    authed = true;
                    authUser = user;
                    Send("235 2.7.0 Authentication successful");
                } else {
                    Send("535 5.7.8 Authentication credentials invalid");
                }
            } else if (verb == "MAIL") {
                // TLS is asked for before authentication, so a client lacking both is first sent
                // to STARTTLS.
                if (o.requireTls && !ssl) {
                    Send("530 5.7.0 Must issue a STARTTLS command first");
                } else if (!authed) {
                    Send("530 5.7.0 Authentication required");
                } else {
                    msg = Received{};
                    msg.from = Address(arg);
                    Send("250 2.1.0 OK");
                }
            } else if (verb == "RCPT") {
                std::string addr = Address(arg);
                // The loop has already tried the key "RCPT", so a fault for all recipients wins
                // over one for a single address. A recipient refused here is not added, while
                // those accepted earlier remain.
                if (Fault("RCPT:" + addr)) continue;
                msg.rcpts.push_back(addr);
                Send("250 2.1.5 OK");
            } else if (verb == "DATA") {
                if (msg.rcpts.empty()) {
                    Send("503 5.5.1 No valid recipients");
                    continue;
                }
                Send("354 End data with <CR><LF>.<CR><LF>");
                std::string data, l;
                while (true) {
                    if (!ReadLine(l)) return;
                    // The end is tested before the leading dot is removed: a text line "." arrives
                    // as "..", does not end the message and is stored as ".". Each line is stored
                    // with CRLF, even if it came with a bare LF.
                    if (l == ".") break;
                    if (!l.empty() && l[0] == '.') l.erase(0, 1);
                    data += l + "\r\n";
                }
                if (Fault("DATA:END")) {
                    msg = Received{};
                    continue;
                }
                msg.data = data;
                msg.tls = ssl != nullptr;
                msg.authUser = authUser;
                // The lock is held from taking the number until the message is in the list, so two
                // sessions cannot get the same number. The file is written first, hence a message
                // seen through Messages() already has its file, and the 250 goes out only once it
                // can be seen there.
                std::lock_guard<std::mutex> lock(server.mutex_);
                size_t n = server.messages_.size() + 1;
                if (!o.folder.empty()) {
                    char name[32];
                    // With three messages kept the next file is "msg-0004.eml". Counting starts at
                    // 1 for each server object, so a file of that name left in the folder is
                    // overwritten.
                    std::snprintf(name, sizeof name, "msg-%04zu.eml", n);
                    msg.file = o.folder + "/" + name;
                    std::ofstream(msg.file, std::ios::binary) << data;
                }
                server.messages_.push_back(msg);
                Send("250 2.0.0 OK queued as " + std::to_string(n));
                msg = Received{};
            } else if (verb == "RSET") {
                msg = Received{};
                Send("250 2.0.0 OK");
            } else if (verb == "NOOP") {
                Send("250 2.0.0 OK");
            } else if (verb == "QUIT") {
                Send("221 2.0.0 Bye");
                return;
            } else {
                Send("502 5.5.2 Command not recognized");
            }
        }
    }
};

SmtpStandIn::SmtpStandIn(Options options) : options_(std::move(options)) {
    if (!options_.certFile.empty() && !options_.keyFile.empty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, options_.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, options_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            // The destructor does not run when a constructor throws, so the context has to be
            // freed here.
            if (ctx) SSL_CTX_free(ctx);
            throw std::runtime_error("smtpstandin: cannot load " + options_.certFile);
        }
        sslCtx_ = ctx;
    }
}

SmtpStandIn::~SmtpStandIn() {
    // Sessions use the context, the mutex and the lists, so their threads must have ended before
    // any of these goes away.
    Stop();
    if (sslCtx_) SSL_CTX_free(static_cast<SSL_CTX*>(sslCtx_));
}

int SmtpStandIn::Start(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        throw std::runtime_error("smtpstandin: cannot listen on port " + std::to_string(port));
    }
    // With port 0 the system picks the port at bind, and only getsockname tells which one.
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Cleared before the thread starts, since Stop leaves it set and the accept loop would
    // otherwise end at once after a restart.
    stop_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return port_;
}

// Polls for 100 ms at a time rather than blocking in accept, so stop_ is noticed soon. The threads
// of finished sessions stay in the list until Stop joins them.
void SmtpStandIn::AcceptLoop() {
    // A client that refuses our certificate hangs up in mid-handshake, before our close_notify.
    loopback::SemSigpipeNestaLinha();
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_.emplace_back([this, fd] { Serve(fd); });
    }
}

void SmtpStandIn::Serve(int fd) {
    Session s{*this, fd};
    s.Run();
}

// Does nothing when not listening, so a second call, such as the destructor's, is harmless. The
// accept thread is joined first, after which no session can be added. The list is swapped out
// under the lock but joined without it, because sessions need the same mutex to finish their work.
void SmtpStandIn::Stop() {
    if (listenFd_ < 0) return;
    stop_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> sessions;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions.swap(sessions_);
    }
    for (auto& t : sessions) t.join();
    ::close(listenFd_);
    listenFd_ = -1;
}

void SmtpStandIn::SetFault(const std::string& command, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string key = command;
    size_t colon = key.find(':');
    key = Upper(key.substr(0, colon)) + (colon == std::string::npos ? "" : key.substr(colon));
    faults_[key] = reply;
}

void SmtpStandIn::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

// Gives a copy made under the lock, so the caller can go through it while sessions add more.
std::vector<Received> SmtpStandIn::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<std::string> SmtpStandIn::Transcript() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
}

void MakeTestCertificate(const std::string& certFile, const std::string& keyFile, const std::string& nome) {
    // A given name replaces both loopback names, so a client that checks the host refuses the
    // certificate for localhost.
    const std::string cn = nome.empty() ? "localhost" : nome;
    const std::string alt = nome.empty() ? "DNS:localhost,IP:127.0.0.1" : "DNS:" + nome;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    if (!key || !x) throw std::runtime_error("smtpstandin: cannot make a key");
    // The field counts from zero, so 2 means version 3, which the extensions below require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Starts an hour in the past, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, alt.c_str()},
                              {NID_basic_constraints, "critical,CA:TRUE"},
                              {NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(x, ext, -1);
        // X509_add_ext stores a copy, so the extension made here is still ours to free.
        X509_EXTENSION_free(ext);
    }
    // The signature covers all fields and extensions, so it has to come after the last of them.
    X509_sign(x, key, EVP_sha256());
    FILE* f = std::fopen(certFile.c_str(), "wb");
    FILE* k = std::fopen(keyFile.c_str(), "wb");
    // The key is written without a passphrase, so the server can load it without asking for one.
    bool ok = f && k && PEM_write_X509(f, x) == 1 && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (f) std::fclose(f);
    if (k) std::fclose(k);
    X509_free(x);
    EVP_PKEY_free(key);
    if (!ok) throw std::runtime_error("smtpstandin: cannot write " + certFile);
}

} // namespace smtpstandin
