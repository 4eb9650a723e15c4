// The kit record of a sale document. Kept apart from the controller's other operations so that a
// program which never records kits does not link the order records.
#include <memory>

#include "dav/documentokit.h"
#include "devices-interface/controlepdv.h"
#include "platform/base/exception.h"
#include "stock-products/kit.h"
#include "posdata-interface/dmpdvfisc.h"

std::unique_ptr<TDocumentokit> TControlePDV::criaDocumentoKit(const TKitcab& kit, int numero) {
    auto documento = std::make_unique<TDocumentokit>();
    documento->Codempresa = getCodEmpresa();
    documento->Tipodocto = "56";
    documento->Coddocto = getNumeroDocumento();
    documento->Idseqkit = numero > 0 ? numero : sequenciaKit;
    documento->Id_kit = kit.Id_kit;
    documento->Quantidade = kit.Quantidade;
    documento->Pcounitario = kit.Pcounitario;
    documento->Vlrdesconto = kit.Vlrdesconto;
    documento->Vlracrescimo = kit.Vlracrescimo;
    documento->Gravado = false;
    return documento;
}

void TControlePDV::gravaDocumentoKit(TDocumentokit& kit) {
    try {
        TDmPdvFisc* dm = DmPdvFisc();
        plat::db::Connection* conexao = dm ? dm->GetConexao() : nullptr;
        if (!conexao) throw plat::Exception("Nenhum banco de dados foi configurado para este PDV.");
        TDocumentokitDao(*conexao).inserir(kit);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}
