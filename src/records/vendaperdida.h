#pragma once
// Lost sales (VENDAPERDIDA): what an order asked for and could not be served, with the
// customer's and the product's names.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TVendaPerdida : public plat::TObject {
    MV_CLASS(TVendaPerdida, plat::TObject)
public:
    std::string Codempresa;
    std::string Codpedido;
    std::string Codcliente;
    std::string Cliente;  // code and name: "000123 - NAME"
    std::string Codprod;
    std::string Descricao;
    std::string Codgrade;
    std::string Descricaograde;
    std::string Unidade;
    TDateTime Datapedido;
    TDateTime Datafaturamento;
    double Valorunitario = 0;
    double Quantidadepedida = 0;
    double Quantidadeatendida = 0;
    double Quantidadeperdida = 0;
    double Valorperdido = 0;  // quantity lost x unit value
};

using TColVendaPerdida = plat::TObjectList<TVendaPerdida>;

// What to select; an empty field (or an empty branch list) does not restrict.
struct TFiltroVendaPerdida {
    std::string Codpedido;
    std::string Codcliente;
    std::vector<std::string> Empresas;
};

class TVendaPerdidaDao {
public:
    // Keeps the connection; does not own it.
    explicit TVendaPerdidaDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The rows the filter selects, by branch, order and product, or nothing; database errors
    // pass unchanged.
    std::unique_ptr<TColVendaPerdida> listar(const TFiltroVendaPerdida& filtro);

private:
    plat::db::Connection& conexao_;
};
