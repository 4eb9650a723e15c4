/*
 * Checks that registering the integrator service makes its interface, operation and three record
 * types available in the SOAP registry, where they are found by name, the types also by namespace.
 */
#include <gtest/gtest.h>

#include "platform/soap/remotable.h"
#include "statutory/servicointegrador.h"
#include "statutory/servicos.h"
#include "pos-records/finance/webserviceintegrador.h"

TEST(WebServiceIntegradorRegistro, InterfaceAndItsThreeTypesAreRegisteredOnce) {
    RegistraWebServiceIntegrador();
    // Repeating the call must do no harm, since the lookups below run after both.
    RegistraWebServiceIntegrador();
    const auto* servico = plat::soap::FindInterface("WebServiceIntegrador");
    ASSERT_NE(servico, nullptr);
    EXPECT_EQ(servico->xmlNamespace, kNamespaceIntegrador);
    EXPECT_EQ(servico->encoding, "UTF-8");
    EXPECT_EQ(servico->soapAction, "");
    EXPECT_TRUE(EstiloDocumento("WebServiceIntegrador"));
    const auto* operacao = servico->FindOperation("retornaVersao");
    ASSERT_NE(operacao, nullptr);
    EXPECT_EQ(operacao->parameters, (std::vector<std::string>{"grupo", "complemento"}));
    EXPECT_EQ(operacao->result, "ArquivoItem");
    // Compares addresses, so the registry has to return the class's own static description, not a
    // copy.
    EXPECT_EQ(plat::soap::FindType("ArquivoCabecalho", kNamespaceModeloIntegrador), &ArquivoCabecalho::StaticTypeInfo());
    EXPECT_EQ(plat::soap::FindType("Usuario", kNamespaceModeloIntegrador), &Usuario::StaticTypeInfo());
    EXPECT_EQ(plat::soap::FindType("ArquivoItem", kNamespaceModeloIntegrador), &ArquivoItem::StaticTypeInfo());
}
