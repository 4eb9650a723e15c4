/*
 * Answers questions about order headers by handing each one to a header data-access object built
 * for that call on the shared connection. The class holds no data of its own, so results depend on
 * the arguments and the database alone.
 */
#include "dav/pedidobo.h"

#include "core/conexao.h"
#include "dav/pedidoc.h"
#include "dav/pedidocdao.h"
#include "platform/text/text.h"

TPedidoBO& TPedidoBO::getInstancia() {
    // The language builds this local once, at the first call, even when several threads arrive
    // together.
    static TPedidoBO instancia;
    return instancia;
}

bool TPedidoBO::existePedidoImportado(const std::string& codEmpresa, const std::string& tipoPedido,
                                      const std::string& codPedido, bool ignorarTipo55) {
    TPedidocDaoImpl dao(TConexao::get().getConexao());
    return dao.existePedidoImportado(codEmpresa, tipoPedido, codPedido, ignorarTipo55);
}

bool TPedidoBO::possuiNFeVinculada(const std::string& codEmpresa, const std::string& tipoPedido,
                                   const std::string& codPedido) {
    TPedidocDaoImpl dao(TConexao::get().getConexao());
    return dao.possuiNFeVinculada(codEmpresa, tipoPedido, codPedido);
}

std::unique_ptr<TPedidoc> TPedidoBO::buscarPedido(const std::string& codEmpresa, const std::string& tipoPedido,
                                                  const std::string& codPedido, const std::string& clausulaItens,
                                                  int modoDevolucao) {
    if (plat::Trim(codEmpresa).empty() || plat::Trim(tipoPedido).empty() || plat::Trim(codPedido).empty())
        return nullptr;
    TPedidocDaoImpl dao(TConexao::get().getConexao());
    // The fixed arguments ask for the lines, inactive ones included, set no TIPODAV filter and
    // leave the lost-sales list unloaded.
    return dao.buscar(codEmpresa, tipoPedido, codPedido, true, "", false, clausulaItens, modoDevolucao, false);
}
