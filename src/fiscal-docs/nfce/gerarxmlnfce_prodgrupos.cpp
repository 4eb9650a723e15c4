// Medicine and fuel groups of the NFC-e items, through the NF-e item builder.
#include "fiscal-docs/nfce/gerarxmlnfce_prodgrupos.h"

#include "fiscal-docs/nfce/gerarxmlnfce_contexto.h"
#include "fiscal-docs/nfce/gerarxmlnfce_internos.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe_itens.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace nfceinterno {

TGruposProdutoNFCe::TGruposProdutoNFCe(plat::db::Connection& cn, const TContextoNFCe& ctx) : cn_(cn), ctx_(ctx) {}
TGruposProdutoNFCe::~TGruposProdutoNFCe() = default;

const nfeitens::TParametrosItens& TGruposProdutoNFCe::Parametros() {
    if (!par_) par_ = std::make_unique<nfeitens::TParametrosItens>(nfeitens::LerParametros(cn_, ctx_.codEmpresa, ctx_.codOper));
    return *par_;
}

void TGruposProdutoNFCe::Gerar(TDocumentoNFe* doc, plat::db::Query& itens, plat::db::Query& cab, TNoNFe* prod) {
    if (plat::StrToIntDef(plat::Trim(Campo(itens, "TIPOLISTA")), 0) > 0)
        TClassGerarXmlNFCe::GerarMedRastro(cn_, Parametros(), doc, itens, cab, prod);
    if (ctx_.gerarGrupoCombustivel) {
        // The fuel group's consumer state is the recipient's (the issuer's for a walk-in customer).
        TConfiguracaoNFe cfgNFe;
        cfgNFe.TipoAmbiente = ctx_.tpAmb;
        cfgNFe.VersaoLayout = ctx_.layout;
        TContextoNFe ctxNFe(cfgNFe);
        ctxNFe.UFDestinatario = ctx_.ufDest;
        TClassGerarXmlNFCe::GerarComb(cn_, ctxNFe, Parametros(), itens, prod, doc);
    }
}

} // namespace nfceinterno
