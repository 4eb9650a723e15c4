/*
 * Composes the customer search in two steps: MontaConsultaCliente makes the column list and joins,
 * and MontaSqlPesquisaCliente adds conditions and order to such a base. Typed text is put in
 * parametros, whose pairs the caller binds by name before opening. The base must have no Where of
 * its own and must end in a blank or line break, as both forms built here do, because Order By may
 * follow it directly.
 */
#include "search-print/search/pesqclientesql.h"

#include "platform/text/text.h"
#include "search-print/search/colunaspesquisa.h"

TConsultaCliente MontaConsultaCliente(const std::vector<std::string>& nomes) {
    TConsultaCliente c;
    if (nomes.empty()) {
        c.baseSql = "Select CLIENTE.NOME, CLIENTE.CODCLIENTE, CLIENTE.ENDERECO, CLIENTE.BAIRRO, CLIENTE.ESTADO,\r\n"
                    "CLIENTE.INSCEST, CLIENTE.CODCIDADE, CLIENTE.NOMEFANTASIA, CLIENTE.CGCCPF, CLIENTE.ATIVO,\r\n"
                    "CLIENTE.CEP, CIDADES.CIDADE, CLIENTE.FONE AS TELEFONE\r\n"
                    "from CLIENTE\r\nLEFT JOIN CIDADES ON CIDADES.CODCIDADE = CLIENTE.CODCIDADE \r\n";
        return c;
    }
    std::string s = "Select\r\n";
    bool cidade = false;
    for (size_t i = 0; i < nomes.size(); ++i) {
        if (i) s += ",\r\n";
        // CIDADE is the one name taken from CIDADES, and it alone brings in the join; every other
        // name must be a column of CLIENTE.
        if (nomes[i] == "CIDADE") {
            s += "CIDADES." + nomes[i] + "\r\n";
            cidade = true;
        } else {
            s += "CLIENTE." + nomes[i] + "\r\n";
        }
        c.colunas.push_back({nomes[i], {}, false});
    }
    // The code is added whatever columns were chosen, so each row can be traced to its customer.
    s += " , CLIENTE.CODCLIENTE \r\nfrom CLIENTE\r\n";
    if (cidade) s += "LEFT JOIN CIDADES ON CIDADES.CODCIDADE = CLIENTE.CODCIDADE \r\n";
    c.baseSql = s;
    return c;
}

std::string RetiraMascaraCliente(const std::string& texto) {
    std::string r;
    for (char ch : texto)
        if (ch != '-' && ch != '/' && ch != '.') r += ch;
    return r;
}

TSqlPesquisaCliente MontaSqlPesquisaCliente(const std::string& baseSql, int modo, const std::string& texto,
                                            bool mostraDesativados) {
    TSqlPesquisaCliente r;
    std::string filtro;
    std::string conector = "Where";
    if (!texto.empty()) {
        switch (modo) {
            case 2:
                // An equality test on the text without its mask: 12.3/4-5 is sought as 12345, so
                // only the whole number matches.
                filtro += " " + conector + "(CGCCPF = :PCGCCPF)\r\n";
                r.parametros.push_back({"PCGCCPF", plat::AnsiUpperCase(RetiraMascaraCliente(texto))});
                break;
            case 1:
                r.parametros.push_back({"PNOMEFANTASIA", plat::AnsiUpperCase(plat::Trim(texto)) + "%"});
                filtro += " " + conector + "(" +
                          CondicaoNomeIniciaCom("NOMEFANTASIA", ":PNOMEFANTASIA", r.parametros.back().second, "PINICIO",
                                                r.parametros) +
                          ")\r\n";
                break;
            case 3: {
                // PFONE1 meets the columns stripped of brackets and hyphens, PFONE2 the columns as
                // stored: for (99)12-3, the text 99123 matches through the first and 12-3 through
                // the second. FONE has its own tests, which still work when a null prefix or
                // mobile number makes the joined text null.
                const std::string semSinais = "REPLACE(REPLACE(REPLACE(%s, '(', ''), ')', ''), '-', '')";
                auto limpa = [&](const std::string& campo) { return plat::ReplaceAll(semSinais, "%s", campo); };
                filtro += " " + conector + " (" + limpa("PREFIXCELULAR || CELULAR") + " LIKE :PFONE1 or " +
                          limpa("FONE") + " LIKE :PFONE1 or PREFIXCELULAR || CELULAR LIKE :PFONE2 or FONE LIKE :PFONE2)\r\n";
                r.parametros.push_back({"PFONE1", "%" + texto + "%"});
                r.parametros.push_back({"PFONE2", "%" + plat::Trim(texto) + "%"});
                break;
            }
            default:
                // Unlike mode 1 the text is not trimmed, so a closing blank takes part: "ana "
                // becomes "ANA %".
                r.parametros.push_back({"PNOME", plat::AnsiUpperCase(texto) + "%"});
                filtro += " " + conector + "(" +
                          CondicaoNomeIniciaCom("NOME", ":PNOME", r.parametros.back().second, "PINICIO", r.parametros) +
                          ")\r\n";
                break;
        }
        conector = "And";
    }
    // A null ATIVO counts as active. Without typed text this is the first condition and conector
    // is still "Where".
    if (!mostraDesativados) filtro += " " + conector + "((ATIVO <> 'N')OR(ATIVO IS NULL)\r\n)";
    r.sql = baseSql + filtro + "Order By Nome";
    return r;
}
