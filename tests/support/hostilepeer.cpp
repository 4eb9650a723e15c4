/*
 * Runs a small TCP server on a loopback address for tests, plain or over TLS, that answers its
 * clients well or badly on demand: cut bodies, endless bodies or headers, single slow bytes,
 * silence, early closes. One thread accepts connections and starts a thread for each one it
 * serves, which does the handshake, reads a request, takes a copy of the behaviour set for it and
 * plays that out until the time limit, the byte limit or the stop flag ends it. The test thread
 * changes behaviours and reads the recorded requests while those threads run, so they share that
 * state under one mutex. Destruction stops and joins them all.
 */
#include "support/hostilepeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace hostil {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kCabecalhoMax = 1 << 20;
// Applies to what is kept of a body, not to what is read: LePedido first takes in the announced
// length, then trims.
constexpr std::size_t kCorpoGuardado = 1 << 20;
// Later requests are still answered once the list is full, they are just not recorded; the
// connection counter goes on.
constexpr std::size_t kPedidosGuardados = 1000;

std::string Minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns the value of the first line whose start matches the name in either case, with outer
// spaces removed: for "content-length: 12" and the name "Content-Length" it gives "12". An absent
// header and an empty one both give an empty string.
std::string ValorCabecalho(const std::string& cabecalho, const std::string& nome) {
    const std::string procura = Minusculas(nome) + ":";
    std::size_t ini = 0;
    while (ini < cabecalho.size()) {
        std::size_t fim = cabecalho.find("\r\n", ini);
        if (fim == std::string::npos) fim = cabecalho.size();
        const std::string linha = cabecalho.substr(ini, fim - ini);
        if (Minusculas(linha.substr(0, procura.size())) == procura) {
            std::string v = linha.substr(procura.size());
            while (!v.empty() && v.front() == ' ') v.erase(0, 1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.pop_back();
            return v;
        }
        ini = fim + 2;
    }
    return {};
}

const char* Razao(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

Comportamento Comportamento::Redireciona(const std::string& destino) {
    Resposta r;
    r.status = 302;
    r.cabecalhos.push_back("Location: " + destino);
    return Com(std::move(r));
}

std::string Pedido::Cabecalho(const std::string& nome) const { return ValorCabecalho(cabecalho, nome); }

// The sockets and threads work on this object by reference, so it must outlive every thread; the
// destructor joins them before it goes.
struct HostilePeer::Estado {
    Opcoes opcoes;
    int escuta = -1;
    int porta = 0;
    SSL_CTX* tls = nullptr;
    std::atomic<bool> parar{false};
    std::atomic<int> conexoes{0};
    std::atomic<std::int64_t> enviados{0};
    // Guards padrao, caminhos, pedidos and linhas. opcoes, porta and tls need no lock because they
    // are set before the accepting thread starts and stay unchanged while threads run.
    mutable std::mutex trava;
    std::condition_variable acorda;
    Comportamento padrao;
    std::map<std::string, Comportamento> caminhos;
    std::vector<Pedido> pedidos;
    std::thread aceitador;
    std::vector<std::thread> linhas;

    // One connection, plain or TLS.
    struct Conexao {
        int fd = -1;
        int ordem = 0;  // 1 for the first connection accepted
        SSL* ssl = nullptr;
        Clock::time_point inicio = Clock::now();
    };

    // The limit counts from the start of the connection's thread, so the handshake, the reading
    // and the answer share one budget. Loops that wait must ask this between short waits, or the
    // destructor's join would hang on them.
    bool Vence(const Conexao& c) const {
        return parar || Clock::now() - c.inicio > std::chrono::milliseconds(opcoes.limiteMs);
    }

    // Waits up to `ms` for the socket to be readable; false when the peer must stop.
    bool Espera(const Conexao& c, short eventos, int ms) const {
        // Bytes OpenSSL has already decrypted sit in its own buffer, where poll cannot see them;
        // without this the wait could run out with data at hand.
        if (c.ssl && (eventos & POLLIN) && SSL_pending(c.ssl) > 0) return true;
        pollfd p{c.fd, eventos, 0};
        return ::poll(&p, 1, ms) == 1;
    }

    bool Envia(Conexao& c, const std::string& dados) {
        std::size_t feito = 0;
        while (feito < dados.size()) {
            if (Vence(c)) return false;
            // Short waits of 50 ms let the loop look at the limit and the stop flag again even
            // when the client stops reading.
            if (!Espera(c, POLLOUT, 50)) continue;
            const std::size_t resto = dados.size() - feito;
            ssize_t n;
            if (c.ssl) {
                // SSL_write takes an int length, so a large answer goes in pieces of at most 1
                // MiB.
                n = SSL_write(c.ssl, dados.data() + feito, static_cast<int>(std::min<std::size_t>(resto, 1 << 20)));
            } else {
                // The socket is a blocking one: without MSG_DONTWAIT a large send to a client that
                // does not read would block past the limit, although poll reported some room.
                n = ::send(c.fd, dados.data() + feito, resto, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            }
            if (n <= 0) return false;
            feito += static_cast<std::size_t>(n);
            // Counts payload bytes as handed over, before encryption on a TLS connection, and
            // includes the headers of the answer.
            enviados += n;
        }
        return true;
    }

    // Reads some bytes; 0 at the end or a failure, -1 when nothing came within the wait.
    ssize_t Le(Conexao& c, char* buf, std::size_t tam) {
        if (!Espera(c, POLLIN, 50)) return -1;
        if (c.ssl) {
            const int n = SSL_read(c.ssl, buf, static_cast<int>(tam));
            if (n > 0) return n;
            const int e = SSL_get_error(c.ssl, n);
            return e == SSL_ERROR_WANT_READ ? -1 : 0;
        }
        const ssize_t n = ::recv(c.fd, buf, tam, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
        return n < 0 ? 0 : n;
    }

    // The client went away (its side closed).
    bool Fechou(Conexao& c) {
        // A raw peek would see encrypted records here, not the client's data, so over TLS the
        // loops that ask this end by a failed send, the limit or the stop flag.
        if (c.ssl) return false;
        char x;
        return ::recv(c.fd, &x, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    }

    // Reads one request (headers and the body its Content-Length announces).
    bool LePedido(Conexao& c, Pedido& p) {
        std::string dados;
        char buf[16384];
        std::size_t fim;
        // A read may stop in the middle of the blank line, so the whole text gathered so far is
        // searched again after each one.
        while ((fim = dados.find("\r\n\r\n")) == std::string::npos) {
            if (Vence(c) || dados.size() > kCabecalhoMax) return false;
            const ssize_t n = Le(c, buf, sizeof buf);
            if (n == 0) return false;
            if (n > 0) dados.append(buf, static_cast<std::size_t>(n));
        }
        const std::size_t eol = dados.find("\r\n");
        p.linha = dados.substr(0, eol);
        // Keeps the line break of the last header. For "GET / HTTP/1.1", "Host: x" and the blank
        // line, eol is 14 and fim is 23, so 9 characters from 16 on are taken: "Host: x" and its
        // break.
        p.cabecalho = dados.substr(eol + 2, fim + 2 - (eol + 2));
        std::string corpo = dados.substr(fim + 4);
        std::size_t tamanho = 0;
        try {
            const std::string cl = ValorCabecalho(p.cabecalho, "Content-Length");
            // A length that is not a number throws, and the request then counts as having no
            // announced body.
            if (!cl.empty()) tamanho = std::stoul(cl);
        } catch (const std::exception&) {
        }
        // A client that sends this header may hold its body back until it is told to go on, so the
        // interim answer must leave before the body is awaited.
        if (Minusculas(ValorCabecalho(p.cabecalho, "Expect")) == "100-continue")
            if (!Envia(c, "HTTP/1.1 100 Continue\r\n\r\n")) return false;
        while (corpo.size() < tamanho) {
            if (Vence(c)) return false;
            const ssize_t n = Le(c, buf, sizeof buf);
            // A client that closes in mid-body still gives a request, with the part that came; one
            // that closes within the headers gives none.
            if (n == 0) break;
            if (n > 0) corpo.append(buf, static_cast<std::size_t>(n));
        }
        if (corpo.size() > kCorpoGuardado) corpo.resize(kCorpoGuardado);
        p.corpo = std::move(corpo);
        return true;
    }

    // Answers a copy, so a later change by the test does not touch a connection already being
    // served. The query is dropped before the exact match: "GET /a?x=1 HTTP/1.1" has its spaces at
    // 3 and 10, which gives "/a?x=1" and then "/a". An unknown path gets the default.
    Comportamento Escolhe(const Pedido& p) {
        std::lock_guard<std::mutex> g(trava);
        const std::size_t a = p.linha.find(' ');
        const std::size_t b = p.linha.find(' ', a == std::string::npos ? 0 : a + 1);
        std::string caminho = a == std::string::npos ? "" : p.linha.substr(a + 1, b - a - 1);
        caminho = caminho.substr(0, caminho.find('?'));
        auto it = caminhos.find(caminho);
        return it != caminhos.end() ? it->second : padrao;
    }

    // Sleeps on the condition instead of the clock alone, so the destructor can cut the pause
    // short.
    void Pausa(int ms) {
        std::unique_lock<std::mutex> g(trava);
        acorda.wait_for(g, std::chrono::milliseconds(ms), [this] { return parar.load(); });
    }

    void Atende(Conexao& c) {
        Comportamento comp;
        if (opcoes.http) {
            Pedido p;
            if (!LePedido(c, p)) return;
            comp = Escolhe(p);
            // The generator runs without the mutex held, so it may itself call methods of the peer
            // that lock.
            if (comp.gera) comp.resposta = comp.gera(p);
            std::lock_guard<std::mutex> g(trava);
            // Recorded before the answer is sent: a test that has its answer already finds the
            // request in Pedidos().
            if (pedidos.size() < kPedidosGuardados) pedidos.push_back(p);
        } else {
            Pedido p;
            char buf[4096];
            auto quieto = Clock::now();
            const int quietoMs =
                c.ordem == 1 && opcoes.quietoPrimeiraMs >= 0 ? opcoes.quietoPrimeiraMs : opcoes.quietoMs;
            // Without HTTP there is no known end of a request, so it ends when the client has been
            // quiet for quietoMs, closes, or has sent the text in fimDoPedido. Each read restarts
            // the quiet time, and the first connection may have a quiet time of its own.
            while (!Vence(c) && Clock::now() - quieto < std::chrono::milliseconds(quietoMs) &&
                   p.linha.size() < kCabecalhoMax) {
                const ssize_t n = Le(c, buf, sizeof buf);
                if (n == 0) break;
                if (n > 0) {
                    p.linha.append(buf, static_cast<std::size_t>(n));
                    quieto = Clock::now();
                    if (!opcoes.fimDoPedido.empty() && p.linha.find(opcoes.fimDoPedido) != std::string::npos) break;
                }
            }
            {
                std::lock_guard<std::mutex> g(trava);
                comp = padrao;
                if (pedidos.size() < kPedidosGuardados) pedidos.push_back(std::move(p));
            }
            // A raw answer is the body alone, with no status line or headers. The other behaviours
            // go on to the switch below and act there as they do for HTTP.
            if (comp.ataque == Ataque::Resposta) {
                Envia(c, comp.resposta.corpo);
                return;
            }
        }
        const std::int64_t limite = opcoes.limiteBytes;
        switch (comp.ataque) {
        case Ataque::Resposta: {
            const Resposta& r = comp.resposta;
            std::string t = "HTTP/1.1 " + std::to_string(r.status) + " " + Razao(r.status) + "\r\n";
            if (!r.tipo.empty()) t += "Content-Type: " + r.tipo + "\r\n";
            for (const auto& h : r.cabecalhos) t += h + "\r\n";
            // A cut answer announces 1000 bytes more than it sends: a body of 20 bytes is
            // announced as 1020, and the close then comes before the client has them all.
            t += "Content-Length: " + std::to_string(r.corpo.size() + (r.cortada ? 1000 : 0)) + "\r\n";
            t += "Connection: close\r\n\r\n" + r.corpo;
            Envia(c, t);
            break;
        }
        case Ataque::CorpoSemFim: {
            // With no Content-Length, the body lasts until the connection closes, so the client
            // cannot tell beforehand how much will come.
            if (!Envia(c, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n<a>")) break;
            const std::string bloco(64 * 1024, 'x');
            // The limit is checked before each block, so it rounds up to whole blocks: with 100000
            // bytes, two blocks of 65536 go out.
            for (std::int64_t n = 0; n < limite && !Vence(c); n += static_cast<std::int64_t>(bloco.size()))
                if (!Envia(c, bloco)) break;
            break;
        }
        case Ataque::GotaAGota: {
            if (!Envia(c, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n")) break;
            while (!Vence(c) && !Fechou(c)) {
                if (!Envia(c, "x")) break;
                Pausa(50);
            }
            break;
        }
        case Ataque::EnxurradaCabecalho: {
            if (!Envia(c, "HTTP/1.1 200 OK\r\n")) break;
            const std::string linha = "X-Enxurrada: " + std::string(1000, 'h') + "\r\n";
            std::string bloco;
            // Each line is 1015 bytes, so a block holds 64960. The blank line that would end the
            // headers is not sent.
            for (int i = 0; i < 64; ++i) bloco += linha;
            for (std::int64_t n = 0; n < limite && !Vence(c); n += static_cast<std::int64_t>(bloco.size()))
                if (!Envia(c, bloco)) break;
            break;
        }
        case Ataque::Silencio:
            while (!Vence(c) && !Fechou(c)) Pausa(50);
            break;
        case Ataque::FechaSemResposta:
        // Reached when a path has this behaviour, or when the default changed after the accept;
        // the request has then been read before the close.
        case Ataque::FechaAoConectar:
            break;
        }
    }

    void Conecta(int fd, int ordem) {
        Conexao c;
        c.fd = fd;
        c.ordem = ordem;
        if (tls) {
            c.ssl = SSL_new(tls);
            SSL_set_fd(c.ssl, fd);
            // The handshake on a blocking socket, bounded by a receive time-out.
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            // A failed handshake still counts in Conexoes(), but leaves no recorded request.
            if (SSL_accept(c.ssl) != 1) {
                SSL_free(c.ssl);
                ::close(fd);
                return;
            }
        }
        Atende(c);
        if (c.ssl) {
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    void Aceita() {
        while (!parar) {
            pollfd p{escuta, POLLIN, 0};
            // The short wait lets the loop notice the stop flag without a client having to
            // connect.
            if (::poll(&p, 1, 50) != 1) continue;
            const int fd = ::accept(escuta, nullptr, nullptr);
            if (fd < 0) continue;
            const int ordem = ++conexoes;
            bool fechaJa;
            {
                std::lock_guard<std::mutex> g(trava);
                // Only the default can close at once, since no path is known before a request is
                // read.
                fechaJa = padrao.ataque == Ataque::FechaAoConectar;
                if (!fechaJa) linhas.emplace_back([this, fd, ordem] { Conecta(fd, ordem); });
            }
            if (fechaJa) ::close(fd);
        }
    }
};

HostilePeer::HostilePeer(Opcoes opcoes) : estado_(std::make_unique<Estado>()) {
    Estado& e = *estado_;
    e.opcoes = std::move(opcoes);
    // A client that goes away mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (!e.opcoes.certificadoPem.empty()) {
        e.tls = SSL_CTX_new(TLS_server_method());
        if (!e.tls || SSL_CTX_use_certificate_chain_file(e.tls, e.opcoes.certificadoPem.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(e.tls, e.opcoes.chavePem.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("hostil: certificado do servidor não carregado");
    }
    e.escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (::inet_pton(AF_INET, e.opcoes.endereco.c_str(), &addr.sin_addr) != 1 ||
        (ntohl(addr.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("hostil: só endereços de loopback");
    // The port in addr is still zero, so the system picks a free one; getsockname below tells
    // which.
    if (::bind(e.escuta, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(e.escuta, 64) != 0)
        throw std::runtime_error("hostil: porta não aberta");
    socklen_t len = sizeof addr;
    ::getsockname(e.escuta, reinterpret_cast<sockaddr*>(&addr), &len);
    e.porta = ntohs(addr.sin_port);
    // Started last, because the accepting loop uses the socket, the options and the TLS context at
    // once.
    e.aceitador = std::thread([&e] { e.Aceita(); });
}

HostilePeer::~HostilePeer() {
    Estado& e = *estado_;
    {
        std::lock_guard<std::mutex> g(e.trava);
        // Set under the mutex so that a thread in Pausa cannot check the flag, miss the
        // notification and then sleep its whole pause.
        e.parar = true;
    }
    e.acorda.notify_all();
    // The accepting thread ends first, so no connection thread can be added after the list is
    // taken below.
    e.aceitador.join();
    std::vector<std::thread> linhas;
    {
        std::lock_guard<std::mutex> g(e.trava);
        linhas.swap(e.linhas);
    }
    // Joined without the mutex, which these threads may still need to finish. The TLS context is
    // freed only after them.
    for (auto& t : linhas) t.join();
    ::close(e.escuta);
    if (e.tls) SSL_CTX_free(e.tls);
}

void HostilePeer::Padrao(Comportamento c) {
    std::lock_guard<std::mutex> g(estado_->trava);
    estado_->padrao = std::move(c);
}

// The path is given without a query, as Escolhe compares it; setting the same path again replaces
// its behaviour.
void HostilePeer::Caminho(const std::string& caminho, Comportamento c) {
    std::lock_guard<std::mutex> g(estado_->trava);
    estado_->caminhos[caminho] = std::move(c);
}

int HostilePeer::Porta() const { return estado_->porta; }

// Another host name changes only the text of the address, for instance "localhost" for a
// certificate made out to that name; the socket stays bound to the address in the options.
std::string HostilePeer::Url(const std::string& caminho, const std::string& host) const {
    return std::string(estado_->tls ? "https" : "http") + "://" + (host.empty() ? estado_->opcoes.endereco : host) +
           ":" + std::to_string(estado_->porta) + caminho;
}

int HostilePeer::Conexoes() const { return estado_->conexoes; }

std::vector<Pedido> HostilePeer::Pedidos() const {
    std::lock_guard<std::mutex> g(estado_->trava);
    return estado_->pedidos;
}

std::int64_t HostilePeer::Enviados() const { return estado_->enviados; }

} // namespace hostil
