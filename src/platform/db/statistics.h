#pragma once
// Index statistics. Firebird keeps the selectivity each index had when it was built or last
// measured: an index made while its table was empty keeps an empty table's figure however the
// table grows, and the optimizer then chooses plans that read the whole table.
#include <string>
#include <vector>

namespace plat::db {

class Connection;

// Measures every active index of the given tables again (every user table when none is given;
// names as the catalogue holds them, in any case) with SET STATISTICS INDEX, in the connection's
// active transaction if there is one. An index the user may not measure (on a server, one it does
// not own) is skipped. Answers how many indexes were measured. Call it after
// writes in bulk (a synchronisation that wrote many rows, an import) and as scheduled maintenance.
int RefreshIndexStatistics(Connection& c, const std::vector<std::string>& tables = {});

// The same for the tables whose figures are stale only: an index never measured on rows while its
// table holds rows, or a table that has more than doubled since its indexes were measured. To learn
// that, one unique index of each table is measured (a table without one is measured whole): a walk
// of one index instead of all. Answers how many indexes were measured, that one included. For work
// that runs often and needs sound figures (the return-file run).
int RefreshStaleIndexStatistics(Connection& c, const std::vector<std::string>& tables);

} // namespace plat::db
