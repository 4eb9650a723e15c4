#pragma once
// Loopback stand-in of the collection services, for tests and the demo, over HTTP:
// - our collection REST form (docs/COLLECTION.md) under "/api": POST "/api/oauth/token" checks the
//   Basic client credentials and issues a token; GET "/api/boletos" checks the Bearer token and
//   answers the configured slips in pages of `porPagina` with a continuation index. A scripted
//   status (400 with {"erros":[{"mensagem":...}]}, 401, 503) answers the next query instead;
// - the cooperative bank's SOAP slip service under "/credisis/v2/ws": "?wsdl" serves a service
//   description whose endpoint is the stand-in itself; a POST checks the SOAP action, the header's
//   token and agreement and the body's single buscarBoletos, and answers the `titulos` fixture or
//   the `erros` one as the answer's `boleto` text. The service's other operations (buscarBoleto,
//   alterarBoleto, gerarBoleto, gerarBoletos, baixarBoleto) are checked the same way (action,
//   header, the operation's element in the namespace) and answered with slips and operations that
//   echo the request's fields, or with the `erros` list of CredisisErro.
// Texts are UTF-8 on the wire.
#include <memory>
#include <string>
#include <vector>

namespace cobrancastandin {

struct Boleto {
    std::string nossoNumero, dataRegistro, dataVencimento, estado, dataMovimento, dataCredito;
    double valorOriginal = 0, valorAtual = 0, valorPago = 0;
};

struct Configuracao {
    std::string clientId = "cid";
    std::string clientSecret = "csecret";
    std::string applicationKey = "appkey";
    std::string token = "credisis-token";      // CrediSIS header token
    std::string convenio = "123456";
    std::string ns = "http://ws.credisis.standin/";
};

class CobrancaStandIn {
public:
    explicit CobrancaStandIn(Configuracao c = {});
    ~CobrancaStandIn();
    CobrancaStandIn(const CobrancaStandIn&) = delete;
    CobrancaStandIn& operator=(const CobrancaStandIn&) = delete;

    std::string Endereco() const;         // "http://127.0.0.1:<port>"
    std::string EnderecoRest() const;     // ... + "/api"
    std::string EnderecoWsdl() const;     // ... + "/credisis/v2/ws?wsdl"
    void Para();

    void DefineBoletos(std::vector<Boleto> boletos, int porPagina);
    // A page that promises more answers its own index as the next one (a bank that does not move on).
    void RepeteIndice(bool repete);
    // The next query answers this status (400 with the message in "erros", 401, 503), once.
    void FalhaProxima(int status, const std::string& mensagem = {});
    // CrediSIS: answer the refusal fixture with this message instead of the slips.
    void CredisisErro(const std::string& mensagem);
    // CrediSIS: answer this XML text (UTF-8) as the answer's `boleto`, whatever the slips are.
    void CredisisResposta(const std::string& boletoXml);

    int Tokens() const;
    int Consultas() const;
    std::vector<std::string> Escopos() const;      // scope of each token request
    // CrediSIS: what each POST carried.
    struct Chamada {
        std::string acao, operacao, token, convenio, tipoPeriodo, corpo;
        std::vector<std::string> operacoes;
        bool umBuscarUmBoleto = false;
    };
    std::vector<Chamada> ChamadasCredisis() const;

private:
    struct Estado;
    std::unique_ptr<Estado> e_;
};

} // namespace cobrancastandin
