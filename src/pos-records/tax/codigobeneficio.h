#pragma once
// Fiscal benefit codes (cBenef) per state, product and tax code, the per-state settings of each
// tax code, and the tax codes that admit ICMS relief; with the two decisions built on them:
// which benefit code an item carries and whether it carries ICMS relief.
#include <memory>
#include <string>

#include "pos-records/documents/lista.h"

namespace plat::db { class Connection; }

class TCodigobeneficio {
public:
    std::string Uf;
    std::string Codprod;
    std::string Codigotributario;  // CST without its origin digit (2) or CSOSN (3)
    int Tipocodtributario = 0;     // 0 CST, 1 CSOSN
    std::string Codigobeneficio;
    // Not a column: the code a stored row must hold for an update-only save to change it.
    std::string CodigobeneficioAnterior;
};

class TColCodigobeneficio : public TListaRegistros<TCodigobeneficio> {};

class TCodigobeneficio_config {
public:
    std::string Uf;
    std::string Codigotributario;
    int Tipocodtributario = 0;
    bool Habilitado = false;
    bool Obrigatorio = false;  // a benefit code is mandatory
};

class TCodigobeneficioDAO {
public:
    explicit TCodigobeneficioDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TCodigobeneficio> buscar(const std::string& uf, const std::string& codProd,
                                             const std::string& codigoTributario);
    // Whether that row holds the benefit code (letter case aside).
    bool existe(const std::string& uf, const std::string& codProd, const std::string& codigoTributario,
                const std::string& codigoBeneficio);
    bool inserir(const TCodigobeneficio& registro);
    bool inserirLista(const TColCodigobeneficio& lista);
    bool alterar(const TCodigobeneficio& registro);
    // An empty tax code deletes every row of the state and product.
    bool excluir(const std::string& uf, const std::string& codProd, const std::string& codigoTributario);
    bool excluirLista(const TColCodigobeneficio& lista);

private:
    plat::db::Connection& conexao_;
};

class TCodigobeneficio_configDAO {
public:
    explicit TCodigobeneficio_configDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TCodigobeneficio_config> buscar(const std::string& uf, const std::string& codigoTributario);

private:
    plat::db::Connection& conexao_;
};

class TMotivoDesoneracaoDAO {
public:
    explicit TMotivoDesoneracaoDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The distinct CODIGOS_TRIBUTARIOS values joined by ","; `condicao` is written by the program
    // (WHERE added when missing), blank for all rows.
    std::string codigosTributarios(const std::string& condicao);

private:
    plat::db::Connection& conexao_;
};
