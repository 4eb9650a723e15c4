// The cash checks and the operator lists under the interface's first names: each answers what the
// operation it names answers (the bleed reminder, the bleed against the drawer, the cash session of
// an earlier day left open, the managers' lookup).
#include "posdata/firebird/dmfirebird.h"

bool TDmFireBird::VerificaSangriaObrigatoria() { return VerificaValorMaximoCaixa(); }

bool TDmFireBird::ConfereValorCaixa(double Valor) { return ValidaValorSangria(Valor); }

bool TDmFireBird::VerificaCaixaAnteriorAberto() { return VerificaCaixaDiaAnterior(); }

void TDmFireBird::ConfiguraLookupUsuarios(TDBLookupControl* DBLookupControl) {
    ConfiguraListaUsuarios(DBLookupControl);
}
