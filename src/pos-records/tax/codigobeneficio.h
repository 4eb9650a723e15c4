#pragma once
// Fiscal benefit codes (cBenef) per state, product and tax code, the per-state settings of each
// tax code, and the tax codes that admit ICMS relief; with the two decisions built on them:
// which benefit code an item carries and whether it carries ICMS relief.
#include <memory>
#include <string>

#include "pos-records/documents/lista.h"

namespace plat::db { class Connection; }
class TCliente;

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

// Class operations on the shared connection; the logged branch and the parameter cache decide.
class TCodigoBeneficioController {
public:
    static TCodigoBeneficioController& get();

    // In transaction 1 of the shared connection (committed at the end, also when the caller
    // had started it): update-only changes the rows still holding `CodigobeneficioAnterior`;
    // otherwise each item's rows are replaced.
    static bool gravar(const TColCodigobeneficio* lista, bool somenteAlterar);
    // `codigoTributario` carries its origin digit; `tipo` 0 CST, 1 CSOSN.
    static std::string retornaCodigoBeneficio(const std::string& codProd, const std::string& codigoTributario,
                                              int tipo);
    static std::unique_ptr<TCodigobeneficio> buscar(const std::string& uf, const std::string& codProd,
                                                    const std::string& codigoTributario);
    static std::unique_ptr<TCodigobeneficio_config> buscarConfiguracao(const std::string& uf,
                                                                       const std::string& codigoTributario);
};

class TMotivoDesoneracaoController {
public:
    static TMotivoDesoneracaoController& get();

    std::string codigosTributarios(const std::string& condicao);
    // `cst` carries its origin digit; `cliente` may be absent. Values within 0.0001 count as
    // equal. A CST whose 2nd and 3rd characters are not digits fails with a conversion error
    // once it is found in the relief list.
    bool exigeIcmsDesonerado(const std::string& cst, int indicadorOperacao, const TCliente* cliente,
                             double aliqIcms, double percBase, double percAdicional, bool somenteEstado);
};
