// Loaders of parameter tables that other areas bring with their tables (PARAPDV, PARAWEB2,
// PARANFCE, PARAMFE, PARASAT, PARANFSE). CarregaParametros already calls them in their place of
// the order; each area replaces its body here.
#include "posdata/firebird/dmfirebird.h"

void TDmFireBird::CarregaParaWeb2(TParamsEcf&) {}
