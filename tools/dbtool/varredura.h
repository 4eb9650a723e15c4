#pragma once
// What the upgrade reads in a schema file's text without running it: the tables it works on, the
// objects, tables and indexes it makes, and each table's and column's declaration as the engine
// runs the statement that makes it (a plain one, or one a block runs), for the comparison with a
// shop's object of that name. Plain scans of the text, statements and the blocks they run
// alike (strings and comments included, as the file's author wrote them): a standard-library regular
// expression over every file, again for each file the run applied, took half of an upgrade.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mvdb {

// Kinds of object the upgrade compares, in the catalogue and in the files.
enum Tipo { Tabela, Visao, Coluna, Indice, Restricao, Gerador, Excecao, Procedimento, Gatilho };

// The tables a schema file works on: those it alters, indexes, reads or writes, and those its
// blocks look up in the catalogue.
std::set<std::string> TabelasDoArquivo(const std::string& texto);

// The objects a schema file makes by name: kind (Tabela, Visao, Procedimento, Gerador, Excecao) and name.
std::set<std::pair<int, std::string>> ObjetosDoArquivo(const std::string& texto);

// The indexes a schema file makes: name to table.
std::map<std::string, std::string> IndicesCriados(const std::string& texto);

// An index as a file makes it: its table, its kind, and what it orders by, "(A,B)" for columns or
// "COMPUTED BY (UPPER(NOME))" for an expression, as `DefinicaoDeIndice` writes them.
struct IndiceDeclarado {
    std::string tabela;
    bool unico = false;
    bool descendente = false;
    std::string chave;
    bool ativo = true;
};
std::map<std::string, IndiceDeclarado> IndicesDeclarados(const std::string& texto);

// What an index orders by, written one way whatever the blanks, case and quoting of its text (a
// file's statement, a block's quoted one, the catalogue's source): `colunas` listed in order, or
// without them the expression `expressao` (with or without "COMPUTED BY" and its parentheses).
std::string DefinicaoDeIndice(const std::string& colunas, const std::string& expressao);

// The columns a schema file adds to tables with ALTER TABLE ... ADD, as "TABLE.COLUMN".
std::set<std::string> ColunasAcrescentadas(const std::string& texto);
// The same, each with its type as declared (`TipoDeclarado`; empty where it is not known).
std::map<std::string, std::string> TiposAcrescentados(const std::string& texto);

// The tables a schema file creates, each with its columns as declared: table to column to type
// (`TipoDeclarado`).
std::map<std::string, std::map<std::string, std::string>> TabelasCriadas(const std::string& texto);

// The procedures a schema file creates (CREATE, CREATE OR ALTER, RECREATE), each with the names of
// its input and output parameters in order.
struct ProcedimentoDeclarado {
    std::vector<std::string> entradas, saidas;
};
std::map<std::string, ProcedimentoDeclarado> ProcedimentosCriados(const std::string& texto);

// The triggers a schema file creates (a plain statement or the one a block runs): each with its
// table, its kind as the catalogue numbers it (1 before insert ... 6 after delete; 0 another) and its
// source from its AS on, as the engine keeps it.
struct GatilhoDeclarado {
    std::string tabela;
    int tipo = 0;
    std::string fonte;
    bool ativo = true;
};
std::map<std::string, GatilhoDeclarado> GatilhosCriados(const std::string& texto);

// The body of each procedure a schema file creates, after its AS, as the engine keeps it; the last
// statement that makes it wins (a block that replaces an older body).
std::map<std::string, std::string> CorposDeProcedimentos(const std::string& texto);

// A procedure's or trigger's source written one way: without comments, upper case, blanks only
// between words, a run of quotes as one; whatever the blanks and case of who wrote it.
std::string FonteNormalizada(const std::string& fonte);

// A column as the engine keeps it in its catalogue, read from a file's declaration or from the
// catalogue alike: what it holds and what may be written there.
struct DefinicaoColuna {
    int tipo = 0;         // as the catalogue numbers it (RDB$FIELD_TYPE); 0 where it is not known (a domain)
    int subtipo = 0;      // of a blob: 1 text
    int tamanho = 0;      // characters, of a text
    int precisao = 0;     // digits, of an exact number; 0: as many as its storage holds
    int escala = 0;       // digits after the point
    bool naoNulo = false;
    bool calculada = false;
    std::string calculo;  // what a computed column computes, one way whatever the blanks and case
};

// A column's declaration after its name, as SQL dialect 1 stores it (DATE holds a date and a time,
// NUMERIC above 9 digits is a double precision).
DefinicaoColuna DeclaracaoDeColuna(const std::string& declaracao);

// A column's kind as a line names it: "VARCHAR(20)", "inteiro", "NUMERIC(9,2)", "data", ...
std::string DescricaoDoTipo(const DefinicaoColuna& d);

// What keeps a column of the catalogue (`banco`) from being the one a file makes (`arquivo`) for the
// programs: each difference that changes what they can write there or read back, in Portuguese ("é
// VARCHAR(5) e o arquivo a faz VARCHAR(20)"); empty when it holds what they write. A wider text or
// number passes, and so does a column taking a null where the file's refuses it (the programs never
// write one there).
std::vector<std::string> DiferencasDeColuna(const DefinicaoColuna& arquivo, const DefinicaoColuna& banco);

// The tables a schema file creates, as the engine runs its statements (a plain one, or one a block
// runs): its kind and its columns, in order, each as declared.
struct TabelaDeclarada {
    bool temporaria = false;  // GLOBAL TEMPORARY
    bool externa = false;     // EXTERNAL FILE
    std::vector<std::pair<std::string, DefinicaoColuna>> colunas;
};
std::map<std::string, TabelaDeclarada> TabelasDeclaradas(const std::string& texto);

// The columns a schema file adds with ALTER TABLE ... ADD, as "TABLE.COLUMN", each as declared.
std::map<std::string, DefinicaoColuna> ColunasDeclaradas(const std::string& texto);

// A column's type as the comparison of a table sees it: "CHAR(n)", "VARCHAR(n)", "inteiro",
// "numérico", "real", "data", "blob"; empty for a type it does not know (a domain).
std::string TipoDeclarado(const std::string& declaracao);

} // namespace mvdb
