// Index statistics measured again (SET STATISTICS INDEX) for the indexes of some tables.
#include <algorithm>
#include <cctype>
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
    bool unico = false;
    int segmentos = 0;
};

// The active user indexes of the given tables (of every user table when none is given), read
// with the catalogue filtered by table.
std::vector<Indice> Indices(Connection& c, const std::vector<std::string>& tables) {
    std::string sql = "SELECT TRIM(RDB$INDEX_NAME) AS INDICE, TRIM(RDB$RELATION_NAME) AS TABELA,"
                      " COALESCE(RDB$STATISTICS, 0) AS SELETIVIDADE, COALESCE(RDB$UNIQUE_FLAG, 0) AS UNICO,"
                      " COALESCE(RDB$SEGMENT_COUNT, 0) AS SEGMENTOS FROM RDB$INDICES"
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
                 q.FieldByName("SELETIVIDADE").AsFloat(), q.FieldByName("UNICO").AsInteger() == 1,
                 q.FieldByName("SEGMENTOS").AsInteger()};
        if (Simples(i.nome)) r.push_back(std::move(i));
    }
    return r;
}

double Seletividade(Connection& c, const std::string& indice) {
    Query q(c);
    q.SetSQL("SELECT COALESCE(RDB$STATISTICS, -1) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :I");
    q.ParamByName("I").AsString(indice);
    q.Open();
    return q.Eof() ? -1 : q.Fields(0).AsFloat();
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

// Whether a table's figures are stale, measuring one of its unique indexes to learn how many rows
// the table holds now (a walk of that index's keys, far cheaper than a read of the rows): stale
// when another index was never measured on rows (selectivity 0, an empty table's figure) while
// the table holds rows, or when the table holds more than twice the rows it held when they were
// measured. The distinct keys an index counted are at most the rows its table held then, and the
// tools of this system measure a table's indexes together, so the most distinct keys of the other
// indexes stand for those rows. Answers the indexes left to measure.
std::vector<const Indice*> Antigos(Connection& c, const std::vector<const Indice*>& indices, int& medidos,
                                   IndexStatisticsRefusals& recusas) {
    const Indice* sonda = nullptr;
    for (const Indice* i : indices)
        if (i->unico && (!sonda || i->segmentos < sonda->segmentos)) sonda = i;
    if (!sonda) return indices;  // without a unique index the rows cannot be told: all measured
    std::vector<const Indice*> outros;
    for (const Indice* i : indices)
        if (i != sonda) outros.push_back(i);
    if (!MedeUm(c, *sonda, recusas)) return outros;
    ++medidos;
    // Measured inside a caller's transaction, the figure is written when it commits: unknown here.
    const double s = Seletividade(c, sonda->nome);
    if (s < 0) return outros;
    const double linhasAgora = s > 0 ? 1 / s : 0;
    if (linhasAgora == 0) return {};  // an empty table: every figure is an empty table's already
    double linhasEntao = 0;
    for (const Indice* i : outros) {
        if (i->seletividade <= 0) return outros;
        linhasEntao = std::max(linhasEntao, 1 / i->seletividade);
    }
    return linhasAgora > 2 * linhasEntao ? outros : std::vector<const Indice*>{};
}

} // namespace

std::string IndexStatisticsRefusalLine(const IndexStatisticsRefusals& refused) {
    return "Estatísticas dos índices: " + std::to_string(refused.count) + " índice(s) não medido(s) (" +
           refused.reason + "); a manutenção deve rodar como o dono do banco de dados ou SYSDBA.";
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
    for (const auto& tabela : porTabela) {
        const std::vector<const Indice*> antigos = Antigos(c, tabela.second, medidos, recusas);
        std::vector<Indice> medir;
        for (const Indice* i : antigos) medir.push_back(*i);
        medidos += Mede(c, medir, recusas);
    }
    if (refused) *refused = recusas;
    return medidos;
}

} // namespace plat::db
