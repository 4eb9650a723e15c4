#pragma once
// A scriptable stand-in for the installation's local update server (TCP) on loopback: each
// command received is recorded and answered with the messages scripted for its prefix.
#include <memory>
#include <string>
#include <vector>

namespace standin {

class AtualizadorStandIn {
public:
    AtualizadorStandIn();
    ~AtualizadorStandIn();
    AtualizadorStandIn(const AtualizadorStandIn&) = delete;
    AtualizadorStandIn& operator=(const AtualizadorStandIn&) = delete;
    void Start();   // any free port on 127.0.0.1
    void Stop();
    int Port() const;
    // Commands starting with `prefixo` ("[STATUS]", "[ATUALIZAR]" ...) are answered with `mensagens`,
    // each sent on its own.
    void Roteiro(const std::string& prefixo, std::vector<std::string> mensagens);
    std::vector<std::string> Comandos() const;
    // Waits (at most `ms`) until `n` commands have arrived; true when they have.
    bool AguardaComandos(std::size_t n, int ms = 5000) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace standin
