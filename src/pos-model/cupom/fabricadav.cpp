#include "pos-model/cupom/fabricadav.h"

#include "core/conexao.h"
#include "dav/clientedao.h"
#include "platform/base/exception.h"
#include "records/vendas.h"

void TFactoryDAV::getTipoVenda(plat::db::Connection& /*conexao*/, int /*tipoVenda*/, std::unique_ptr<ITipoVenda>& escritor) {
    try {
        escritor.reset();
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
