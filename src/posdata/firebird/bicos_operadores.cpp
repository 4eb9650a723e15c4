// Nozzles, encerrantes and fuellings, the shift's surcharges and the operators, under the
// interface's other names for them.
#include "platform/datetime/datetime.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"

// The last two arguments change places on the way: RegistraFalhaBico takes the flag before the
// date. The double is wrapped as a TDateTime explicitly.
bool TDmFireBird::AtualizaStatusBico(const std::string& CodBico, const std::string& ImprimirAlerta,
                                     double DataHoraFalha, bool RegistraFalha) {
    return RegistraFalhaBico(CodBico, ImprimirAlerta, RegistraFalha, plat::TDateTime(DataHoraFalha));
}

// Lists what BuscaBicosComFalha finds for the date, that is, nozzles with a failure rather than a
// plain list of nozzles.
std::unique_ptr<TColBicos> TDmFireBird::ListaBicos(double Data) { return BuscaBicosComFalha(plat::TDateTime(Data)); }

double TDmFireBird::BuscaEncerranteBico(const std::string& CodBico) { return BuscaUltimoEncerranteBico(CodBico); }

// The result is that of VerificaDescontinuidadeEncerrante, which receives the fuelling and the
// previous reading unchanged.
bool TDmFireBird::GravaDescontinuidadeEncerrante(TAbastecimento* Abastecimento, double EncerranteAnterior) {
    return VerificaDescontinuidadeEncerrante(Abastecimento, EncerranteAnterior);
}

// DataHora goes in as well as out: its incoming value seeds the local date handed to the lookup,
// and the local is copied back afterwards. If the lookup throws, DataHora keeps the caller's
// value, because the copy is never reached.
void TDmFireBird::BuscaAbastecimentoNota(const std::string& NumNF, const std::string& Serie, const std::string& CodBico,
                                         const std::string& CodProd, const std::string& CodGrade, int IdItem,
                                         std::string& Hora, double& DataHora) {
    plat::TDateTime data(DataHora);
    BuscaDataHoraAbastecimento(data, Hora, NumNF, Serie, CodBico, CodProd, CodGrade, IdItem);
    DataHora = data.value;
}

// Shift and operator pass through as they are; only the date needs converting.
double TDmFireBird::BuscaTotalAcrescimos(const std::string& CodTurno, const std::string& CodOperador,
                                         double DataMovimento) {
    return RetornaAcrescimoTurno(CodTurno, CodOperador, plat::TDateTime(DataMovimento));
}

bool TDmFireBird::VerificaUsuarioAtivo(const std::string& CodOperador) { return VerificaOperadorAtivo(CodOperador); }

int TDmFireBird::GravaMovLogPdv(const std::string& Tabela, const std::string& Chave, const std::string& Sistema,
                                const std::string& Quem, const std::string& Acao, const std::string& Detalhe,
                                TOperador* Operador) {
    return GravaLogOperacaoSupervisor(Tabela, Chave, Sistema, Quem, Acao, Detalhe, Operador);
}
