/*
 * Opens the CadPContas and CadCtCtb windows through AbreJanelaUnica, passing each one's own
 * variable and name.
 */
#include "backoffice/accounts/ui/aberturacontas.h"

#include "backoffice/accounts/ui/cadctctb.h"
#include "backoffice/accounts/ui/cadpcontas.h"
#include "backoffice/registries/ui/abrejanela.h"

QWidget* AbreTCadPContas() { return AbreJanelaUnica(CadPContas, "CadPContas"); }
QWidget* AbreTCadCtCtb() { return AbreJanelaUnica(CadCtCtb, "CadCtCtb"); }
