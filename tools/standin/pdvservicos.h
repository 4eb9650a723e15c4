#pragma once
// Stand-in for the point of sale's order service (IwsPedido), SOAP RPC/encoded on loopback: WSDL of each port, answers set by the
// test, the activity flag, a record of every call, a delay per operation and an HTTP Basic check.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace standin {

class PdvServicos {
public:
    struct Chamada {
        std::string operacao;
        std::string soapAction;
        std::string usuario;   // of HTTP Basic; the password is not kept
        std::string corpo;     // the envelope as received (UTF-8)
    };
    // With a user, every request must carry these credentials (else 401).
    explicit PdvServicos(std::string usuario = {}, std::string senha = {});
    ~PdvServicos();
    PdvServicos(const PdvServicos&) = delete;
    PdvServicos& operator=(const PdvServicos&) = delete;

    void Start();
    void Stop();
    std::string PedidoWsdl() const;    // http://127.0.0.1:port/pedido?wsdl

    void Ativo(bool ativo);            // FVerificaAtividade's answer (true at start)
    // The return value of an operation as its xsi:type and text (default: empty string / false).
    void Resposta(const std::string& operacao, const std::string& tipo, const std::string& texto);
    void Atraso(const std::string& operacao, std::chrono::milliseconds atraso);
    std::vector<Chamada> Chamadas() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace standin
