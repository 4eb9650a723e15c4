#pragma once
// Loopback stand-in of the maker's fiscal-document reception API for tests and demos, over HTTP
// or HTTPS: POST "/v1/nota" records the body and answers, as set, 201 {"novo":true}, 400 with
// {"mensagem":...} (or the English key "message"), 204, 200 with a body that is not JSON, the
// normal answer late, or any status and body given (a cut answer, a captive portal's page).
#include <memory>
#include <string>
#include <vector>

namespace recepcaonfstandin {

enum class Resposta { Criado, Erro400, Erro400Ingles, SemConteudo, SemJson, Atrasada, Corpo };

struct Configuracao {
    std::string certFile;  // both set: HTTPS
    std::string keyFile;
};

class RecepcaoNFStandIn {
public:
    explicit RecepcaoNFStandIn(Configuracao c = {});
    ~RecepcaoNFStandIn();
    RecepcaoNFStandIn(const RecepcaoNFStandIn&) = delete;
    RecepcaoNFStandIn& operator=(const RecepcaoNFStandIn&) = delete;

    int Porta() const;
    std::string Endereco() const;  // "http://127.0.0.1:<port>" or "https://localhost:<port>"
    void Para();

    // The answer from now on; the text is the error's message (UTF-8) for the 400 answers.
    void DefineResposta(Resposta r, const std::string& mensagem = "");
    void DefineAtraso(int ms);  // Atrasada: the wait before the answer
    // Corpo: this status, body and Content-Type from now on.
    void DefineCorpo(int status, const std::string& corpo, const std::string& tipo);

    std::vector<std::string> Corpos() const;        // bodies of POST /v1/nota, as received
    std::vector<std::string> TiposConteudo() const;  // their Content-Type
    std::vector<std::string> Rotas() const;          // method and path of every request

    struct Estado;

private:
    std::unique_ptr<Estado> e_;
};

} // namespace recepcaonfstandin
