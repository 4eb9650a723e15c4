/*
 * Reads and writes salespeople through the generic DAO. Both searches pass their result through
 * Completa, which attaches the branch, while inserir and alterar hand the record straight to the
 * base class.
 */
#include "dav/vendedordao.h"

#include "records/filiais.h"
#include "records/vendas.h"

TVendedorDaoImpl::TVendedorDaoImpl(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "VENDEND", TVendedor::StaticClassInfo()) {}
TVendedorDaoImpl::~TVendedorDaoImpl() = default;

std::unique_ptr<TVendedor> TVendedorDaoImpl::Completa(std::unique_ptr<TVendedor> vendedor) {
    // A search that found nothing stays null and causes no branch lookup.
    if (!vendedor) return vendedor;
    // Created for the first salesperson found, then reused on the same connection.
    if (!filiais_) filiais_ = std::make_unique<TFiliaisDao>(Conexao());
    vendedor->Filial = filiais_->buscar(vendedor->CodEmpresa);
    return vendedor;
}

std::unique_ptr<TVendedor> TVendedorDaoImpl::buscar(const std::string& codigo, bool porCracha) {
    return Completa(RetornaRegistroDe<TVendedor>((porCracha ? "CODBARRASVEND = " : "CODVENDEDOR = ") + Quoted(codigo)));
}

std::unique_ptr<TVendedor> TVendedorDaoImpl::buscarPorIdWeb(const std::string& idWeb) {
    return Completa(RetornaRegistroDe<TVendedor>("COD_VENDEDOR_JAVA = " + Quoted(idWeb)));
}

bool TVendedorDaoImpl::inserir(TVendedor& vendedor) { return Inserir(vendedor); }

bool TVendedorDaoImpl::alterar(const TVendedor& vendedor) {
    return Atualizar(vendedor, "CODVENDEDOR = " + Quoted(vendedor.Codvendedor));
}
