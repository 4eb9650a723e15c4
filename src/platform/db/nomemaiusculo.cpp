/*
 * Builds the SQL condition of a name search, pairing a LIKE with a STARTING WITH on the pattern's
 * fixed start when it has one.
 */
#include "platform/db/nomemaiusculo.h"

namespace plat::db {

std::string NomeMaiusculo(const std::string& coluna) { return "UPPER(" + coluna + ")"; }

// Without a wildcard the position is npos and the whole pattern comes back; "ANA%" gives "ANA".
std::string InicioFixo(const std::string& padrao) { return padrao.substr(0, padrao.find_first_of("%_")); }

std::string CondicaoIniciaCom(const std::string& coluna, const std::string& padraoSql, const std::string& inicioSql) {
    const std::string nome = NomeMaiusculo(coluna);
    return nome + " starting with " + inicioSql + " and " + nome + " like " + padraoSql;
}

std::string CondicaoNomeIniciaCom(const std::string& coluna, const std::string& padraoSql, const std::string& padrao,
                                  const std::string& parametroInicio,
                                  std::vector<std::pair<std::string, std::string>>& parametros) {
    const std::string inicio = InicioFixo(padrao);
    if (inicio.empty()) return NomeMaiusculo(coluna) + " like " + padraoSql;
    // Stored without the colon that the condition puts before it.
    parametros.emplace_back(parametroInicio, inicio);
    return CondicaoIniciaCom(coluna, padraoSql, ":" + parametroInicio);
}

} // namespace plat::db
