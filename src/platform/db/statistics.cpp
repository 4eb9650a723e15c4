// Index statistics measured again (SET STATISTICS INDEX) for the indexes of some tables.
#include <algorithm>
#include <cctype>

#include "platform/db/statistics.h"

#include "platform/db/db.h"

namespace plat::db {

namespace {

std::string Maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Dialect 1 has no delimited identifiers: a name that is not a plain one cannot be written in
// the statement, and is left as it is.
bool Simples(const std::string& nome) {
    return !nome.empty() && std::isalpha(static_cast<unsigned char>(nome[0])) &&
           std::all_of(nome.begin(), nome.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
           });
}

} // namespace

int RefreshIndexStatistics(Connection& c, const std::vector<std::string>& tables) {
    std::vector<std::string> tabelas;
    for (const std::string& t : tables) tabelas.push_back(Maiusculas(t));
    std::vector<std::string> indices;
    {
        Query q(c);
        q.SetSQL("SELECT TRIM(RDB$INDEX_NAME) AS INDICE, TRIM(RDB$RELATION_NAME) AS TABELA FROM RDB$INDICES"
                 " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 ORDER BY 2, 1");
        for (q.Open(); !q.Eof(); q.Next()) {
            const std::string indice = q.FieldByName("INDICE").AsString();
            const std::string tabela = q.FieldByName("TABELA").AsString();
            if (!tabelas.empty() && std::find(tabelas.begin(), tabelas.end(), tabela) == tabelas.end()) continue;
            if (Simples(indice)) indices.push_back(indice);
        }
    }
    int medidos = 0;
    for (const std::string& i : indices) {
        // On a server only an index's owner (or an administrator) may measure it; the figures only
        // help the optimizer, so an index this user may not measure is left as it is.
        try {
            c.ExecuteDirect("SET STATISTICS INDEX " + i);
            ++medidos;
        } catch (const DbError&) {
        }
    }
    return medidos;
}

} // namespace plat::db
