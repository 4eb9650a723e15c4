#pragma once
// MD5 mirrors of the DAV-family order headers and items, and the data access of the tabulated
// freights of an order. Each object keeps the caller's connection and works inside its
// transaction; a rejected write raises "Ocorreu um erro ao tentar <inserir|atualizar|apagar> os
// dados da <class>." CR "Motivo: " + the database's message.
#include <memory>
#include <string>

#include "dav/davpvdao.h"

class TEspelhopedidoc {
public:
    std::string Codempresa;
    std::string Tipopedido;
    std::string Codpedido;
    std::string Codcliente;
    std::string Md5;
};

class TEspelhopedidoi {
public:
    std::string Codempresa;
    std::string Tipopedido;
    std::string Codpedido;
    std::string Codprod;
    std::string Codgrade;
    int Sequencia = 0;
    std::string Md5;
};

class TEspelhopedidocDaoImpl : public TDavpvDao {
public:
    explicit TEspelhopedidocDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TEspelhopedidocDaoImpl") {}
    bool inserir(const TEspelhopedidoc& espelho);
    // The MD5 and the customer, by the key.
    bool alterar(const TEspelhopedidoc& espelho);
    bool excluir(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido);
};

class TEspelhopedidoiDaoImpl : public TDavpvDao {
public:
    explicit TEspelhopedidoiDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TEspelhopedidoiDaoImpl") {}
    std::unique_ptr<TEspelhopedidoi> buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                            const std::string& codPedido, const std::string& codProd,
                                            const std::string& codGrade, int sequencia);
    // A failure raises "Erro ao obter registro de espelho do item." CR + cause.
    std::unique_ptr<TEspelhopedidoi> buscarEspelho(const TEspelhopedidoi& espelho);
    bool inserir(const TEspelhopedidoi& espelho);
    bool alterar(const TEspelhopedidoi& espelho);
    bool excluir(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                 const std::string& codProd, const std::string& codGrade, int sequencia);
    // A failure raises "Erro ao deletar espelho do item." CR + cause.
    bool excluirEspelho(const TEspelhopedidoi& espelho);
};

class TPedidocfretesDaoImpl : public TDavpvDao {
public:
    explicit TPedidocfretesDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TPedidocfretesDaoImpl") {}
    // The order's freights in the database's order, or nothing.
    std::unique_ptr<TColPedidocfretes> buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                              const std::string& codPedido);
    bool inserir(const TPedidocfretes& frete);
    // False at the first freight not inserted (the rest are not inserted); True for an empty list.
    bool inserirLista(const TColPedidocfretes& fretes);
    bool excluir(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                 const std::string& codLocal);
};
