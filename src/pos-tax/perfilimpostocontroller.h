#pragma once
// Which tax profile applies to a product, branch and operation: the classification-specific
// and segment-specific taxation lines tried in the order the parameters set, the default line
// as the fallback, a line bound to both classification and segment over every other.
#include <memory>
#include <string>

class TPerfilimposto;

class TPerfilImpostoController {
public:
    TPerfilImpostoController() = default;
    virtual ~TPerfilImpostoController() = default;

    static TPerfilImpostoController& getInstancia();

    // Any failure is raised again as "Falha ao retornar dados do Perfil de Imposto para NF. " + cause.
    std::unique_ptr<TPerfilimposto> retornaPerfilImposto(const std::string& codProd, const std::string& codEmpresa,
                                                         const std::string& codOper,
                                                         const std::string& codClassificacao,
                                                         const std::string& codSegmento);
    // The settings flag; false without a settings record.
    bool considerarCSOSNPerfil();

protected:
    // One profile look-up on the shared connection.
    virtual std::unique_ptr<TPerfilimposto> buscar(const std::string& codProd, const std::string& codEmpresa,
                                                   const std::string& codOper, const std::string& codClassificacao,
                                                   const std::string& codSegmento);
};
