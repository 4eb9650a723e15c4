/*
 * Builds the statement text and parameter list of the supplier and manufacturer searches without
 * touching a database. MontaConsultaFornece turns the configured column list into a select with
 * just the joins those columns need, and its baseSql is the text MontaSqlPesqFornece extends with
 * the condition and the order. Typed text is put in `parametros`, so the caller has to bind every
 * pair by name before opening the statement.
 */
#include "backoffice/lookups/pesqfornecesql.h"

#include "platform/db/nomemaiusculo.h"
#include "platform/text/text.h"

namespace {

// Expects upper-cased input: "CIDADE" passes, while "Cidade", "A.B", "1A" and anything over 31
// characters do not.
bool NomeDeColuna(const std::string& n) {
    if (n.empty() || n.size() > 31 || (n[0] >= '0' && n[0] <= '9')) return false;
    for (char c : n)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
    return true;
}

} // namespace

TConsultaFornece MontaConsultaFornece(const std::optional<std::string>& campos) {
    TConsultaFornece c;
    if (!campos) {
        c.baseSql = " select Nome, CodFornec, NomeFantasia, CGCCPF from Fornece ";
        c.colunas = {"NOME", "NOMEFANTASIA", "CODFORNEC", "CGCCPF"};
        return c;
    }
    // A row with an empty list still counts as configured: the select then holds CODFORNEC alone
    // and `colunas` stays empty.
    c.configurada = true;
    std::string texto = plat::UpperCase(*campos);
    // The loop below takes a name only when a '#' follows it, so "NOME#CIDADE" needs one at the
    // end or CIDADE would be lost.
    if (!texto.empty() && texto.back() != '#') texto += '#';
    // CODFORNEC is selected whatever is configured, because the search window reads it from the
    // chosen row; it becomes a grid column only when the list names it.
    std::vector<std::string> nomes{"CODFORNEC"};
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find('#', inicio)) != std::string::npos; inicio = fim + 1) {
        std::string nome = plat::Trim(texto.substr(inicio, fim - inicio));
        if (!NomeDeColuna(nome)) continue;
        c.colunas.push_back(nome);
        nomes.push_back(nome);
    }
    bool cidade = false, tipo = false;
    std::string lista;
    for (const auto& n : nomes) {
        if (!lista.empty()) lista += ",";
        if (n == "CIDADE") {
            lista += "Cidades." + n;
            cidade = true;
        } else if (n == "DESCTIPO") {
            lista += "TipoFor." + n;
            tipo = true;
        } else {
            lista += "Fornece." + n;
        }
    }
    c.baseSql = "select " + lista + " from Fornece ";
    if (cidade) c.baseSql += " left join Cidades on Cidades.CodCidade = Fornece.CodCidade ";
    if (tipo) c.baseSql += " left join TipoFor on TipoFor.CodTipo   = Fornece.CodTipo   ";
    return c;
}

TSqlPesqFornece MontaSqlPesqFornece(const std::string& baseSql, TTipoPesqFornece tipo, bool contendo,
                                    const std::string& texto) {
    TSqlPesqFornece r;
    const std::string padraoSql = ":PTEXTO";
    std::string condicao;
    if (tipo == TTipoPesqFornece::CpfCnpj) {
        std::string d;
        for (char ch : texto)
            if (ch != '.' && ch != '-' && ch != '/') d += ch;
        // For "12.345-6" the pattern is "123456%", or "%123456%" with `contendo`.
        r.parametros.emplace_back("PTEXTO", (contendo ? "%" : "") + d + "%");
        condicao = "Fornece.CgcCpf like " + padraoSql;
    } else {
        // Names are compared upper-cased, whatever case another writer stored them in.
        r.parametros.emplace_back("PTEXTO", (contendo ? "%" : "") + plat::AnsiUpperCase(texto) + "%");
        condicao = plat::db::CondicaoNomeIniciaCom(
            tipo == TTipoPesqFornece::NomeFantasia ? "Fornece.NomeFantasia" : "Fornece.Nome", padraoSql,
            r.parametros.back().second, "PINICIO", r.parametros);
    }
    // The parentheses matter: `and` binds tighter than `or`, so without them a supplier with a
    // null Ativo would match any text.
    r.sql = baseSql + " where " + condicao + "  and (Fornece.Ativo = 'S' or Fornece.Ativo is null) " +
            " order by Fornece.Nome                                ";
    return r;
}

TSqlPesqFornece MontaSqlPesqFabricante(const std::string& texto) {
    TSqlPesqFornece r;
    r.parametros.emplace_back("PDescricao", plat::AnsiUpperCase(plat::Trim(texto)) + "%");
    r.sql = "Select * From CadFabr\nWhere (" +
            plat::db::CondicaoNomeIniciaCom("Descricao", ":PDescricao", r.parametros.back().second, "PInicio",
                                            r.parametros) +
            ")\nOrder by Descricao";
    return r;
}
