#pragma once
// Data access of the grades (GRADE), subgrades (SUBGRADE) and product grades (PRODGRADE).
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "platform/rtti/rtti.h"
#include "records/grade.h"

namespace plat::db { class Connection; }

// Owns its items.
class TColGrade : public plat::TObjectList<TGrade> {
public:
    TGrade* GetItem(int indice) const { return Items(indice); }
};

class TGradeDaoImpl : public TGenericDAO {
public:
    explicit TGradeDaoImpl(plat::db::Connection& conexao);

    std::unique_ptr<TGrade> buscar(const std::string& codGrade);
    // `condicao` is written by the program (the synchroniser: "COD_GRADE_JAVA = " + an integer).
    std::unique_ptr<TGrade> buscarPorCondicao(const std::string& condicao);
    bool inserir(TGrade& grade);
    bool alterar(const TGrade& grade);
    // The product's active grades; nothing when none.
    std::unique_ptr<TColGrade> buscarGradesProduto(const std::string& codProd);
};

class TSubgradeDaoImpl {
public:
    explicit TSubgradeDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TSubgrade> buscar(const std::string& codSubgrade);
    std::unique_ptr<TSubgrade> buscarPorTipo(const std::string& codSubgrade, int tipoDivisao);

private:
    plat::db::Connection& conexao_;
};

// One PRODGRADE row: a grade a product is offered in.
class TProdgrade : public plat::TPersistent {
    MV_CLASS(TProdgrade, plat::TPersistent)
public:
    std::string Codprod;
    std::string Codgrade;
    std::string Codbarra;
    double Precograde = 0;
    std::string Codgradebaixar;
    std::string Ativa;  // "S": active for the product
    int Idprodgradeecom = 0;
    int Ecommerce = 0;
};

class TProdgradeDaoImpl {
public:
    explicit TProdgradeDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Inactive rows too.
    std::unique_ptr<TProdgrade> buscar(const std::string& codProd, const std::string& codGrade);
    bool inserir(const TProdgrade& prodgrade);
    // True also when no row matched.
    bool alterar(const TProdgrade& prodgrade);
    bool excluir(const std::string& codProd, const std::string& codGrade);

private:
    plat::db::Connection& conexao_;
};
