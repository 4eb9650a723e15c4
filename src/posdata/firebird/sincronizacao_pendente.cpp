// What the web edition has still to receive, under the interface's other names for it.
#include "platform/data/dataset.h"
#include "posdata/firebird/dmfirebird.h"

bool TDmFireBird::ExistemDocumentosDavNaoSincronizados(const std::string& CodEmpresa, const std::string& CodDav) {
    return ExisteDocumentoDav(CodEmpresa, CodDav);
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::ListaNFCeNaoSincronizadas() { return ListaNotasNaoSincronizadas(); }

bool TDmFireBird::ExistemNFCeNaoSincronizadas() { return ExistemNotasNaoSincronizadas(); }
