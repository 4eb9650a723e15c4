// What reading the authority's answer may cost: an answer of tiny elements is refused by the
// bounded reader before a tree of it costs some forty times its size. Every allocation this
// thread makes (the C++ heap and libxml2's) is counted (support/memoria.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/soap/xmlnode.h"
#include "signer/soap.h"
#include "support/memoria.h"

namespace {

using mvtest::Medida;

} // namespace

TEST(MemoriaRetornoSoap, AnAnswerOfTinyElementsIsRefusedBeforeItCostsMuch) {
    std::string envelope =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeResultMsg "
        "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ versao=\"4.00\">"
        "<cStat>107</cStat>";
    while (envelope.size() < 7u * 1024 * 1024) envelope += "<a/>";
    envelope += "</retConsStatServ></nfeResultMsg></soap12:Body></soap12:Envelope>";
    std::string erro = "(aceita)";
    Medida m;
    try {
        assinatura::RetornoSoap(envelope);
    } catch (const assinatura::FalhaComunicacao& e) {
        erro = e.what();
    }
    EXPECT_EQ(erro.rfind("Resposta do serviço recusada: a resposta tem elementos demais para o seu tamanho", 0), 0u)
        << erro;
    // The bound of the tree, with the answer's own bytes and the parser's buffers beside it.
    const double limite = static_cast<double>(plat::soap::kXmlCustoLivre + (plat::soap::kXmlCustoPorByte + 2) * envelope.size());
    EXPECT_LT(static_cast<double>(m.Pico()), limite) << "pico de " << m.Pico() << " bytes";
}
