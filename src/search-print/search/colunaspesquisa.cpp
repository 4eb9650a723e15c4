/*
 * Builds the columns, SQL and labels of the search screens from their stored configuration. The
 * two Monta functions read the record of a key through TConfPesquisaDao and split its field names;
 * one then derives grid columns, the other a select with its columns. The remaining helpers label
 * free fields, format numbers, move price fields to the branch table and quote text.
 */
#include "search-print/search/colunaspesquisa.h"

#include <algorithm>

#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/search/confpesquisa.h"

using plat::db::Connection;
using plat::db::Query;

// Only the COMBOPRODUTO key gets titles and companion columns; other keys keep the plain names. A
// companion follows its code: CODPROD, CODGRUPO gives CODPROD (titled PROD), CODGRUPO, GRUPO.
// Names are compared exactly, so they must be in upper case.
std::vector<TColunaPesquisa> ColunasConfPesquisa(const std::vector<std::string>& nomes, const std::string& chave) {
    std::vector<TColunaPesquisa> colunas;
    bool produto = plat::AnsiUpperCase(chave) == "COMBOPRODUTO";
    for (const auto& nome : nomes) {
        colunas.push_back({nome, {}, false});
        if (!produto) continue;
        // Any push_back may move the vector and leave this reference dangling, so set the fields
        // of c before adding a companion column.
        auto& c = colunas.back();
        if (nome == "CODPROD") c.titulo = "PROD";
        else if (nome == "ATIVO") c.titulo = "AT";
        else if (nome == "PRODBLOQUEADO") c.titulo = "BL";
        else if (nome == "CODGRUPO") colunas.push_back({"GRUPO", {}, false});
        else if (nome == "CODSUBGRUPO") colunas.push_back({"SUB_GRUPO", {}, false});
        else if (nome == "CODLOCAL") colunas.push_back({"LOCALIZACAO", {}, false});
        else if (nome == "CODFABRIC") colunas.push_back({"FABRICANTE", {}, false});
        else if (nome == "PRINCIPALFORNEC") {
            c.titulo = "CODFORNEC";
            colunas.push_back({"FORNECEDOR", {}, false});
        } else if (nome == "CODCLASFIS") {
            // The code stays in the list but hidden, with its description as the column on view.
            c.oculta = true;
            colunas.push_back({"DESCCLASFISCAL", "DESC. CLAS. FISCAL", false});
        } else if (nome == "LUCRO" || nome == "LUCRO2" || nome == "LUCRO3" || nome == "LUCRO4")
            c.titulo = nome + " %";
    }
    return colunas;
}

// A failed read and a configuration without columns can both give an empty list; ok tells them
// apart, and may be null.
std::vector<TColunaPesquisa> MontaColunasPesquisa(Connection& conexao, const std::string& chave, bool* ok) {
    std::optional<TConfPesquisa> conf;
    // An empty key falls back to the default one; the upper case is what both the lookup and the
    // product test get.
    std::string k = plat::AnsiUpperCase(chave.empty() ? TabelaConfPesquisa : chave);
    try {
        conf = TConfPesquisaDao(conexao).Le(k);
    } catch (const plat::Exception&) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return ColunasConfPesquisa(LeCamposConfPesquisa(conf ? conf->campos : std::string()), k);
}

// 2 gives "##0.00"; 0 or a negative number gives "##0.", whose final point formataValorCampo
// removes.
std::string MascaraDecimais(int decimais) { return "##0." + std::string(static_cast<size_t>(std::max(0, decimais)), '0'); }

std::string TPesquisa::formataValorCampo(double valor, const std::string& mascara) {
    // "##0." with no decimals shows the whole number.
    std::string m = mascara;
    if (!m.empty() && m.back() == '.') m.pop_back();
    return plat::FormatFloat(m, valor);
}

// The number is the two characters after the ten letters of CAMPOLIVRE: "CampoLivre12" gives "12".
// The name must therefore start with that word, without a table prefix. Other names give an empty
// text.
std::string NumeroCampoLivre(const std::string& campo) {
    std::string n = plat::AnsiUpperCase(campo);
    if (n.find("CAMPOLIVRE") == std::string::npos) return {};
    return plat::Trim(plat::Copy(n, 11, 2));
}

// The type goes between the word and the number: "CampoLivre1" with type "Cli" looks up
// "CAMPOLIVRECLI1". The map keys must be in upper case, as LeRotulosCamposLivres makes them. A
// field that is not a free one gives an empty title, while a missing label throws.
std::string TituloCampoLivre(const std::string& campo, const std::map<std::string, std::string>& rotulos,
                             const std::string& tipo) {
    std::string numero = NumeroCampoLivre(campo);
    if (plat::AnsiUpperCase(campo).find("CAMPOLIVRE") == std::string::npos) return {};
    std::string coluna = plat::AnsiUpperCase("CampoLivre" + tipo + numero);
    auto it = rotulos.find(coluna);
    if (it == rotulos.end()) throw plat::db::EDatabaseError("Field 'CampoLivre" + tipo + numero + "' not found");
    return it->second;
}

// Labels come from the first row only. Without rows, the columns are still entered with empty
// labels, so TituloCampoLivre finds them instead of throwing.
std::map<std::string, std::string> LeRotulosCamposLivres(Connection& conexao) {
    std::map<std::string, std::string> r;
    Query q(conexao);
    q.SetSQL("Select * From ParaCad");
    q.Open();
    for (int i = 0; i < q.FieldCount(); ++i) {
        std::string nome = plat::AnsiUpperCase(q.Fields(i).Name());
        if (nome.rfind("CAMPOLIVRE", 0) == 0) r[nome] = q.Eof() ? std::string() : plat::TrimRight(q.Fields(i).AsString());
    }
    return r;
}

TPesquisaConfigurada MontaPesquisaConfigurada(Connection& conexao, const std::string& chave) {
    TPesquisaConfigurada r;
    std::string k = plat::AnsiUpperCase(chave);
    // Unlike in MontaColunasPesquisa, a read error is not caught here and reaches the caller.
    auto conf = TConfPesquisaDao(conexao).Le(k);
    auto nomes = LeCamposConfPesquisa(conf ? conf->campos : std::string());
    // Without configured fields everything is selected and the column list stays empty.
    if (nomes.empty()) {
        r.sql = "select * from " + TabelaDaChaveConfPesquisa(k);
        return r;
    }
    for (const auto& n : nomes) r.colunas.push_back({n, {}, false});
    if (k == "CLIENTE") {
        std::string s = "select ";
        bool cidade = false, codigo = false;
        for (size_t i = 0; i < nomes.size(); ++i) {
            if (i) s += ", ";
            // The city name comes from the joined table, so each field carries its table name;
            // CODCIDADE exists in both and would be ambiguous alone.
            if (nomes[i] == "CIDADE") {
                s += "CIDADES." + nomes[i];
                cidade = true;
            } else s += "CLIENTE." + nomes[i];
            if (nomes[i] == "CODCLIENTE") codigo = true;
        }
        // The client code is always fetched, even when not configured, but is not added to the
        // columns. NOME, CIDADE gives "select CLIENTE.NOME, CIDADES.CIDADE, CLIENTE.CODCLIENTE
        // from CLIENTE" and the join.
        if (!codigo) s += ", CLIENTE.CODCLIENTE";
        s += " from CLIENTE";
        // A left join keeps clients whose city code has no match.
        if (cidade) s += " LEFT JOIN CIDADES ON CIDADES.CODCIDADE = CLIENTE.CODCIDADE";
        r.sql = s;
    } else {
        r.sql = "select * from " + TabelaDaChaveConfPesquisa(k);
    }
    return r;
}

void ConfiguraImpressoraRelatorio(TPrintFast& impressora, const std::string& nomeRelatorio,
                                  plat::db::TSimpleDataSet& relatorP, plat::db::TSimpleDataSet& rlPadrao) {
    ConfiguraImpressora(impressora, nomeRelatorio, relatorP, rlPadrao, "", 0);
}

// The empty test matters because find would report an empty text as present everywhere. Letter
// case counts.
bool ContemTexto(const std::string& procurado, const std::string& texto) {
    return !procurado.empty() && texto.find(procurado) != std::string::npos;
}

std::string SubstituiPrecoPorFilial(const std::string& selecao) {
    std::string s = selecao;
    // Longer names first would change the result: the order is the one the lists were written in,
    // and "Produto.Preco" also turns "Produto.Preco2" into "PrecoFilial.Preco2".
    static const char* nomes[] = {"Preco",          "Preco2",          "Preco3",          "Preco4",
                                  "DescricaoPreco", "DescricaoPreco2", "DescricaoPreco3", "DescricaoPreco4",
                                  "Lucro",          "Lucro2",          "Lucro3",          "Lucro4",
                                  "DataIniPromo",   "DataFimPromo",    "PrecoPromo"};
    for (const char* n : nomes)
        s = plat::StringReplace(s, std::string("Produto.") + n, std::string("PrecoFilial.") + n,
                                plat::rfReplaceAll | plat::rfIgnoreCase);
    // The first pass also catches longer names that begin with a listed one, so these four are
    // given back to the product table afterwards: "Produto.PrecoDolar" becomes
    // "PrecoFilial.PrecoDolar", then "produto.precodolar". A new product field starting with Preco
    // or Lucro would need an entry here.
    static const char* devolve[] = {"lucrosubstrib", "precodolar", "lucroprevisto", "preco_anterior"};
    for (const char* n : devolve)
        s = plat::StringReplace(s, std::string("precofilial.") + n, std::string("produto.") + n,
                                plat::rfReplaceAll | plat::rfIgnoreCase);
    return s;
}

// Inner quotes are doubled, so a"b becomes "a""b"; an empty value gives just the two outer quotes.
std::string AspasDuplas(const std::string& valor) {
    std::string r = "\"";
    for (char c : valor) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}
