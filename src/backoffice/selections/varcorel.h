#pragma once
// The listing columns of the customer and supplier selections (VARCOREL): one row per column and
// listing screen, with its place in the screen's default listing (ORDPAD, PADRAO) and in the
// listing at hand (ORDEM, SELECIONADO). A selection opens the rows of its own screen through a
// TTabelaVarCorel; the column configuration and the listings work on that object.
//
// Rows are read in the order of the index VARCORE2 (NOMEFORM, ORDEM, DESCRICAO), so the chosen
// order of the listing at hand decides the order of the columns.
#include <array>
#include <string>
#include <vector>

namespace plat::db {
class Connection;
}

// One VARCOREL row.
struct TLinhaVarCorel {
    std::string nomeForm;
    std::string tabela;
    std::string campo;
    std::string descricao;
    int ordPad = 999;
    int ordem = 999;
    std::string padrao;       // "S": in the default listing
    std::string selecionado;  // "S": chosen for the listing at hand
    int tamanho = 0;          // characters
    std::string mascara;
    std::string calculado;
    std::string formula;
    std::string totalCol;     // "S": totalled
};

// The VARCOREL rows of one listing screen ("FFILTROCL", "FFILTROFO"), as a selection opens them.
// Every value reaches the database as a bound parameter.
class TTabelaVarCorel {
public:
    // `filtro` is the filter text the selection sets (shown by the column configuration);
    // empty: "NOMEFORM = '<nomeForm>'".
    TTabelaVarCorel(plat::db::Connection& con, std::string nomeForm, std::string filtro = {});

    plat::db::Connection& Conexao() const { return *con_; }
    const std::string& NomeForm() const { return nomeForm_; }
    const std::string& Filtro() const { return filtro_; }

    // Reads the screen's rows again, in VARCORE2 order.
    void Refresh();
    // The rows as last read (Refresh after a change to see it).
    const std::vector<TLinhaVarCorel>& Linhas() const { return linhas_; }
    bool Vazia() const { return linhas_.empty(); }

    // Changes of single rows, found by table and field (within the screen) or by caption.
    void GravaSelecao(const std::string& tabela, const std::string& campo, int ordem, const std::string& selecionado);
    void GravaSelecionado(const std::string& tabela, const std::string& campo, const std::string& selecionado);
    void GravaSelecaoPorDescricao(const std::string& descricao, int ordem, const std::string& selecionado);
    void GravaPadraoPorDescricao(const std::string& descricao, int ordPad, int ordem, const std::string& padrao,
                                 const std::string& selecionado);
    void GravaOrdem(const std::string& tabela, const std::string& campo, int ordem);
    // Every row of the screen at once.
    void GravaTodas(int ordem, const std::string& selecionado);
    void GravaTodasPadrao(int ordPad, int ordem, const std::string& padrao, const std::string& selecionado);
    // ORDEM = ORDPAD on every row of the screen.
    void OrdemPadrao();

private:
    plat::db::Connection* con_;
    std::string nomeForm_;
    std::string filtro_;
    std::vector<TLinhaVarCorel> linhas_;
};

// Program-wide state of the open selection's listing columns.
struct TRegVarCorel {
    std::string TABELA;
    std::string CAMPO;
    int ORDPAD = 999;
};
extern TTabelaVarCorel* TabVarCorel;          // set before the column configuration opens
extern std::string NomeFormVarCorel;          // "FFILTROCL" or "FFILTROFO"
extern bool PadraoVarCorelAlterado;           // a new default was stored
extern std::array<TRegVarCorel, 100> RegVarCorel;

// ORDEM takes ORDPAD on the screen's rows, which are kept (table, field, ORDPAD) in RegVarCorel.
void CarregaPadraoVarCorel(TTabelaVarCorel& tab);
// Every row of the screen gets ORDEM 999 and SELECIONADO "N"; unless a new default was stored
// the kept rows get their ORDPAD back in ORDEM. The flag and RegVarCorel are cleared.
void LimpaSelecaoVarCorel(TTabelaVarCorel& tab);

// One column of a listing (a row of the column-description grid).
struct TColunaConsulta {
    std::string tabela;     // 0
    std::string campo;      // 1
    int coluna = 0;         // 2: its number in the listing
    int largura = 0;        // 3: pixels (TAMANHO x 8)
    std::string calculado;  // 4
    std::string formula;    // 5
    std::string totalCol;   // 6
    std::string zero = "0"; // 7
    std::string mascara;    // 8
    std::string descricao;  // 9: the title
    int tamanho = 0;        // 10: characters
};

// A listing without its window: the columns, the rows of cells and one total per column.
struct TGradeConsulta {
    std::vector<TColunaConsulta> colunas;
    std::vector<std::vector<std::string>> linhas;
    std::vector<std::string> totais;
    // The description grid's row for the column (11 texts, in the grid's column order).
    static std::vector<std::string> LinhaDescricao(const TColunaConsulta& c);
};

// The columns of the listing: with `usaSelecionados` the rows with SELECIONADO "S", else those
// with PADRAO "S", in VARCORE2 order; every total starts at "0". Rows are emptied. True when a
// column was built.
bool MontaColunasConsulta(TGradeConsulta& grade, bool usaSelecionados, TTabelaVarCorel& tab);
// After the rows are filled: drops an empty last row, blanks totals of "0", and writes the cells
// and totals of a column with a mask through that mask.
void FinalizaColunasConsulta(TGradeConsulta& grade);
