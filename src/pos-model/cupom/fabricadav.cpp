#include "pos-model/cupom/fabricadav.h"

#include "core/conexao.h"
#include "dav/clientedao.h"
#include "dav/escritores/dav.h"
#include "platform/base/exception.h"
#include "records/parametros.h"
#include "records/vendas.h"

std::shared_ptr<ITipoVenda> TFactoryDAV::getTipoVenda(plat::db::Connection& conexao, int tipoVenda,
                                                       const TParamdav* parametros, const std::string& marcador) {
    try {
        const bool online = parametros && parametros->Efetuarreserva == 1;
        auto dav = [&]() -> std::shared_ptr<ITipoVenda> {
            (void)online;  // the on-line writer records item by item; until it exists the plain one records
            return std::make_shared<TDav>(conexao, parametros);
        };
        switch (tipoVenda) {
        case 0: return dav();
        case 10: {
            // A billed DAV is billed only outside PAF-ECF; its billing writer is not built yet,
            // so it is recorded as a DAV.
            (void)marcador;
            return dav();
        }
        default: return nullptr;
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter tipo de venda.\r") + e.what());
    }
}

TClienteBO& TClienteBO::get() {
    static TClienteBO instancia;
    return instancia;
}

std::unique_ptr<TCliente> TClienteBO::getCliente(const std::string& codCliente) {
    return TClienteDao(TConexao::getInstancia().getConexao()).buscar(codCliente);
}
