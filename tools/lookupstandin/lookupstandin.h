#pragma once
// Loopback stand-in of the two web lookups, for tests and the demo, over HTTP or HTTPS:
// - postal codes: GET "/api/cep/v1/<code>" answers known codes (200), an unknown one with 404 and
//   two upstream errors; it can be set to answer 400 with an empty error list, 500 with a JSON
//   body, an HTML 502 page, or the address behind a UTF-8 byte-order mark;
// - taxpayer numbers under "/CpfCnpjAPI": POST "/auth/login" checks the body's layout (value
//   quotes at column 20, CR LF), the login name and the computed password, and issues tokens;
//   GET "/v1/person/cpf/<cpf>/<date>" and "/v1/person/cnpj/<cnpj>" check the Bearer token (401
//   without a good one). Query answers can be scripted (one status and message per request,
//   with "detalhes"), and the login can be made to fail. Requests are counted.
// Texts are UTF-8 on the wire, as the real services speak.
#include <memory>
#include <string>
#include <vector>

namespace lookupstandin {

enum class RespostaCep { Normal, Lista400Vazia, Erro500Json, Html502, ComBOM };

struct Configuracao {
    std::string login = "mirvano";
    std::string chave = "MirvanoCpfCnpjAPI4f7K2q9Z/";  // 26 characters
    std::string certFile;  // both set: HTTPS
    std::string keyFile;
};

// One scripted answer to a query.
struct Falha {
    int status = 500;
    std::string mensagem;                 // UTF-8
    std::vector<std::string> detalhes;
    bool json = true;                     // false: the message alone as text/plain
};

class LookupStandIn {
public:
    explicit LookupStandIn(Configuracao c = {});
    ~LookupStandIn();
    LookupStandIn(const LookupStandIn&) = delete;
    LookupStandIn& operator=(const LookupStandIn&) = delete;

    int Porta() const;
    std::string Endereco() const;          // "http(s)://127.0.0.1:<port>"
    std::string EnderecoCep() const;       // ... + "/api"
    std::string EnderecoCpfCnpj() const;   // ... + "/CpfCnpjAPI"
    void Para();

    void DefineRespostaCep(RespostaCep r);
    // Companies answer with an empty phone list while set.
    void CnpjSemTelefones(bool sem);
    // The next queries answer these, in order; then the normal rules again.
    void Roteiro(std::vector<Falha> falhas);
    // Logins fail (401 with this JSON message) while set; "" makes them work again.
    void LoginFalha(const std::string& mensagem);

    int Logins() const;                    // login requests received
    int ConsultasCep() const;
    int ConsultasCpfCnpj() const;
    std::vector<std::string> Senhas() const;          // "senhaCalculada" of each login
    std::vector<std::string> DatasHora() const;       // "dataHora" of each login
    std::vector<std::string> Rotas() const;           // target of every request, as sent (still encoded)
    std::vector<std::string> Autorizacoes() const;    // Authorization of each query ("" none)
    std::vector<std::string> AgentesUsuario() const;  // User-Agent of every request

    struct Estado;

private:
    std::unique_ptr<Estado> e_;
};

// The login body's layout and password as the service checks them.
std::string SenhaEsperada(const Configuracao& c, const std::string& dataHora);

} // namespace lookupstandin
