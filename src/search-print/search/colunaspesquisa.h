#pragma once
// The search grids' shared column rules: columns from the key's configuration, the value mask by
// decimals, free-field captions, the customer registry's configured query, the value display
// handler, and the printer set-up of a text report.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/nomemaiusculo.h"

namespace plat::db { class Connection; class TSimpleDataSet; }
class TPrintFast;

// One grid column bound to a field by name.
struct TColunaPesquisa {
    std::string campo;
    std::string titulo;  // empty: the field's own label
    bool oculta = false;
};

// The columns of a key's list: one per name; "COMBOPRODUTO" adds the product search's captions
// and description columns (CODPROD "PROD", CODGRUPO + GRUPO, CODCLASFIS hidden +
// DESCCLASFISCAL "DESC. CLAS. FISCAL", LUCRO "LUCRO %" ...).
std::vector<TColunaPesquisa> ColunasConfPesquisa(const std::vector<std::string>& nomes, const std::string& chave);
// MontaColunasPesquisa without the grid: reads the key's row (TabelaConfPesquisa when empty) and
// gives its columns; a row that cannot be read gives nothing and `ok` false.
std::vector<TColunaPesquisa> MontaColunasPesquisa(plat::db::Connection& conexao, const std::string& chave, bool* ok = nullptr);

// "##0." followed by one "0" per decimal.
std::string MascaraDecimais(int decimais);
// TPesquisa.formataValorCampo: the value formatted with the field's mask as a number format.
class TPesquisa {
public:
    static std::string formataValorCampo(double valor, const std::string& mascara);
};

// The free-field number of a field name containing "CAMPOLIVRE" (characters 11 and 12, trimmed);
// empty for any other name.
std::string NumeroCampoLivre(const std::string& campo);
// The caption a free-field column takes from PARACAD ("CampoLivre" + kind + number); `rotulos`
// maps upper-cased PARACAD column names to values. Empty when the name is not a free field.
// A missing label raises "Field 'X' not found" like the data layer.
std::string TituloCampoLivre(const std::string& campo, const std::map<std::string, std::string>& rotulos,
                             const std::string& tipo);
// PARACAD's CAMPOLIVRE* columns, upper-cased name to value.
std::map<std::string, std::string> LeRotulosCamposLivres(plat::db::Connection& conexao);

// MontaPesquisaConfigurada: the list statement of the key ("CLIENTE": the configured customer
// columns; nothing configured: "select * from " + key) and its columns.
struct TPesquisaConfigurada {
    std::string sql;
    std::vector<TColunaPesquisa> colunas;
};
TPesquisaConfigurada MontaPesquisaConfigurada(plat::db::Connection& conexao, const std::string& chave);

// ConfiguraImpressoraRelatorio: the report-settings loader with an empty report identifier and
// report number 0; its answer is not passed on.
void ConfiguraImpressoraRelatorio(TPrintFast& impressora, const std::string& nomeRelatorio,
                                  plat::db::TSimpleDataSet& relatorP, plat::db::TSimpleDataSet& rlPadrao);

// The name searches compare names upper-cased, whatever case another writer stored them in; the
// expressions and conditions are the data layer's, shared with the till's searches.
using plat::db::CondicaoNomeIniciaCom;
using plat::db::NomeMaiusculo;

// Plain substring test, letter case significant.
bool ContemTexto(const std::string& procurado, const std::string& texto);
// The price, price-description, margin and promotion columns of a select list moved to
// PRECOFILIAL (ignoring case), then the four that PRECOFILIAL lacks put back on PRODUTO.
std::string SubstituiPrecoPorFilial(const std::string& selecao);
// A dialect-1 text literal: double quotes, inner double quotes doubled.
std::string AspasDuplas(const std::string& valor);
