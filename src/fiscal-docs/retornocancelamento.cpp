// The reading of the legacy cancellation answer, an operation of the NF-e builder that needs the
// event-answer reader of this library (below which the builder's own library sits).
#include "nfe/engine/gerarxmlnfe.h"

#include "core/conexao.h"
#include "fiscal-docs/retornoevento.h"

std::string TClassGerarXmlNfe::FRetornoCancelamento(const std::string& arquivo) {
    auto retorno = TProcessaRetornoEventoXML::Create(TConexao::getInstancia().getConexao(), arquivo);
    const std::string cStat = retorno->GetcStat();
    if (cStat == "135" || cStat == "155") return {};
    return retorno->GetxMotivo();
}
