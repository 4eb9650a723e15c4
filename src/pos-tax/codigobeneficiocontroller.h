#pragma once
// Which benefit code an item carries and whether it carries ICMS relief, decided by the logged
// branch's state and regime, the parameter lists and the registers of pos-records/tax.
#include <memory>
#include <string>

#include "pos-records/tax/codigobeneficio.h"

class TCliente;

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

    // While one lives on a thread, the state lists of the parameter table are read once: a
    // document's lines ask for their codes one after another, inside one transaction.
    class TLoteDocumento {
    public:
        TLoteDocumento();
        ~TLoteDocumento();
        TLoteDocumento(const TLoteDocumento&) = delete;
        TLoteDocumento& operator=(const TLoteDocumento&) = delete;

    private:
        bool dono_ = false;  // nested lots share the outer one's answers
    };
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
