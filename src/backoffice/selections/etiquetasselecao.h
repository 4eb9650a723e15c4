#pragma once
// Address labels of the customer and supplier selections: the text labels laid out by the rows of
// TABETQ of one label file and printed on the text printer, and the configured labels of a layout
// (CONFIGETIQUETA / CONFIGETIQUETACAMPOS) drawn on the centimetre canvas. No screen here: the
// selection hands in its rows, its marks and the layout, and gets back what was printed or drawn.
#include <functional>
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "backoffice/labels/configetiqueta.h"

class TFDMPesquisa;
class TPrintFast;
namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}
namespace plat::report {
class TCanvasCm;
}

namespace etqselecao {

// The label work area: label lines, labels across and fields on one label line.
constexpr int kLimiteAreaEtiqueta = 100;
extern const char* const kExcedeArea;

// ---------------------------------------------------------------- text labels (TABETQ)

// One printed field row of a label file.
struct TCampoTabEtq {
    std::string nome;
    std::string campo;        // a column of the selection row, or of `tabela` when looked up
    std::string tabelaChave;  // where the key is read ("" : the value is the selection's own column)
    std::string tabela;       // the table that holds a looked-up value
    std::string campoChave;   // the key column, the same name in both tables
    int tamanho = 0;          // characters kept of a looked-up value; below 1 keeps all
    std::string rotulo;
    int linha = 0;            // 0 continues the current label line, any other value starts one
    int coluna = 0;           // character offset within the label line
};

struct TLayoutTabEtq {
    int porLinha = 0;  // "Qtde Etiquetas": labels across
    int largura = 0;   // "Tamanho Etiqueta": characters of one label
    int altura = 0;    // "Altura Etiqueta": lines of one label
    std::vector<TCampoTabEtq> campos;  // Fixo other than "S", Selecionado_Impresso "S", by Posicao
};

// The size rows and the printed field rows of `arquivo` ("1" customers, "2" suppliers); a missing
// size row reads as 0.
TLayoutTabEtq LeTabEtq(plat::db::Connection& con, const std::string& arquivo);

// True when the layout fits the label work area; else `motivo` is the warning to show.
bool CabeNaArea(const TLayoutTabEtq& layout, std::string& motivo);

// The page width of a row of labels: labels across × label width + 1.
int LarguraPaginaTexto(const TLayoutTabEtq& layout);

// "12345678" -> "12345-678"; an empty postcode stays empty.
std::string FormataCep(const std::string& cep);

// A table of the register screen by name (positioned by the labels), or null when it has none.
using TTabelaPorNome = std::function<plat::RowSet*(const std::string& nome)>;

// One composed label: its lines (1-based, as met) with their text and print column.
struct TLinhaEtiquetaTexto {
    std::string texto;
    int coluna = 0;
};
using TEtiquetaTexto = std::vector<TLinhaEtiquetaTexto>;

// The label of the selection's current row at position `posicao` (1-based) across the page.
// `principal` is the selection's own table ("FORNECE", "CLIENTE"): a key read from it comes from
// the selection row.
TEtiquetaTexto ComporEtiquetaTexto(const TLayoutTabEtq& layout, plat::RowSet& selecao, const std::string& principal,
                                   const TTabelaPorNome& tabelas, int posicao);

// Prints the labels of every marked row of `selecao` (row n of the selection is `marcados[n]`),
// row of labels after row of labels, on a printer the caller has configured and begun; the caller
// finishes the report. Answers the number of labels printed.
int ImprimeEtiquetasTexto(TPrintFast& impressora, const TLayoutTabEtq& layout, plat::RowSet& selecao,
                          const std::vector<bool>& marcados, const std::string& principal,
                          const TTabelaPorNome& tabelas);

// ---------------------------------------------------------------- configured labels

// The print settings of the layout's fields, by the field name after its "." (the data module's
// operations; a field without settings has no caption, its value unchanged, ends its line, font
// size 0, alignment "E" and no top spacing).
struct TCamposEtiqueta {
    std::function<std::string(const std::string& campo)> rotulo;
    std::function<std::string(const std::string& campo, const std::string& valor)> formata;
    std::function<bool(const std::string& campo)> terminaLinha;  // getNaoQuebraLinha
    std::function<int(const std::string& campo)> tamanhoFonte;
    std::function<std::string(const std::string& campo)> alinhamento;
    std::function<int(const std::string& campo)> espSuperior;
};

// The operations of the selections' label data module (its field list loaded).
TCamposEtiqueta CamposDoModulo(TFDMPesquisa& dm);

// The field names of a stored command: the upper-cased text between "SELECT" and "FROM", split at
// ",", each trimmed, the part after its "." kept.
std::vector<std::string> CamposDoComando(const std::string& comando);

// Label lines of a field list: the fields that end a line, the last one always.
int ContaLinhas(const std::vector<std::string>& campos, const TCamposEtiqueta& config);

// The line texts of one label (`linhas` of them) from the values of its fields: caption + formatted
// value, fields that do not end their line followed by one blank.
std::vector<std::string> MontaLinhas(const std::vector<std::string>& campos, const std::vector<std::string>& valores,
                                     const TCamposEtiqueta& config, int linhas);

// Whose labels are drawn: the supplier and the customer selections have their own error texts.
enum class TOrigemEtiqueta { Fornecedores, Clientes };

// The geometry checks of a layout before it is drawn; "" when it can be drawn.
std::string ValidaGeometria(const etiquetas::TConfigEtiqueta& layout, TOrigemEtiqueta origem);

// Draws the labels (one list of line texts each) on the canvas, sheet after sheet. The layout
// must have passed ValidaGeometria.
void DesenhaEtiquetas(plat::report::TCanvasCm& canvas, const etiquetas::TConfigEtiqueta& layout,
                      const std::vector<std::string>& campos, const TCamposEtiqueta& config,
                      const std::vector<std::vector<std::string>>& etiquetas);

// A marked row of a selection's label grid: the record's code and its copies.
struct TPedidoEtiqueta {
    std::string codigo;
    int copias = 1;
};

// Runs the layout's command once per code, narrowed to that record of the kind's main table
// ("F" suppliers, "C" customers; read-only, the code bound), and gives each copy its label lines.
// False, with nothing read, when the command is not one the layout screen writes.
bool LeEtiquetas(plat::db::Connection& con, const std::string& comando, const std::string& tabela,
                 const std::vector<TPedidoEtiqueta>& pedidos, const std::vector<std::string>& campos,
                 const TCamposEtiqueta& config, std::vector<std::vector<std::string>>& etiquetas);

// The message of a layout whose command is empty or not one the layout screen writes.
extern const char* const kNaoConfigurada;

// The whole configured print: fields, lines, checks (a box ends it), labels, drawing. False when
// nothing was drawn; `lista` holds the sheets otherwise. `tabela` is the layout's kind.
bool ImprimeEtiquetasConfiguradas(plat::db::Connection& con, const etiquetas::TConfigEtiqueta& layout,
                                  const std::string& tabela, const std::vector<TPedidoEtiqueta>& pedidos,
                                  const TCamposEtiqueta& config, plat::report::DisplayList& lista);

} // namespace etqselecao
