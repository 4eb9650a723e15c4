#pragma once
// What a misbehaving SOAP service does at its endpoint (its WSDL served sound by the test), and the
// transport failure each client must end in: one table for every client of such a service.
#include <string>
#include <vector>

#include "platform/soap/soapclient.h"
#include "support/hostilepeer.h"

namespace hostil {

struct CasoSoap {
    std::string nome;
    Comportamento servico;
    plat::soap::ETransportError::Kind tipo;
    bool tls = false;  // the WSDL over https naming an http endpoint
};

// `outroServidor`: a URL on another host, for the redirect; `ns` and `resposta`: the operation's
// answer element (cut in half for the truncated envelope); `outraResposta`: a sound answer of another
// operation of the service.
inline std::vector<CasoSoap> CasosSoap(const std::string& outroServidor, const std::string& ns,
                                       const std::string& resposta, const std::string& outraResposta) {
    using K = plat::soap::ETransportError::Kind;
    Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html><body>Portal de acesso</body></html>";
    Resposta cortada;
    cortada.tipo = "text/xml";
    cortada.corpo = plat::soap::BuildResponseEnvelope(ns, plat::soap::XmlNode(resposta));
    cortada.corpo.resize(cortada.corpo.size() / 2);
    cortada.cortada = true;
    Resposta outra;
    outra.tipo = "text/xml";
    outra.corpo = plat::soap::BuildResponseEnvelope(ns, plat::soap::XmlNode(outraResposta));
    return {
        {"corpo sem fim", Comportamento::De(Ataque::CorpoSemFim), K::TooLarge},
        {"gota a gota", Comportamento::De(Ataque::GotaAGota), K::Timeout},
        {"silêncio", Comportamento::De(Ataque::Silencio), K::Timeout},
        {"enxurrada de cabeçalhos", Comportamento::De(Ataque::EnxurradaCabecalho), K::Protocol},
        {"fecha sem resposta", Comportamento::De(Ataque::FechaSemResposta), K::Protocol},
        {"fecha ao conectar", Comportamento::De(Ataque::FechaAoConectar), K::Protocol},
        {"redireciona a outro servidor", Comportamento::Redireciona(outroServidor), K::Http},
        {"página html com 200", Comportamento::Com(html), K::Protocol},
        {"envelope cortado", Comportamento::Com(cortada), K::Protocol},
        {"resposta de outra operação", Comportamento::Com(outra), K::Protocol},
        {"wsdl https com serviço em http", Comportamento::Com(outra), K::Scheme, true},
    };
}

} // namespace hostil
