#pragma once
// The index statistics of tables a run wrote in bulk. Firebird keeps the selectivity an index had
// when it was made or last measured; an index made while its table was empty keeps that of an
// empty table, and the optimizer then picks plans as if every lookup matched nothing.
#include <string>
#include <vector>

namespace plat::db {
class Connection;
}

// SET STATISTICS INDEX for every active index of those tables (names in upper case). An index the
// user may not measure (not the owner) is left as it is: the statistics only speed things up.
// Answers how many were measured.
int AtualizaEstatisticasIndices(plat::db::Connection& conexao, const std::vector<std::string>& tabelas);
