#pragma once
// Loopback stand-in of the maker's NFC-e query API for tests and demos: OAuth2 password grant on
// "/oauth/token" (Basic client credentials and form fields checked, tokens with a settable
// lifetime) and "/api/consultarNFCe" (bearer checked, the XML answered in Base64). It can answer
// 201, 202 or 500, a body that is not JSON, an empty xmlNota, late, or not at all; it counts token
// requests and records the bodies it received.
#include <memory>
#include <string>
#include <vector>

namespace nfceapistandin {

enum class Resposta { Normal, Status201, Status202, Status500, JsonInvalido, XmlVazio, Atrasada, Nenhuma };

struct Configuracao {
    std::string usuario = "usuario";
    std::string senha = "senha";
    std::string cliente = "cliente@teste";
    std::string segredo = "segredo";
    int expiresIn = 3600;   // seconds
    std::string xml = "<nfeProc/>";
    int atrasoMs = 0;       // Atrasada: the wait before the answer
};

class NfceApiStandIn {
public:
    explicit NfceApiStandIn(Configuracao c = {});
    ~NfceApiStandIn();
    NfceApiStandIn(const NfceApiStandIn&) = delete;
    NfceApiStandIn& operator=(const NfceApiStandIn&) = delete;

    int Porta() const;
    std::string Endereco() const;  // "http://127.0.0.1:<port>"
    void Para();                   // stops listening (connections are then refused)

    void DefineResposta(Resposta r);
    void DefineExpiresIn(int segundos);
    void DefineXml(const std::string& xml);
    void DefineAtraso(int ms);

    int PedidosDeToken() const;
    int Consultas() const;                       // queries that reached the route
    std::vector<std::string> CorposToken() const;
    std::vector<std::string> CorposConsulta() const;
    std::vector<std::string> AutorizacoesConsulta() const;  // "authorization" of each query

    struct Estado;

private:
    std::unique_ptr<Estado> e_;
};

std::string Base64(const std::string& bytes);

} // namespace nfceapistandin
