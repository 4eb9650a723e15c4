#pragma once
// Data access of the product complement per branch and grade (COMPPROD).
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"
#include "pos-records/products/compprod.h"

namespace plat::db { class Connection; }

using TColCompprod = plat::TObjectList<TCompprod>;

class TCompprodDaoImpl {
public:
    explicit TCompprodDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    // DescricaoGrade stays empty: the business objects set it.
    std::unique_ptr<TCompprod> buscar(const std::string& codProd, const std::string& codEmpresa,
                                      const std::string& codGrade);
    bool inserir(const TCompprod& compprod);
    // True also when no row matched.
    bool alterar(const TCompprod& compprod);
    // The rows of the product and branch whose grade is "0000" or an active grade of the product:
    // nothing when the branch has no row at all, an empty list when every row was dropped.
    // Failures raise "Erro ao buscar coleção de compprod." + CR + the cause.
    std::unique_ptr<TColCompprod> buscarLista(const std::string& codProd, const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};
