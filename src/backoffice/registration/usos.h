#pragma once
// The usage probes of the small registries (every value bound) and the product-group choice text.
#include <string>
#include <vector>

namespace plat::db { class Connection; }

namespace cadastros {

// A customer has the market segment.
bool FSegmentoEmUso(plat::db::Connection& conexao, const std::string& codSegmento);
// A customer has the status class.
bool FStatusEmUso(plat::db::Connection& conexao, const std::string& codClasCli);
// A salesperson has the work area.
bool PracaVinculada(plat::db::Connection& conexao, const std::string& codPraca);

// The product-group choice: codes separated by "/" (no spaces, no trailing separator).
std::vector<std::string> GruposDoTexto(const std::string& texto);
std::string TextoDosGrupos(const std::vector<std::string>& grupos);
// Ticks a code not in the set (appended) or unticks its first occurrence.
void AlternaGrupo(std::vector<std::string>& grupos, const std::string& codigo);

} // namespace cadastros

// CADUSUA.GERENTE "S" for the user, or one of the top-level users.
bool UsuarioGerente(plat::db::Connection& conexao, const std::string& usuario);
