#pragma once
// The fields a label can print and the SELECT a layout stores for them (CONFIGETIQUETA.COMANDO).
// The stored text is a format: reading it back and the label printer depend on its exact letters,
// spacing and separators, so the expressions below are built to fixed widths.
//
// A field entry is the upper-case name of the catalogue table it came from, a point and the field
// name ("PRODUTO.DESCRICAO"). Field names reach a command only from the catalogue; the one outside
// value a command takes, the branch, is the bound parameter :PCodEmpresa.
#include <string>
#include <vector>

namespace plat::db {
class Connection;
class Query;
}

namespace etiquetas {

// One item of the layout screen's table choice, in the choice's order.
struct TabelaCatalogo {
    std::string legenda;   // "Produtos", "Grupos", ...
    std::string tabela;    // the name in entries: PRODUTO, GRUPROD, ...
    std::string consulta;  // the query whose fields are offered (no row)
};

// Where the product's location lives (PARATLM): several locations per product, a location per
// stock row, or one per product.
struct LocalizacaoProduto {
    int contEstoqueLocal = 0;
    int multiplasLocalizacoes = 0;
    // RELACAOLOCALIZACAOPRODUTO, LOCALPROD or LOCPROD.
    std::string Tabela() const;
    std::string Consulta() const;
};

// Reads PARATLM (an empty table reads as 0).
LocalizacaoProduto LeLocalizacao(plat::db::Connection& con);
// PARACAD.Localizaprodutoporempresa is 1.
bool LocalizaProdutoPorEmpresa(plat::db::Connection& con);

constexpr int kIndiceVendedor = 7;
constexpr int kIndiceLocalizacao = 9;
// The eleven tables; the location item follows `loc`.
std::vector<TabelaCatalogo> Catalogo(const LocalizacaoProduto& loc = {});

// Field names and types of a catalogue query, in field order.
struct CampoCatalogo {
    std::string nome;
    bool numerico = false;
};
std::vector<CampoCatalogo> CamposDaTabela(plat::db::Connection& con, const TabelaCatalogo& t);

// The three fixed-width expressions that stand for the grade fields.
const std::string& ExpressaoCodGrade();         // 47 characters
const std::string& ExpressaoDescGrade();        // 1,190 characters
const std::string& ExpressaoCodBarraReferencia();  // 132 characters
extern const char* const kItemEstoque;  // ", CAST(TRUNC(...)) AS ESTOQUE_TMP"

// The command for a field list: `vendedor` when the table choice is "Vendedor";
// `locPorEmpresa` is PARACAD.Localizaprodutoporempresa = 1.
std::string MontaComando(const std::vector<std::string>& campos, bool vendedor, bool locPorEmpresa);

// The field list a stored command was built from.
std::vector<std::string> LeComando(const std::string& comando);

// Whether an entry's field is numeric, by the catalogue query of its table (`loc` gives the
// location query). A blank entry is not numeric.
bool FCampoNumerico(plat::db::Connection& con, const std::string& entrada, const LocalizacaoProduto& loc);

// The message of a command that does not open.
extern const char* const kComandoIncorreto;

// Opens a stored label command in `q` in a read-only transaction of its own, with only
// :PCodEmpresa bound (to `codEmpresa`). A command the server does not describe as a SELECT, or
// that asks for any other parameter, is not run: the answer is false and `motivo` says why.
// The transaction stays open while `q` is read; `FechaComandoEtiqueta` ends it.
bool AbreComandoEtiqueta(plat::db::Query& q, plat::db::Connection& con, const std::string& comando,
                         const std::string& codEmpresa, std::string& motivo);
void FechaComandoEtiqueta(plat::db::Query& q, plat::db::Connection& con);

// The trial of a built command before it is stored: true when it opens.
bool TestaComando(plat::db::Connection& con, const std::string& comando, const std::string& codEmpresa);

} // namespace etiquetas
