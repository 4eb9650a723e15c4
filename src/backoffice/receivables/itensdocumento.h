#pragma once
// The sale order a receivable came from, with its items, date, total and payment terms, as the
// settlement's items view shows them.
#include <string>

namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}

// Fills `itens` (DESCPROD, QTDE, TOTALRATEADO, TOTALPEDIDO, DATAPEDIDO, PRAZO, CODPEDIDO) with the
// items of the order the receivable names; the second reading of the receivable's source number
// is tried only when the first finds nothing. True when a row came back. Arguments are trimmed.
bool CarregaItensDocumento(plat::db::Connection& conexao, const std::string& codEmpresa,
                           const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                           plat::RowSet& itens);
