#pragma once
// The authority's web services: SOAP 1.2 over HTTPS with the branch's certificate as the client
// certificate and the server checked against the configured CA (never switched off).
#include <stdexcept>
#include <string>

#include "platform/net/transfer.h"

namespace assinatura {

class Certificado;

enum class Servico { Status, Autorizacao, RetAutorizacao, ConsultaProtocolo, RecepcaoEvento };

// The service's namespace ("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"...) and
// the operation named in the SOAP action.
std::string NamespaceServico(Servico s);
std::string OperacaoServico(Servico s);
// The service a request root element goes to ("consStatServ" -> Status...); false when unknown.
bool ServicoDoPedido(const std::string& raiz, Servico& s);

// The envelope of one request: the message XML (its declaration dropped) in nfeDadosMsg; layouts
// before 4.00 also carry the nfeCabecMsg header with cUF and versaoDados.
std::string EnvelopeSoap(Servico s, const std::string& cUF, const std::string& versao, const std::string& mensagem);
// The answer message inside nfeResultMsg, as a document of its own with its XML declaration.
// A SOAP fault or an envelope without it raises FalhaComunicacao with the reason, and so does an
// answer that is no XML or whose tree would cost more than the bound of answers allows
// ("Resposta do serviço recusada: ...").
std::string RetornoSoap(const std::string& envelope);

struct FalhaComunicacao : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The authority's answers are small (a lot's result is tens of kilobytes): the cap keeps a broken
// proxy from costing more. The service may think for a while before it answers, so the silence
// allowed is long, but the whole exchange has a deadline.
struct Conexao {
    const Certificado* certificado = nullptr;
    std::string arquivoCA;  // empty: the system's trusted CAs
    plat::net::TransferLimits limites = {10000, 120000, 8LL * 1024 * 1024, 1024, 0};
    long tempoTotalMs = 300000;
};

// Posts the request to the https URL and returns the answer message (RetornoSoap). Transport
// and TLS failures, HTTP errors without a SOAP answer and faults raise FalhaComunicacao.
std::string ChamaServico(const Conexao& conexao, const std::string& url, Servico s, const std::string& cUF,
                         const std::string& versao, const std::string& mensagem);

// The message without a leading byte-order mark, XML declaration and blanks.
std::string SemDeclaracao(const std::string& xml);

} // namespace assinatura
