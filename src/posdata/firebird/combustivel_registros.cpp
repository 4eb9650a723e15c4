// The fuel station's records under the interface's first names: the previous encerrante check of
// a fuelling, the nozzle's pending fuellings, the encerrante discontinuities and fuelling mirrors,
// the electronic-board replacements and the fuellings still to be sold. Each answers through the
// one body of the operation it names.
#include <memory>
#include <string>

#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"

bool TDmFireBird::BuscaEncerranteAnterior(TAbastecimento* Abastecimento, bool& Salto, double& EncerranteAnterior) {
    return VerificaEncerranteAbastecimento(Abastecimento, Salto, EncerranteAnterior);
}

bool TDmFireBird::ExistemAbastecimentosBico(const std::string& CodBico) { return ExisteAbastecimentoPendente(CodBico); }

bool TDmFireBird::IncluiDescontinuidadeEncerrante(TDescontinuidadeEncerrante& Registro) {
    return InsereDescontinuidadeEncerrante(&Registro);
}

bool TDmFireBird::SalvaEspelhosAbastecimentos() { return GeraEspelhoAbastecimentos(); }

void TDmFireBird::SalvaSubstituicaoPlaca(TRegistroSubst_placa_eletronica* Registro) {
    GravaSubstPlacaEletronica(Registro);
}

void TDmFireBird::ExcluiSubstituicaoPlaca(const TChaveSubst_placa_eletronica& Chave) {
    ExcluiSubstPlacaEletronica(Chave);
}

void TDmFireBird::ConfiguraColunasSubstPlaca(TDBGrid* Grade) { ConfiguraColunasSubstPlacaEletronica(Grade); }

std::unique_ptr<TColAbastecimento> TDmFireBird::ListaAbastecimentos() { return BuscaAbastecimentosFaltantes(); }
