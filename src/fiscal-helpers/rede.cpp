/*
 * Turns a host name into an IPv4 address, tests the host with one echo and appends the closing
 * backslash to a folder. PingHost resolves first, then hands the address to the installed sender
 * or, without one, to EnviaEcoSistema, which tries EcoDatagrama and turns to EcoProgramaPing when
 * no socket can be opened. The sender and the ping program's name are shared by all threads under
 * gLock; the echo itself runs on a copy, after the lock is released.
 */
#include "fiscal-helpers/rede.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/os/process.h"
#include "platform/text/text.h"

namespace {

std::mutex gLock;
rede::TEnviaEco gEnvia;
std::string gProgramaPing = "ping";

constexpr int kTimeoutMs = 1500;

// Echo through an unprivileged ICMP socket; -1 when the system does not offer one to us.
int EcoDatagrama(const TEnderecoIP& endereco, int timeoutMs) {
    // Three results: 1 for a reply, 0 when the send or the wait brought none, and -1 only when the
    // socket cannot be opened, which EnviaEcoSistema takes as the sign to use the ping program.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return -1;
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    std::memcpy(&destino.sin_addr, endereco.data(), 4);
    icmphdr pedido{};
    pedido.type = ICMP_ECHO;
    pedido.code = 0;
    pedido.un.echo.sequence = htons(1);  // identifier and checksum: the kernel's
    int resposta = 0;
    if (::sendto(fd, &pedido, sizeof pedido, 0, reinterpret_cast<sockaddr*>(&destino), sizeof destino) ==
        static_cast<ssize_t>(sizeof pedido)) {
        // A fixed deadline on the steady clock, so packets that are not a reply use up the wait
        // instead of restarting it: after 400 ms of 1,500 the next poll gets at most 1,100.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
            if (resta.count() <= 0) break;
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, static_cast<int>(resta.count()));
            if (n <= 0) break;
            unsigned char buffer[128];
            ssize_t lidos = ::recv(fd, buffer, sizeof buffer, 0);
            if (lidos >= static_cast<ssize_t>(sizeof(icmphdr))) {
                // Copied out because the byte buffer is not guaranteed to be aligned for the
                // header.
                icmphdr cab;
                std::memcpy(&cab, buffer, sizeof cab);
                if (cab.type == ICMP_ECHOREPLY) {
                    resposta = 1;
                    break;
                }
            }
        }
    }
    ::close(fd);
    return resposta;
}

bool EcoProgramaPing(const TEnderecoIP& endereco, int timeoutMs, const std::string& programa) {
    std::unique_ptr<plat::Process> p;
    try {
        // -W takes whole seconds on some systems: the wait below holds the time-out to ours.
        const int segundos = (timeoutMs + 999) / 1000;
        // Whole seconds are rounded up: 1,500 ms gives 2499 / 1000 = 2, and 1 ms gives 1 rather
        // than 0. Passing the dotted address spares ping a name lookup.
        p = plat::StartProcess(programa, {"-n", "-c", "1", "-W", std::to_string(segundos), rede::TextoEndereco(endereco)});
    } catch (const std::exception&) {
        // A program that cannot be started counts as no reply.
        return false;
    }
    if (p->WaitFor(timeoutMs) != plat::WaitResult::Exited) {
        p->Terminate(200);
        return false;
    }
    return p->ExitCode() == 0;
}

} // namespace

void ObtemEnderecoIP(const std::string& nomeHost, TEnderecoIP& endereco) {
    endereco = {0, 0, 0, 0};
    in_addr direto{};
    if (::inet_pton(AF_INET, nomeHost.c_str(), &direto) == 1) {
        std::memcpy(endereco.data(), &direto, 4);
        return;
    }
    if (nomeHost.empty()) return;
    addrinfo dica{};
    dica.ai_family = AF_INET;
    dica.ai_socktype = SOCK_RAW;  // one entry per address
    addrinfo* lista = nullptr;
    if (::getaddrinfo(nomeHost.c_str(), nullptr, &dica, &lista) != 0 || !lista) return;
    for (addrinfo* a = lista; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr) {
            const auto* sa = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            std::memcpy(endereco.data(), &sa->sin_addr, 4);
            break;
        }
    }
    ::freeaddrinfo(lista);
}

bool PingHost(const std::string& nomeHost) {
    TEnderecoIP endereco;
    ObtemEnderecoIP(nomeHost, endereco);
    // An echo to 0.0.0.0 reaches this machine on Linux: an unresolved server would count as up.
    if (endereco == TEnderecoIP{0, 0, 0, 0}) return false;
    rede::TEnviaEco envia;
    {
        std::lock_guard<std::mutex> g(gLock);
        envia = gEnvia;
    }
    if (envia) return envia(endereco, kTimeoutMs);
    return rede::EnviaEcoSistema(endereco, kTimeoutMs);
}

std::string DiretorioComBarra(const std::string& diretorio) {
    const std::string aparado = plat::Trim(diretorio);
    if (!aparado.empty() && aparado.back() == '\\') return diretorio;
    return diretorio + "\\";
}

namespace rede {

void DefineEnviaEco(TEnviaEco envia) {
    std::lock_guard<std::mutex> g(gLock);
    gEnvia = std::move(envia);
}

void DefineProgramaPing(std::string programa) {
    std::lock_guard<std::mutex> g(gLock);
    gProgramaPing = programa.empty() ? "ping" : std::move(programa);
}

bool EnviaEcoSistema(const TEnderecoIP& endereco, int timeoutMs) {
    int r = EcoDatagrama(endereco, timeoutMs);
    // Only -1 leads to the ping program; a socket that got no reply is final, so the host is not
    // waited for twice.
    if (r >= 0) return r == 1;
    std::string programa;
    {
        std::lock_guard<std::mutex> g(gLock);
        programa = gProgramaPing;
    }
    return EcoProgramaPing(endereco, timeoutMs, programa);
}

bool EcoDisponivel() {
    std::string programa;
    {
        std::lock_guard<std::mutex> g(gLock);
        if (gEnvia) return true;
        programa = gProgramaPing;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (programa.find('/') != std::string::npos) return ::access(programa.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string caminhos = path ? path : "";
    std::size_t inicio = 0;
    // With "/bin:/usr/bin" (13 characters) the second pass sets inicio to 14 and the loop ends; an
    // empty PATH gives one pass with an empty dir, which is skipped.
    while (inicio <= caminhos.size()) {
        std::size_t fim = caminhos.find(':', inicio);
        if (fim == std::string::npos) fim = caminhos.size();
        std::string dir = caminhos.substr(inicio, fim - inicio);
        if (!dir.empty() && ::access((dir + "/" + programa).c_str(), X_OK) == 0) return true;
        inicio = fim + 1;
    }
    return false;
}

std::string TextoEndereco(const TEnderecoIP& e) {
    return std::to_string(e[0]) + "." + std::to_string(e[1]) + "." + std::to_string(e[2]) + "." + std::to_string(e[3]);
}

} // namespace rede
