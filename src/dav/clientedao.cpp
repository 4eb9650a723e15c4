#include "dav/clientedao.h"

#include "core/genericdao.h"
#include "records/vendas.h"

std::unique_ptr<TCliente> TClienteDao::buscar(const std::string& codCliente) {
    TParametrosSql parametros{{"PCODCLIENTE", plat::Variant(codCliente)}};
    TGenericDAO clientes(conexao_, "CLIENTE", TCliente::StaticClassInfo());
    std::unique_ptr<TCliente> cliente = clientes.RetornaRegistroDe<TCliente>("CODCLIENTE = :PCODCLIENTE", parametros);
    if (!cliente) return nullptr;
    TGenericDAO complementos(conexao_, "COMPCLIE", TCompclie::StaticClassInfo());
    cliente->Compclie = complementos.RetornaRegistroDe<TCompclie>("CODCLIENTE = :PCODCLIENTE", parametros);
    return cliente;
}
