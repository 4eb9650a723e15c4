#pragma once
// Wholesale discounts: the rule of a product (PRODUTODESCONTOATACADO) and the values granted to
// the items of an order (VALORESDESCONTOATACADO).
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }
class TValoresdescontoatacado;
class TColValoresdescontoatacado;

class TProdutodescontoatacado : public plat::TPersistent {
    MV_CLASS(TProdutodescontoatacado, plat::TPersistent)
public:
    std::string Codprod;
    std::string Codgrade;
    std::string Codempresa;  // counts only where rules are kept per branch
    int Multiplo = 0;
    double Qtminima = 0;
    double Descunitario = 0;
    double DescPencentual = 0;
};

class TValoresdescontoatacadoDao {
public:
    // Without a connection, the shared one.
    explicit TValoresdescontoatacadoDao(plat::db::Connection* conexao = nullptr);

    bool inserir(const TValoresdescontoatacado& valor);
    // False for a missing or empty list or when an insert reached no row; stops there.
    bool inserirLista(const TColValoresdescontoatacado* lista);
    // True when at least one row went.
    bool excluirPedido(const std::string& codEmpresa, const std::string& codPedido, const std::string& tipoPedido);
    // Replaces the order's stored values (type "55") by the list, each given the order code.
    // With no list object nothing is deleted and the answer is false.
    bool gravar(TColValoresdescontoatacado* lista, const std::string& codPedido, const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};
