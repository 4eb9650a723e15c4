#pragma once
// Kits: a product sold as a bundle of other products (KITCAB header, KITITEM components).
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db
class TProduto;

// One component of a kit. Components of one list read with the catalogue preloaded share the
// product record they name; it goes with the last of them.
class TKititem : public plat::TObject {
public:
    TKititem();
    ~TKititem() override;

    int Id_kit = 0;
    std::shared_ptr<TProduto> Produto;
    std::string Codgrade;
    double Quantidade = 0;
    int MPdoBem = 0;  // 1: the component takes the MP do Bem benefit
};

// Owns its components; an index outside the list answers nothing.
class TColKititem : public plat::TObjectList<TKititem> {
public:
    TKititem* GetItem(int indice) const { return indice < 0 || indice >= Count() ? nullptr : Items(indice); }
    void adicionar(std::unique_ptr<TKititem> item) { Add(std::move(item)); }
};

// A kit header with its sale figures (not columns) and its components as read.
class TKitcab : public plat::TObject {
public:
    TKitcab();
    ~TKitcab() override;

    int Id_kit = 0;
    std::string Codprod;  // the product the kit itself is sold as
    int Tipopreco = 0;
    double Quantidade = 0;
    double Pcounitario = 0;
    double Vlrdesconto = 0;
    double Vlracrescimo = 0;
    std::unique_ptr<TColKititem> Itens;
    int IdKitJava = 0;
    TDateTime Version;
};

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
