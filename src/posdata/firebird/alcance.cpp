/*
 * Decides whether a database server is reachable before anything tries to open it. The path is
 * split into host and port, then the host is tested by echo or, where none can be sent, by a
 * non-blocking TCP connection.
 */
#include "posdata/firebird/alcance.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fiscal-helpers/rede.h"
#include "platform/format/format.h"

// For "srv/3051:/dados/pdv.fdb" the part before the colon is "srv/3051", which gives host "srv"
// and port 3051. A port that isn't a number falls back to 3050.
void HostPortaServidor(const std::string& caminho, std::string& host, int& porta) {
    host.clear();
    porta = 3050;
    const auto doisPontos = caminho.find(':');
    // "C:\..." is a drive letter, not a host.
    if (doisPontos == std::string::npos || doisPontos <= 1) return;
    host = caminho.substr(0, doisPontos);
    const auto barra = host.find('/');
    if (barra != std::string::npos) {
        porta = plat::StrToIntDef(host.substr(barra + 1), 3050);
        host.resize(barra);
    }
}

bool PortaResponde(const std::string& host, int porta, int limiteMs) {
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(porta).c_str(), &dica, &lista) != 0) return false;
    bool responde = false;
    // Tries each resolved address until one answers. The limit applies per address, so two silent
    // ones take 3,000 ms at the default.
    for (addrinfo* a = lista; a && !responde; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        int r = connect(s, a->ai_addr, a->ai_addrlen);
        if (r == 0) {
            responde = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            if (poll(&p, 1, limiteMs) == 1) {
                int erro = 0;
                socklen_t tam = sizeof erro;
                // A refused connection also wakes poll, so only a zero SO_ERROR proves that the
                // connection was made.
                responde = getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &tam) == 0 && erro == 0;
            }
        }
        close(s);
    }
    freeaddrinfo(lista);
    return responde;
}

bool ServidorResponde(const std::string& caminho) {
    std::string host;
    int porta = 3050;
    HostPortaServidor(caminho, host, porta);
    if (host.empty()) return true;
    if (rede::EcoDisponivel()) return HostRespondePing(host);
    return PortaResponde(host, porta, 1500);
}
