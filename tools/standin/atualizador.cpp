/*
 * Plays a TCP update server on loopback from a script of prefixes and answers. A single thread
 * accepts a connection and stays with it until the client hangs up or Stop is called, so a second
 * client waits its turn. Commands and scripts are shared with the calling thread under one mutex,
 * and a condition variable wakes whoever waits for commands.
 */
#include "standin/atualizador.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace standin {

struct AtualizadorStandIn::Impl {
    int escuta = -1;
    int port = 0;
    std::thread thread;
    std::atomic<bool> parar{false};
    mutable std::mutex mutex;
    mutable std::condition_variable chegou;
    std::map<std::string, std::vector<std::string>> roteiros;
    std::vector<std::string> comandos;

    void Atende(int s) {
        char buf[4096];
        while (!parar) {
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            // Commands sent one after the other may arrive together: each starts with "[".
            std::string recebido(buf, static_cast<std::size_t>(n));
            std::vector<std::string> cmds;
            // Searching from ini + 1 passes over the bracket that opens the current command: in
            // "[STATUS][ATUALIZAR]" the next one is found at 8, which cuts off "[STATUS]".
            for (std::size_t ini = 0; ini < recebido.size();) {
                std::size_t prox = recebido.find('[', ini + 1);
                cmds.push_back(recebido.substr(ini, prox == std::string::npos ? std::string::npos : prox - ini));
                ini = prox == std::string::npos ? recebido.size() : prox;
            }
            for (const auto& cmd : cmds) {
                std::vector<std::string> respostas;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    comandos.push_back(cmd);
                    // The map runs in ascending order and a later match replaces an earlier one,
                    // so the longest matching prefix wins: "[STATUS]" over "[ST". With no match
                    // the command is only recorded.
                    for (const auto& [prefixo, msgs] : roteiros)
                        if (cmd.rfind(prefixo, 0) == 0) respostas = msgs;
                }
                chegou.notify_all();
                for (const auto& m : respostas) ::send(s, m.data(), m.size(), MSG_NOSIGNAL);
            }
        }
        ::close(s);
    }
};

AtualizadorStandIn::AtualizadorStandIn() : d_(std::make_unique<Impl>()) {}
AtualizadorStandIn::~AtualizadorStandIn() { Stop(); }

void AtualizadorStandIn::Start() {
    Impl& d = *d_;
    d.escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one, read back below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(d.escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(d.escuta, 4) != 0)
        throw std::runtime_error("stand-in do atualizador: porta indisponível");
    socklen_t len = sizeof a;
    ::getsockname(d.escuta, reinterpret_cast<sockaddr*>(&a), &len);
    d.port = ntohs(a.sin_port);
    d.thread = std::thread([&d] {
        while (!d.parar) {
            pollfd p{d.escuta, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            int s = ::accept(d.escuta, nullptr, nullptr);
            if (s >= 0) d.Atende(s);
        }
    });
}

// The thread is joined before the listening socket is closed, so it cannot poll a descriptor
// already gone. Its waits last 50 ms at most.
void AtualizadorStandIn::Stop() {
    if (d_->thread.joinable()) {
        d_->parar = true;
        d_->thread.join();
    }
    if (d_->escuta >= 0) ::close(d_->escuta);
    d_->escuta = -1;
}

int AtualizadorStandIn::Port() const { return d_->port; }

void AtualizadorStandIn::Roteiro(const std::string& prefixo, std::vector<std::string> mensagens) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->roteiros[prefixo] = std::move(mensagens);
}

// Counts all commands since the object was made, not since the call, so it returns at once if n
// are already there.
bool AtualizadorStandIn::AguardaComandos(std::size_t n, int ms) const {
    std::unique_lock<std::mutex> lock(d_->mutex);
    return d_->chegou.wait_for(lock, std::chrono::milliseconds(ms), [&] { return d_->comandos.size() >= n; });
}

std::vector<std::string> AtualizadorStandIn::Comandos() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->comandos;
}

} // namespace standin
