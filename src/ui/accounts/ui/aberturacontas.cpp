/*
 * Opens the accounts windows through AbreJanelaUnica and hands the resulting widget to the caller.
 */
#include "ui/accounts/ui/aberturacontas.h"

#include "ui/accounts/ui/cadctctb.h"
#include "ui/accounts/ui/cadpcontas.h"
#include "ui/registries/ui/abrejanela.h"

QWidget* AbreTCadPContas() { return AbreJanelaUnica(CadPContas); }
QWidget* AbreTCadCtCtb() { return AbreJanelaUnica(CadCtCtb); }
