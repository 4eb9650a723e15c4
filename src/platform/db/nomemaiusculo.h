#pragma once
// How the name searches compare a name or description column with what the clerk typed: both
// upper-cased, whatever case another writer (a web import, an older system, a hand-made SQL)
// stored the name in. The column side is the expression the name indexes are computed by
// ("..._MAIUSC" in db/*.added.sql), so a search that starts with the typed text is served by them.
#include <cstddef>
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
// start is added to `parametros` as `parametroInicio` (typed as `tipoInicio` when given, as a
// pattern longer than the column is: "VARCHAR(200)"); a pattern without a fixed start is asked
// with LIKE alone.
std::string CondicaoNomeIniciaCom(const std::string& coluna, const std::string& padraoSql, const std::string& padrao,
                                  const std::string& parametroInicio,
                                  std::vector<std::pair<std::string, std::string>>& parametros,
                                  const std::string& tipoInicio = {});

// The typed text of a name search may be longer than its column (a paste, a scanned line): its
// parameters get a type of their own, wider than any name column, so that such a text finds nothing
// instead of ending in the engine's truncation; past that width the text is cut.
inline constexpr std::size_t kLarguraTextoNome = 200;
// The parameter `parametroSql` (":PNOME") typed that wide: "CAST(:PNOME AS VARCHAR(200))".
std::string TextoNomeSql(const std::string& parametroSql);
// That type, for `CondicaoNomeIniciaCom`'s `tipoInicio`: "VARCHAR(200)".
std::string TipoTextoNome();
// A pattern ("TEXT%") cut to that width, a final "%" kept.
std::string CortaTextoNome(const std::string& padrao);

} // namespace plat::db
