#pragma once
// Label layouts (CONFIGETIQUETA) and the print settings of their fields (CONFIGETIQUETACAMPOS).
// Every value is a bound parameter; the stored forms are the columns' ("S"/"N" flags, the numbers
// as numbers, codes of three digits).
#include <string>
#include <vector>

namespace plat::db {
class Connection;
class Query;
}

namespace etiquetas {

// One layout. The defaults are a new layout's.
struct TConfigEtiqueta {
    std::string codEtiq;
    std::string nome;
    std::string comando;
    double margemLateral = 0.10;
    double margemSuperior = 0.20;
    double largura = 2.85;
    double altura = 1.65;
    int linha = 16;
    int coluna = 5;
    std::string mascara = "###,##0.00";
    int fonte = 7;
    int tamanhoTexto = 15;
    double larguraCodBarra = 0.02;
    double alturaCodBarra = 0.70;
    bool usaCodBarra = false;
    int campoUsaCodBarra = 0;
    bool negritoCodBarra = false;
    bool italicoCodBarra = false;
    bool usaRotulo = false;
    std::string rotulo;
    int modelo = 0;  // 0 EAN, 1 Code 128
    std::string tabela = "P";
    bool atenderDecreto5903 = false;
};

// Reads the layout of `codigo`; with a kind only when the layout is of that kind. False when none.
bool LeConfigEtiqueta(plat::db::Connection& con, const std::string& codigo, TConfigEtiqueta& out,
                      const std::string& tabela = {});
// The highest code of every kind plus one, three digits; "001" on an empty table.
std::string ProximoCodigo(plat::db::Connection& con);
// INSERT of the whole row (its code included).
void IncluiConfigEtiqueta(plat::db::Connection& con, const TConfigEtiqueta& c);
// UPDATE of the row of `c.codEtiq` and `c.tabela`; NOME and COMANDO only with `gravaComando`.
void AlteraConfigEtiqueta(plat::db::Connection& con, const TConfigEtiqueta& c, bool gravaComando);
// Deletes the layout and the settings of its fields (the caller's transaction).
void ExcluiConfigEtiqueta(plat::db::Connection& con, const std::string& codigo, const std::string& tabela);

// The print settings of one field of one layout.
struct TCampoEtiqueta {
    std::string codEtiq;
    std::string campo;
    std::string mascara;
    std::string alinhamento = "E";  // "E", "D", "C"
    int tamanhoFonte = 0;
    std::string rotulo;
    double espSuperior = 0;
    bool naoQuebraLinha = false;
    std::string codificacao;
    bool negrito = false;
    bool italico = false;
};

bool LeCampoEtiqueta(plat::db::Connection& con, const std::string& codigo, const std::string& campo,
                     TCampoEtiqueta& out);
// INSERT when the row is missing, else UPDATE.
void GravaCampoEtiqueta(plat::db::Connection& con, const TCampoEtiqueta& c);

// Layouts of one kind whose names begin with `nome` (compared upper-cased), by name: (code, name).
std::vector<std::pair<std::string, std::string>> PesquisaEtiquetas(plat::db::Connection& con, const std::string& tabela,
                                                                   const std::string& nome);
// Its statement: the kind is :TABELA; with a name, :NOME is the pattern and :NOMEINICIO its fixed
// start, which the index of the upper-cased names serves.
std::string SqlPesquisaEtiquetas(bool comNome);

} // namespace etiquetas
