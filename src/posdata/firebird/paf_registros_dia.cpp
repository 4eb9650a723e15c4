// The fiscal day's PAF-ECF registers and their mirrors, under the interface's other names for
// them.
#include "posdata/firebird/dmfirebird.h"

bool TDmFireBird::ExcluiRegistrosItensDav(const std::vector<std::unique_ptr<logDav>>& Registros) {
    return GravaLogDav(Registros);
}

int TDmFireBird::BuscaQuantidadeCuponsDia() { return ContaCuponsDia(); }

bool TDmFireBird::BuscaPrimeiroDocumentoDia() { return ExisteMovimentoAposReducaoZ(); }

std::string TDmFireBird::BuscaMd5RegistroA2Dao(int Id) { return BuscaMD5RegistroA2(Id); }

int TDmFireBird::ContaRegistrosSemEspelhoPaf() { return ContaDivergenciasEspelhos(); }

void TDmFireBird::BuscaTotaisIcmsDia(TDadosReducaoZ& Reducao) { AjustaIcmsVendasReducaoZ(Reducao); }

bool TDmFireBird::BuscaRegistroD2(const std::string& NumeroDav) { return VerificaDavPendenteImpressao(NumeroDav); }
