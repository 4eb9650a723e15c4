/*
 * Registers one document-style interface with a single operation, then its three model types,
 * through the helper that servicos.cpp shares.
 */
#include "statutory/servicointegrador.h"

#include <mutex>

#include "platform/soap/remotable.h"
#include "statutory/servicos.h"
#include "pos-records/finance/webserviceintegrador.h"

const char* const kNamespaceIntegrador = "urn:WebServiceIntegrador";
const char* const kNamespaceModeloIntegrador = "urn:WebServiceIntegrador.model";

void RegistraWebServiceIntegrador() {
    static std::once_flag feito;
    // If a registration throws, the flag stays unset and the next call runs the whole block again.
    std::call_once(feito, [] {
        RegistraInterfaceDeclarada({"WebServiceIntegrador", kNamespaceIntegrador, "UTF-8", "",
                                    {{"retornaVersao", {"grupo", "complemento"}, "ArquivoItem"}}},
                                   true);
        // The loop takes addresses of static type descriptions, so nothing is copied here.
        for (const auto* t : {&ArquivoCabecalho::StaticTypeInfo(), &Usuario::StaticTypeInfo(),
                              &ArquivoItem::StaticTypeInfo()})
            plat::soap::RegisterType(*t, kNamespaceModeloIntegrador);
    });
}
