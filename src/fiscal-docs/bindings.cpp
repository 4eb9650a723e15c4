/*
 * Gives each fiscal XML document its typed entry point: a file, a text or a new document is bound
 * to its root element and returned as a shared object. The four reply kinds of the integrador
 * share one pair of function bodies, written once as a macro over the IntegradorResposta
 * templates.
 */
#include "fiscal-docs/integrador.h"
#include "fiscal-docs/nfe310.h"
#include "fiscal-docs/soapenvelopenfce.h"

namespace NFe310 {
std::shared_ptr<TXMLNFeType> LoadNFe310(const std::string& fileName) {
    return plat::GetDocBinding<TXMLNFeType>(plat::LoadXMLDocument(fileName), "NFe", TargetNamespace);
}
} // namespace NFe310

namespace IntegradorComando {
std::shared_ptr<TXMLIntegradorType> NewIntegrador() {
    return plat::GetDocBinding<TXMLIntegradorType>(plat::NewXMLDocument("1.0"), "Integrador", "");
}
} // namespace IntegradorComando

// TXMLIntegradorType is looked up inside the namespace named by unidade, so the same body binds a
// different type in each expansion. Each namespace must therefore have that type declared before
// its line below.
#define MV_INTEGRADOR_RESPOSTA(unidade)                                                          \
    namespace unidade {                                                                          \
    std::shared_ptr<TXMLIntegradorType> LoadIntegrador(const std::string& fileName) {            \
        return IntegradorResposta::Load<TXMLIntegradorType>(fileName);                           \
    }                                                                                            \
    std::shared_ptr<TXMLIntegradorType> NewIntegrador() {                                        \
        return IntegradorResposta::New<TXMLIntegradorType>();                                    \
    }                                                                                            \
    }

MV_INTEGRADOR_RESPOSTA(IntegradorRespostaFiscal)
MV_INTEGRADOR_RESPOSTA(IntegradorRespostaPagamento)
MV_INTEGRADOR_RESPOSTA(IntegradorRespostaCartao)
MV_INTEGRADOR_RESPOSTA(IntegradorRespostaNumerica)

namespace SoapEnvelopeNFCe {
std::shared_ptr<TXMLEnvelopeType> GetEnvelope(const std::string& xml) {
    // Takes the XML itself, not a file name as LoadNFe310 does.
    return plat::GetDocBinding<TXMLEnvelopeType>(plat::LoadXMLData(xml), "Envelope", TargetNamespace);
}
} // namespace SoapEnvelopeNFCe
