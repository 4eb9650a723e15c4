#pragma once
// The groups an NFC-e item carries inside prod for special goods: a medicine's batches (rastro)
// and registration (med), a fuel's ANP group (comb). Written by the NF-e item builder's own
// routines; the NF-e item parameters they read are loaded only when a note has such an item, so
// an ordinary sale pays nothing for them.
#include <memory>

#include "fiscal-docs/nfce/gerarxmlnfce.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db
namespace nfeitens {
struct TParametrosItens;
}
struct TContextoNFCe;

namespace nfceinterno {

class TGruposProdutoNFCe {
public:
    TGruposProdutoNFCe(plat::db::Connection& cn, const TContextoNFCe& ctx);
    ~TGruposProdutoNFCe();
    TGruposProdutoNFCe(const TGruposProdutoNFCe&) = delete;
    TGruposProdutoNFCe& operator=(const TGruposProdutoNFCe&) = delete;

    // Appends to prod (already in det, after nItemPed) the medicine groups when the product is on a
    // medicine list (TIPOLISTA above 0) and, with the branch's fuel switch on, the fuel group.
    // Raises with the NF-e builder's texts (a fuel CFOP without an ANP code).
    void Gerar(TDocumentoNFe* doc, plat::db::Query& itens, plat::db::Query& cab, TNoNFe* prod);

private:
    const nfeitens::TParametrosItens& Parametros();

    plat::db::Connection& cn_;
    const TContextoNFCe& ctx_;
    std::unique_ptr<nfeitens::TParametrosItens> par_;
};

} // namespace nfceinterno
