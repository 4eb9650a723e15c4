#pragma once
// Index statistics. Firebird keeps the selectivity each index had when it was built or last
// measured: an index made while its table was empty keeps an empty table's figure however the
// table grows, and the optimizer then chooses plans that read the whole table.
#include <string>
#include <vector>

namespace plat::db {

class Connection;

// What a refresh could not measure: on a server only the database's owner (or SYSDBA) may measure
// its indexes, and another user is refused each one. The figures only help the optimizer, so the
// refresh goes on, but its caller says how many were left and why.
struct IndexStatisticsRefusals {
    int count = 0;
    std::string reason;  // the database's cause of the first refusal (its last line)
};

// The advice a refusal is reported with.
inline constexpr const char* kIndexStatisticsAdvice = "run as the database's owner or SYSDBA";
// The line the programs' logs give refusals: "Estatísticas dos índices: N índice(s) não medido(s)
// (<reason>); a manutenção deve rodar como o dono do banco de dados ou SYSDBA." With a database,
// the line ends with the maintenance command that measures them instead of the full stop:
// "...SYSDBA: mvdb statistics <database> [TABLE...] --user SYSDBA (senha em MV_DB_PASSWORD)."
std::string IndexStatisticsRefusalLine(const IndexStatisticsRefusals& refused, const std::string& database = "",
                                       const std::vector<std::string>& tables = {});

// Measures every active index of the given tables again (every user table when none is given;
// names as the catalogue holds them, in any case) with SET STATISTICS INDEX, in the connection's
// active transaction if there is one. An index the database refuses to measure is counted in
// `refused` (when given) and left as it is. Answers how many indexes were measured. Call it after
// writes in bulk (a synchronisation that wrote many rows, an import) and as scheduled maintenance.
int RefreshIndexStatistics(Connection& c, const std::vector<std::string>& tables = {},
                           IndexStatisticsRefusals* refused = nullptr);

// The same for the tables whose figures are stale only: an index never measured on rows while its
// table holds rows, or a table that holds more than twice the rows its indexes were measured on
// (the most distinct keys of its indexes) when those were fewer than ten thousand. That is learnt
// by reading, which any user may: the figures, and the table's rows up to one past twice that many
// (a row, for an index never measured); figures measured on ten thousand rows or more are sound
// as they stand, and nothing of their table is read (their drift is the scheduled maintenance's).
// Sound figures are left as they are and asked nothing, so a user that may not measure is refused
// only stale ones. Answers how many indexes were measured; refusals as above. For work
// that runs often and needs sound figures (the return-file run).
int RefreshStaleIndexStatistics(Connection& c, const std::vector<std::string>& tables,
                                IndexStatisticsRefusals* refused = nullptr);

} // namespace plat::db
