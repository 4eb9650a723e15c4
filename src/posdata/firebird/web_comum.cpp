// Helpers of the web-edition data: versions, quoting, identifiers and the update-or-insert of
// one row by its column list.
#include "posdata/firebird/web_comum.h"

#include <cctype>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "sync/sincronizacaojava.h"

namespace web {

// Provides the pieces from which the web data's SQL is built. A Coluna pairs a column name with a
// function that fills its parameter, and GravaLinha first joins the names into a statement and
// then runs those functions. Values thus travel as parameters while names become statement text,
// so a name that does not come from the code has to pass ExigeIdentificador first; Aspas serves
// statements that carry the value inline.
std::string SoDigitos(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (std::isdigit(static_cast<unsigned char>(c))) r += c;
    return r;
}

plat::TDateTime Versao(const std::string& texto) { return sincconv::VersaoTexto(texto); }

std::string TextoVersao(plat::TDateTime momento) { return plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", momento); }

std::string Aspas(const std::string& valor) {
    std::string r = "'";
    for (char c : valor) {
        r += c;
        // The second quote keeps the literal open: D'Avila becomes 'D''Avila'.
        if (c == '\'') r += '\'';
    }
    return r + "'";
}

bool Identificador(const std::string& nome) {
    // The empty test must come first, because the next line reads the first character.
    if (nome.empty() || nome.size() > 63) return false;
    const unsigned char primeiro = static_cast<unsigned char>(nome[0]);
    if (!std::isalpha(primeiro) && primeiro != '_') return false;
    for (char c : nome) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes above 127 are refused before isalnum is asked, so the locale cannot let accented
        // letters through; the first character is checked here again.
        if (u > 127 || (!std::isalnum(u) && c != '_' && c != '$')) return false;
    }
    return true;
}

void ExigeIdentificador(const std::string& nome) {
    if (!Identificador(nome)) throw plat::Exception("Nome de tabela ou campo inválido: " + nome);
}

Coluna Texto(std::string nome, std::string valor) {
    // The function owns its copy of the value, so the column may outlive the caller's string.
    return {std::move(nome), [v = std::move(valor)](plat::db::Param& p) { p.AsString(v); }};
}
Coluna Inteiro(std::string nome, std::int64_t valor) {
    return {std::move(nome), [valor](plat::db::Param& p) { p.AsInt64(valor); }};
}
Coluna Real(std::string nome, double valor) {
    return {std::move(nome), [valor](plat::db::Param& p) { p.AsFloat(valor); }};
}
Coluna Momento(std::string nome, plat::TDateTime valor) {
    return {std::move(nome), [valor](plat::db::Param& p) { p.AsDateTime(valor); }};
}
Coluna Nulo(std::string nome) {
    return {std::move(nome), [](plat::db::Param& p) { p.Clear(); }};
}

void GravaLinha(plat::db::Query& q, const std::string& tabela, const std::vector<Coluna>& colunas,
                const std::vector<Coluna>& chave, bool existe) {
    std::string sql;
    if (existe) {
        sql = "UPDATE " + tabela + " SET ";
        for (std::size_t i = 0; i < colunas.size(); ++i)
            sql += (i ? ", " : "") + colunas[i].nome + " = :P" + colunas[i].nome;
        sql += " WHERE ";
        // An update needs at least one key column, or nothing follows WHERE. A name must not stand
        // in both lists either: SET and WHERE would share one parameter, and the later binding
        // would win.
        for (std::size_t i = 0; i < chave.size(); ++i) sql += (i ? " AND " : "") + chave[i].nome + " = :P" + chave[i].nome;
    } else {
        std::string nomes, valores;
        auto junta = [&](const Coluna& c) {
            nomes += (nomes.empty() ? "" : ", ") + c.nome;
            valores += (valores.empty() ? ":P" : ", :P") + c.nome;
        };
        for (const Coluna& c : chave) junta(c);
        for (const Coluna& c : colunas) junta(c);
        sql = "INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + valores + ")";
    }
    q.SetSQL(sql);
    for (const Coluna& c : chave) c.valor(q.ParamByName("P" + c.nome));
    for (const Coluna& c : colunas) c.valor(q.ParamByName("P" + c.nome));
    q.ExecSQL();
}

} // namespace web
