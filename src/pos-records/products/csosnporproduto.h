#pragma once
// The CSOSN of a product by kind of person and operation (CSOSN_PROD).
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TCSOSNPorProduto : public plat::TPersistent {
    MV_CLASS(TCSOSNPorProduto, plat::TPersistent)
public:
    std::string Codcsosn;
    std::string Codprod;
    int Operacao = 0;    // 0 customer in the branch's state, 1 in another
    int Tipopessoa = 0;  // 0 individual, 1 any other customer
    int Padrao = 0;      // 1: the product's default row
};

class TCSOSNPorProdutoDAO {
public:
    explicit TCSOSNPorProdutoDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    // `condicao`: a whole condition beginning with WHERE, written by the program; blank for the
    // table's first row. Nothing when no row.
    std::unique_ptr<TCSOSNPorProduto> buscar(const std::string& condicao);

private:
    plat::db::Connection& conexao_;
};
