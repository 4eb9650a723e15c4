#pragma once
// How the name searches compare a name or description column with what the clerk typed: both
// upper-cased, whatever case another writer (a web import, an older system, a hand-made SQL)
// stored the name in. The column side is the expression the name indexes are computed by
// ("..._MAIUSC" in db/*.added.sql), so a search that starts with the typed text is served by them.
#include <string>
#include <utility>
#include <vector>

namespace plat::db {

// The column as the searches compare it: "UPPER(<coluna>)".
std::string NomeMaiusculo(const std::string& coluna);

// The fixed start of a LIKE pattern: what comes before its first "%" or "_".
std::string InicioFixo(const std::string& padrao);

// The condition that the upper-cased column is like `padraoSql` (the pattern as the statement
// writes it: ":PNOME", ":PDESCRICAO || '%'"), with the pattern's fixed start asked too as STARTING
// WITH `inicioSql` (":PINICIO"): Firebird serves a LIKE on a parameter by no index, a STARTING WITH
// by the index of the upper-cased column. The caller binds the start (`InicioFixo` of the
// pattern's value); a statement whose text stays the same whatever is typed uses this form.
std::string CondicaoIniciaCom(const std::string& coluna, const std::string& padraoSql, const std::string& inicioSql);

// The same condition for a pattern whose value `padrao` is known when the statement is built: its
// start is added to `parametros` as `parametroInicio`; a pattern without a fixed start is asked
// with LIKE alone. A typed text longer than the column is the query's to take (it finds nothing,
// its start bound sent one character past the column, short enough for the index's key).
std::string CondicaoNomeIniciaCom(const std::string& coluna, const std::string& padraoSql, const std::string& padrao,
                                  const std::string& parametroInicio,
                                  std::vector<std::pair<std::string, std::string>>& parametros);

} // namespace plat::db
