#pragma once
// A misbehaving peer on loopback for the tests of every outward client: it listens on a port the
// system gives, answers each connection with one chosen misbehaviour (or a fixed answer) and
// records what the client sent, so that a test shows the client ends the exchange with a clear
// failure and gives nothing away. Every misbehaviour is bounded in time and bytes, so a client
// that does not stop costs a test a failure, never a hang. Plain TCP or TLS (a certificate and
// key in PEM, made by the test).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hostil {

enum class Ataque {
    Resposta,          // the fixed answer of the path (status, type, body, headers)
    CorpoSemFim,       // 200 and a body that never ends
    GotaAGota,         // 200 and then one byte at a time, slowly
    EnxurradaCabecalho,// a status line and header lines without end
    Silencio,          // reads the request and says nothing
    FechaSemResposta,  // reads the request and closes
    FechaAoConectar,   // closes at once, before reading anything
};

struct Resposta {
    int status = 200;
    std::string tipo = "text/plain";     // Content-Type; empty: none
    std::string corpo;
    std::vector<std::string> cabecalhos;  // extra "Name: value" lines
    // Announce a longer body than sent and close: a truncated answer.
    bool cortada = false;
};

struct Pedido;

struct Comportamento {
    Ataque ataque = Ataque::Resposta;
    Resposta resposta;
    // When set, the answer of each request (a peer whose answers change: endless pages).
    std::function<Resposta(const Pedido&)> gera;

    static Comportamento Com(Resposta r) { return {Ataque::Resposta, std::move(r), {}}; }
    static Comportamento De(Ataque a) { return {a, {}, {}}; }
    static Comportamento Gera(std::function<Resposta(const Pedido&)> g) { return {Ataque::Resposta, {}, std::move(g)}; }
    // A redirect to `destino` (status 302).
    static Comportamento Redireciona(const std::string& destino);
};

// What the peer received on one request.
struct Pedido {
    std::string linha;      // "POST /x HTTP/1.1"
    std::string cabecalho;  // the header lines as they came
    std::string corpo;
    // A header's value ("" when absent); the name in any case.
    std::string Cabecalho(const std::string& nome) const;
};

struct Opcoes {
    std::string endereco = "127.0.0.1";  // another loopback address (127.0.0.2) is "another host"
    std::string certificadoPem;          // both set: TLS
    std::string chavePem;
    std::int64_t limiteBytes = 1LL << 30;  // most any misbehaviour sends
    int limiteMs = 30000;                  // longest any connection is held
    // false: a raw protocol; what the client sends until it is quiet for `quietoMs` is read and
    // recorded (in `linha`) before the misbehaviour, and the fixed answer's body is sent as is.
    bool http = true;
    int quietoMs = 100;
    // Raw protocol: the first connection's quiet time (-1: `quietoMs`), so that a client that is
    // slow to start talking under load is still heard, and a text whose arrival ends the reading
    // at once ("" for none), so that the misbehaviour starts after a known command, not after a
    // guess of time.
    int quietoPrimeiraMs = -1;
    std::string fimDoPedido;
};

class HostilePeer {
public:
    explicit HostilePeer(Opcoes opcoes = {});
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    // The behaviour for every path without one of its own.
    void Padrao(Comportamento c);
    // The behaviour for one path (the request's path without its query).
    void Caminho(const std::string& caminho, Comportamento c);

    int Porta() const;
    // "http://127.0.0.1:port/path" (https with TLS; the host is the address given, or `host`).
    std::string Url(const std::string& caminho = "/", const std::string& host = {}) const;

    int Conexoes() const;
    std::vector<Pedido> Pedidos() const;
    // Bytes the peer pushed out (bodies and headers of the misbehaviours).
    std::int64_t Enviados() const;

    struct Estado;

private:
    std::unique_ptr<Estado> estado_;
};

} // namespace hostil
