// Index statistics measured again (SET STATISTICS INDEX) for the indexes of some tables.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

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

struct Indice {
    std::string nome, tabela;
    double seletividade = 0;
};

// The active user indexes of the given tables (of every user table when none is given), read
// with the catalogue filtered by table.
std::vector<Indice> Indices(Connection& c, const std::vector<std::string>& tables) {
    std::string sql = "SELECT TRIM(RDB$INDEX_NAME) AS INDICE, TRIM(RDB$RELATION_NAME) AS TABELA,"
                      " COALESCE(RDB$STATISTICS, 0) AS SELETIVIDADE FROM RDB$INDICES"
                      " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0";
    if (!tables.empty()) {
        sql += " AND RDB$RELATION_NAME IN (";
        for (size_t i = 0; i < tables.size(); ++i) sql += (i ? ", :T" : ":T") + std::to_string(i);
        sql += ")";
    }
    Query q(c);
    q.SetSQL(sql + " ORDER BY 2, 1");
    for (size_t i = 0; i < tables.size(); ++i) q.ParamByName("T" + std::to_string(i)).AsString(Maiusculas(tables[i]));
    std::vector<Indice> r;
    for (q.Open(); !q.Eof(); q.Next()) {
        Indice i{q.FieldByName("INDICE").AsString(), q.FieldByName("TABELA").AsString(),
                 q.FieldByName("SELETIVIDADE").AsFloat()};
        if (Simples(i.nome)) r.push_back(std::move(i));
    }
    return r;
}

// One index measured; a refusal (on a server, a user who does not own the database) is counted
// with its reason and the index left as it is.
bool MedeUm(Connection& c, const Indice& i, IndexStatisticsRefusals& recusas) {
    try {
        c.ExecuteDirect("SET STATISTICS INDEX " + i.nome);
        return true;
    } catch (const DbError& e) {
        if (recusas.count++ == 0) {
            // The database's last line is the cause ("no permission for ALTER access to TABLE X").
            std::string texto = e.what();
            while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
            const std::size_t linha = texto.find_last_of('\n');
            if (linha != std::string::npos) texto.erase(0, linha + 1);
            if (!texto.empty() && texto.front() == '-') texto.erase(0, 1);
            recusas.reason = texto;
        }
        return false;
    }
}

int Mede(Connection& c, const std::vector<Indice>& indices, IndexStatisticsRefusals& recusas) {
    int medidos = 0;
    for (const Indice& i : indices) medidos += MedeUm(c, i, recusas) ? 1 : 0;
    return medidos;
}

// Figures measured on this many rows or more are not checked by counting (Antiga).
constexpr long long kLinhasBastantes = 10000;

// How many rows the table holds, counting no further than `limite`: a read, which any user with the
// right to read the table may do, and which stops once the answer is known.
long long Linhas(Connection& c, const std::string& tabela, long long limite) {
    Query q(c);
    q.SetSQL("SELECT COUNT(*) FROM (SELECT FIRST " + std::to_string(limite) + " 1 AS UM FROM " + tabela + ")");
    q.Open();
    return q.Fields(0).AsInt64();
}

// Whether a table's figures are stale, told by reading them (RDB$INDICES, readable by any user)
// and at most as many of the table's rows as it takes: stale when an index was never measured on
// rows (selectivity 0, an empty table's figure) while the table holds a row, or when the table
// holds more than twice the rows its figures were measured on. The distinct keys an index counted
// are at most the rows its table held then (a unique index's, exactly), and the tools of this
// system measure a table's indexes together, so the most distinct keys of its indexes stand for
// those rows. Nothing is measured to learn it, so a user that may not measure learns it as well as
// the owner, and sound figures are left as they are. Figures measured on kLinhasBastantes rows or
// more are sound as they stand: they already tell a selective index from one that is not, and
// counting the rows of a large table (every row read) would cost each run more than its lookups;
// their drift is the scheduled maintenance's. A table whose name cannot be written in a statement
// cannot be read: taken as stale, its indexes measured (or refused) by their names.
bool Antiga(Connection& c, const std::string& tabela, const std::vector<const Indice*>& indices) {
    if (!Simples(tabela)) return true;
    double linhasEntao = 0;
    for (const Indice* i : indices) {
        if (i->seletividade <= 0) return Linhas(c, tabela, 1) > 0;
        linhasEntao = std::max(linhasEntao, 1 / i->seletividade);
    }
    // Selectivities are stored as floats: a count read back as 999.99 is 1000 rows.
    const long long entao = std::llround(linhasEntao);
    if (entao >= kLinhasBastantes) return false;
    return Linhas(c, tabela, 2 * entao + 1) > 2 * entao;
}

} // namespace

std::string IndexStatisticsRefusalLine(const IndexStatisticsRefusals& refused, const std::string& database,
                                       const std::vector<std::string>& tables) {
    std::string linha = "Estatísticas dos índices: " + std::to_string(refused.count) + " índice(s) não medido(s) (" +
                        refused.reason + "); a manutenção deve rodar como o dono do banco de dados ou SYSDBA";
    if (database.empty()) return linha + ".";
    linha += ": mvdb statistics " + database;
    for (const std::string& t : tables) linha += " " + Maiusculas(t);
    return linha + " --user SYSDBA (senha em MV_DB_PASSWORD).";
}

int RefreshIndexStatistics(Connection& c, const std::vector<std::string>& tables, IndexStatisticsRefusals* refused) {
    IndexStatisticsRefusals recusas;
    const int medidos = Mede(c, Indices(c, tables), recusas);
    if (refused) *refused = recusas;
    return medidos;
}

int RefreshStaleIndexStatistics(Connection& c, const std::vector<std::string>& tables,
                                IndexStatisticsRefusals* refused) {
    const std::vector<Indice> indices = Indices(c, tables);
    std::map<std::string, std::vector<const Indice*>> porTabela;
    for (const Indice& i : indices) porTabela[i.tabela].push_back(&i);
    IndexStatisticsRefusals recusas;
    int medidos = 0;
    for (const auto& [tabela, dela] : porTabela) {
        if (!Antiga(c, tabela, dela)) continue;
        std::vector<Indice> medir;
        for (const Indice* i : dela) medir.push_back(*i);
        medidos += Mede(c, medir, recusas);
    }
    if (refused) *refused = recusas;
    return medidos;
}

} // namespace plat::db
