#pragma once
// The wholesale-discount rule of a product and grade, for the data module's wholesale pricing.
#include <memory>
#include <string>

#include "core/genericdao.h"

class TProdutodescontoatacado;

class TProdutodescontoatacadoDAO : public TGenericDAO {
public:
    explicit TProdutodescontoatacadoDAO(plat::db::Connection& conexao);
    // The first rule of the product and grade (of the company when filtering by it); nothing
    // when none. Failures reach the caller.
    std::unique_ptr<TProdutodescontoatacado> buscar(const std::string& codProd, const std::string& codGrade,
                                                    bool filtraEmpresa, const std::string& codEmpresa);
    std::unique_ptr<TProdutodescontoatacado> buscarPorCondicao(const std::string& condicao);
};
