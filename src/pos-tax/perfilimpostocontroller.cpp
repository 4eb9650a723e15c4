/*
 * Chooses a tax profile by starting from the general one and letting more specific look-ups
 * replace it. The settings say whether classification and segment take part, and two numeric
 * parameters say which is tried first. The loop stops at the first specific profile found, and a
 * last look-up with both codes can still override it.
 */
#include "pos-tax/perfilimpostocontroller.h"

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/text/text.h"
#include "parameters/parametrosbo.h"
#include "records/parametros.h"
#include "records/perfilimposto.h"

TPerfilImpostoController& TPerfilImpostoController::getInstancia() {
    static TPerfilImpostoController instancia;
    return instancia;
}

// The look-ups of retornaPerfilImposto all go through this virtual method, so an override changes
// each of them.
std::unique_ptr<TPerfilimposto> TPerfilImpostoController::buscar(const std::string& codProd,
                                                                 const std::string& codEmpresa,
                                                                 const std::string& codOper,
                                                                 const std::string& codClassificacao,
                                                                 const std::string& codSegmento) {
    return TPerfilimpostoDAO(TConexao::get().getConexao())
        .buscar(codProd, codEmpresa, codOper, codClassificacao, codSegmento);
}

bool TPerfilImpostoController::considerarCSOSNPerfil() {
    auto* config = TParametrosBO::get().getPerfilimpostoConfig();
    return config && config->ConsiderarCSOSNPerfil;
}

std::unique_ptr<TPerfilimposto> TPerfilImpostoController::retornaPerfilImposto(
    const std::string& codProd, const std::string& codEmpresa, const std::string& codOper,
    const std::string& codClassificacao, const std::string& codSegmento) {
    try {
        // The two blank codes ask for the general profile, which stands unless a later look-up
        // finds something; the result is null when none does.
        auto perfil = buscar(codProd, codEmpresa, codOper, "", "");

        auto& parametros = TParametrosBO::get();
        auto* config = parametros.getPerfilimpostoConfig();
        const bool usaClassificacao = config && config->Usaclassificacaofiscal;
        const bool usaSegmento = config && config->Usasegmento;
        // An order of -1 on either side puts classification first when both criteria are in use.
        int ordemClassificacao = -1;
        int ordemSegmento = -1;
        // One pass per criterion in use; with none the loop is not entered and the general profile
        // stands.
        int passadas = 0;
        if (usaClassificacao) {
            ordemClassificacao = TParaDiv::GetCampoInteger(parametros.getParaDiv("ORDEM_CLASFISCAL_PERFIL"));
            ++passadas;
        }
        if (usaSegmento) {
            ordemSegmento = TParaDiv::GetCampoInteger(parametros.getParaDiv("ORDEM_SEGMENTO_PERFIL"));
            ++passadas;
        }

        // With equal orders neither turn qualifies on the first pass; the mark set after it lets
        // the second pass try classification, then segment.
        bool tentou = false;
        for (int i = 0; i < passadas; ++i) {
            // With classification 2 and segment 1, the first pass skips this block and tries the
            // segment; if that finds nothing, the second pass gets here through the mark. With 1
            // and 2, classification is tried first and the segment follows in the same pass.
            if (usaClassificacao &&
                (!usaSegmento || ordemSegmento == -1 || ordemClassificacao < ordemSegmento || tentou)) {
                if (!plat::Trim(codClassificacao).empty()) {
                    if (auto achado = buscar(codProd, codEmpresa, codOper, codClassificacao, "")) {
                        perfil = std::move(achado);
                        break;
                    }
                }
                // Set even when the code is blank and no look-up was made, so that the segment
                // still gets its turn.
                tentou = true;
            }
            if (usaSegmento &&
                (!usaClassificacao || ordemClassificacao == -1 || ordemSegmento < ordemClassificacao || tentou)) {
                if (!plat::Trim(codSegmento).empty()) {
                    if (auto achado = buscar(codProd, codEmpresa, codOper, "", codSegmento)) {
                        perfil = std::move(achado);
                        break;
                    }
                }
            }
            tentou = true;
        }

        // Runs after the loop whatever it found, because a profile bound to both codes outranks
        // one bound to a single code. When it finds nothing, the earlier choice is kept.
        if (usaClassificacao && usaSegmento && !codClassificacao.empty() && !codSegmento.empty()) {
            if (auto achado = buscar(codProd, codEmpresa, codOper, codClassificacao, codSegmento))
                perfil = std::move(achado);
        }
        return perfil;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao retornar dados do Perfil de Imposto para NF. ") + e.what());
    }
}
