/*
 * Runs WS_IMPLEMENT once for each of the three records the header declares.
 */
#include "pos-records/finance/webserviceintegrador.h"

WS_IMPLEMENT(ArquivoCabecalho, plat::soap::TRemotable)
WS_IMPLEMENT(Usuario, plat::soap::TRemotable)
WS_IMPLEMENT(ArquivoItem, plat::soap::TRemotable)
