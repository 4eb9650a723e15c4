#pragma once
// Shared routines of the receivables screens: service orders of an order, accounting-entry
// numbers, the posting period of a branch.
#include <string>

namespace plat::db { class Connection; class Query; }

// The id of the service order closed into this order (its closing's type and number, the order's
// customer and branch), or the empty text. Database failures propagate.
bool RetornaOSPedido(plat::db::Connection& conexao, const std::string& tipoPedido, const std::string& codPedido,
                     const std::string& codCliente, const std::string& codEmpresa, std::string& idOs);

// The next accounting-entry number (G_NLANCCTB) on the query's connection; 0 when anything fails.
int ProximoNumeroLancCtb(plat::db::Query& query);
