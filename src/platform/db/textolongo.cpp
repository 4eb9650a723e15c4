// A write whose text is longer than its column: the engine says only "string right truncation,
// expected length N, actual M", in English and without the column; the clerk reads which field
// and by how much, in Portuguese.
#include <ibase.h>

#include <cctype>

#include "platform/db/fbinternal.h"
#include "platform/text/text.h"

namespace plat::db::detail {

namespace {

bool Palavra(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '"' || c == '.';
}

// The name of a column as written ("T.NOME", "\"Nome\""): its last part, unquoted.
std::string SoONome(std::string nome) {
    if (const auto ponto = nome.rfind('.'); ponto != std::string::npos) nome.erase(0, ponto + 1);
    std::string r;
    for (char c : nome)
        if (c != '"') r += c;
    return r;
}

// The parts of a parenthesised list at `abre` (the offset of its "("), split at its own commas, each
// as its offsets [início, fim); quotes and inner parentheses are passed over. Empty when it does not
// close.
std::vector<std::pair<std::size_t, std::size_t>> Partes(const std::string& sql, std::size_t abre) {
    std::vector<std::pair<std::size_t, std::size_t>> partes;
    int nivel = 0;
    std::size_t inicio = abre + 1;
    for (std::size_t i = abre; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const auto fim = sql.find(c, i + 1);
            if (fim == std::string::npos) return {};
            i = fim;
        } else if (c == '(') {
            ++nivel;
        } else if (c == ')' && --nivel == 0) {
            partes.emplace_back(inicio, i);
            return partes;
        } else if (c == ',' && nivel == 1) {
            partes.emplace_back(inicio, i);
            inicio = i + 1;
        }
    }
    return {};
}

// The column the marker at `marca` of the statement stores into or is compared with: "COLUNA = ?"
// (UPDATE's SET, a WHERE), or the same place of INSERT's column list and VALUES. "" when the
// statement does not say.
std::string ColunaDoMarcador(const std::string& sql, std::size_t marca) {
    std::size_t i = marca;
    while (i > 0 && std::isspace(static_cast<unsigned char>(sql[i - 1]))) --i;
    if (i > 0 && sql[i - 1] == '=' && (i < 2 || (sql[i - 2] != '<' && sql[i - 2] != '>' && sql[i - 2] != '!'))) {
        std::size_t fim = i - 1;
        while (fim > 0 && std::isspace(static_cast<unsigned char>(sql[fim - 1]))) --fim;
        std::size_t inicio = fim;
        while (inicio > 0 && Palavra(sql[inicio - 1])) --inicio;
        return SoONome(sql.substr(inicio, fim - inicio));
    }
    const std::string alto = UpperCase(sql);
    const auto insert = alto.find_first_not_of(" \t\r\n");
    if (insert == std::string::npos || alto.compare(insert, 6, "INSERT") != 0) return {};
    const auto abreColunas = alto.find('(', insert);
    const auto colunas = abreColunas == std::string::npos ? decltype(Partes(sql, 0)){} : Partes(sql, abreColunas);
    if (colunas.empty()) return {};
    const auto values = alto.find("VALUES", colunas.back().second);
    const auto abreValores = values == std::string::npos ? std::string::npos : alto.find('(', values);
    if (abreValores == std::string::npos) return {};
    const auto valores = Partes(sql, abreValores);
    for (std::size_t n = 0; n < valores.size() && n < colunas.size(); ++n)
        if (valores[n].first <= marca && marca < valores[n].second &&
            Trim(sql.substr(valores[n].first, valores[n].second - valores[n].first)) == "?")
            return SoONome(Trim(sql.substr(colunas[n].first, colunas[n].second - colunas[n].first)));
    return {};
}

} // namespace

void Statement::NomeiaTextoLongo(const std::vector<Param>& params, const DbError& e) const {
    constexpr std::int64_t kStringTruncation = 335544914;
    if (!e.HasCode(kStringTruncation) || parsed->block ||
        (stmtType != isc_info_sql_stmt_insert && stmtType != isc_info_sql_stmt_update &&
         stmtType != isc_info_sql_stmt_exec_procedure))
        return;
    for (std::size_t k = 0; k < in.size() && k < serverWidth.size() && k < parsed->slots.size(); ++k) {
        const Param& p = params[static_cast<std::size_t>(parsed->slots[k])];
        if ((p.kind_ != Param::Kind::Text && p.kind_ != Param::Kind::Blob) ||
            (in[k].type != SQL_TEXT && in[k].type != SQL_VARYING))
            continue;
        const std::size_t usado = p.s_.find_last_not_of(' ') + 1;
        if (p.s_.find_last_not_of(' ') == std::string::npos || usado <= serverWidth[k]) continue;
        std::string campo = ColunaDoMarcador(parsed->serverSql, parsed->marks[k]);
        if (campo.empty()) campo = parsed->names[static_cast<std::size_t>(parsed->slots[k])];
        throw DbError((campo.empty() ? std::string("O texto de um campo") : "O texto do campo " + campo) + " tem " + std::to_string(usado) + " caracteres, mais do que os " +
                          std::to_string(serverWidth[k]) + " que ele aceita.",
                      e.Codes(), e.SqlCode(), e.Arguments(), e.OsError());
    }
}

} // namespace plat::db::detail
