/*
 * Registers the factory that builds this device under the name "TControleNFCe", passing on the
 * connection when the arguments carry one.
 */
#include "fiscal-docs/danfe/controlenfcecompleto.h"

#include "devices/registrodispositivos.h"

TControleNFCeCompleto::~TControleNFCeCompleto() = default;

void RegistraControleNFCeCompleto() {
    RegistraClasseDispositivo("TControleNFCe", [](const TArgumentosDispositivo& a) -> std::unique_ptr<TJixImp> {
        auto d = std::make_unique<TControleNFCeCompleto>();
        if (a.conexao) d->setConexaoNFCe(a.conexao, nullptr);
        return d;
    });
}
