/*
 * Test helpers that build INSERT text from their arguments and run it straight on the given
 * connection, so a test can lay down its rows in a few short calls before it searches.
 */
#pragma once
// A small catalogue for the search tests: products, stock, branches, locations, accounts.
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace mvtest {

inline void Executa(plat::db::Connection& c, const std::vector<std::string>& comandos) {
    for (const auto& s : comandos) c.ExecuteDirect(s);
}

inline void Produto(plat::db::Connection& c, const std::string& cod, const std::string& desc,
                    const std::string& ref = "", const std::string& ativo = "S", const std::string& extra = "") {
    // The extra argument adds a single column: "DESCRICAO2='arruela de aco'" is cut at its first
    // '=', the left part joining the column list and the right part, quotes included, the values.
    c.ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, ATIVO, PRODBLOQUEADO, GRADE, UNIDADESAIDA" +
                    std::string(extra.empty() ? "" : ", ") + (extra.empty() ? "" : extra.substr(0, extra.find('='))) +
                    ") VALUES ('" + cod + "', '" + desc + "', " + (ref.empty() ? "NULL" : "'" + ref + "'") + ", '" +
                    ativo + "', 'N', 0, 'UN'" + (extra.empty() ? "" : ", " + extra.substr(extra.find('=') + 1)) + ")");
}

inline void Estoque(plat::db::Connection& c, const std::string& emp, const std::string& cod, double q,
                    const std::string& grade = "0000") {
    c.ExecuteDirect("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES ('" + cod +
                    "', '" + emp + "', '" + grade + "', " + std::to_string(q) + ", 0)");
}

} // namespace mvtest
