/*
 * Picks the object that writes a sale, from the sale type, the DAV parameters and the caller's
 * marker, and reads a customer for the sale. The factory keeps no state: each call builds a new
 * writer on the connection it is given. The customer reader is one shared instance that works on
 * the common connection instead.
 */
#include "sale/fabricadav.h"

#include "core/conexao.h"
#include "dav/clientedao.h"
#include "dav-documents/escritores/dav.h"
#include "dav-documents/escritores/davfaturado.h"
#include "dav-documents/escritores/davorcamento.h"
#include "dav-documents/escritores/davprevenda.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "records/parametros.h"
#include "records/vendas.h"

std::shared_ptr<ITipoVenda> TFactoryDAV::getTipoVenda(plat::db::Connection& conexao, int tipoVenda,
                                                       const TParamdav* parametros, const std::string& marcador) {
    try {
        // Without parameters the choice falls on the plain writers, just as with a reservation
        // flag other than 1.
        const bool online = parametros && parametros->Efetuarreserva == 1;
        // Shared by type 0 and by type 10 when it is not billed, so both fall back to the same
        // pair of writers.
        auto dav = [&]() -> std::shared_ptr<ITipoVenda> {
            if (online) return std::make_shared<TDavOnLine>(conexao, parametros);
            return std::make_shared<TDav>(conexao, parametros);
        };
        switch (tipoVenda) {
        case 0: return dav();
        case 1:
            if (online) return std::make_shared<TDavPreVendaOnLine>(conexao, parametros);
            return std::make_shared<TDavPreVenda>(conexao, parametros);
        case 2: return std::make_shared<TDavOrcamento>(conexao);
        case 6: return std::make_shared<TtpPedido>(conexao, parametros);
        case 10: {
            // Billed only outside PAF-ECF and when the caller marks it; otherwise recorded as a DAV.
            const bool paf = TParamecf::GetUtilizapafecf(TParametrosBO::get().getParamecf()) == "S";
            // For example, type 10 with marker "X" and PAF off is billed; with PAF at "S" or an
            // empty marker it goes to dav().
            if (marcador.empty() || paf) return dav();
            if (online) return std::make_shared<TDavFaturadoOnLine>(conexao);
            return std::make_shared<TDavFaturado>(conexao);
        }
        default: return nullptr;
        }
    } catch (const std::exception& e) {
        // Callers get one exception type, with the cause kept after the prefix.
        throw plat::Exception(std::string("Erro ao obter tipo de venda.\r") + e.what());
    }
}

TClienteBOVenda& TClienteBOVenda::get() {
    static TClienteBOVenda instancia;
    return instancia;
}

std::unique_ptr<TCliente> TClienteBOVenda::getCliente(const std::string& codCliente) {
    return TClienteDao(TConexao::getInstancia().getConexao()).buscar(codCliente);
}
