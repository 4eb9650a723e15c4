#pragma once
// Kits: a product sold as a bundle of other products (KITCAB header, KITITEM components).
#include <memory>
#include <string>

#include "pos-records/products/kitcab.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TKitcabDao {
public:
    explicit TKitcabDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // Nothing, and no query of KITCAB, on a database without that table.
    std::unique_ptr<TKitcab> buscar(int idKit);
    // "Houve um erro ao consultar o kit pelo código do produto do kit." + CR + cause + CR + class.
    std::unique_ptr<TKitcab> buscarPorIdKitJava(int idKitJava);
    bool inserir(const TKitcab& kit);
    bool alterar(const TKitcab& kit);
    bool excluir(int idKit);

private:
    std::unique_ptr<TKitcab> LeKit(plat::db::Query& q);
    plat::db::Connection& conexao_;
};

class TKititemDao {
public:
    explicit TKititemDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The components whose product is found, in row order; nothing when no row. With preload
    // the branch's catalogue is read once and searched by code instead of one read per row.
    std::unique_ptr<TColKititem> buscarLista(const std::string& condicao, bool resumido, bool preCarregar);
    // The component even when its product is gone (then without product).
    std::unique_ptr<TKititem> buscar(int idKit, const std::string& codProd, const std::string& codGrade);
    bool inserir(const TKititem& item);
    bool alterar(const TKititem& item);
    bool excluir(int idKit, const std::string& codProd, const std::string& codGrade);
    // Whether the order item takes the benefit through exactly one of the order's kits.
    bool usaMPdoBem(const std::string& codPedido, const std::string& codEmpresa, const std::string& codProd,
                    const std::string& codGrade);

private:
    plat::db::Connection& conexao_;
};
