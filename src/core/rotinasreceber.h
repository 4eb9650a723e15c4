#pragma once
// Shared routines of the receivables screens: service orders of an order, accounting-entry
// numbers, the posting period of a branch.
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; class Query; }

// The accounting-integration switch: while it is on, settlements and returned titles write their
// accounting entries. Nothing in the program turns it on; it starts off.
extern bool UsaIntegracaoContabil;

// The id of the service order closed into this order (its closing's type and number, the order's
// customer and branch), or the empty text. Database failures propagate.
bool RetornaOSPedido(plat::db::Connection& conexao, const std::string& tipoPedido, const std::string& codPedido,
                     const std::string& codCliente, const std::string& codEmpresa, std::string& idOs);

// The next accounting-entry number (G_NLANCCTB) on the query's connection; 0 when anything fails.
int ProximoNumeroLancCtb(plat::db::Query& query);

// True when the branch has no FILIAIS row or the date lies within LANCINICIO..LANCFIM (both
// included, an empty limit does not bind); otherwise the message in an information box and false.
bool VerificaPeriodoLancamentoDbx(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime data,
                                  const std::string& mensagem);
// The same check as the older screens call it.
inline bool VerificaPeriodoLancamento(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime data,
                                      const std::string& mensagem) {
    return VerificaPeriodoLancamentoDbx(conexao, codEmpresa, data, mensagem);
}
