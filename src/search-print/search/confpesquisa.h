#pragma once
// The column configuration of the search grids (table CONFPESQUISA): the one reading rule of
// CAMPOS, the row's reads and writes, the repair of old databases, the location-name migration
// and the columns a key offers.
#include <optional>
#include <string>
#include <vector>

namespace plat::db { class Connection; }

// The key the configuration screen edits and the grid builders read (at most 15 characters).
extern std::string TabelaConfPesquisa;
// Sets TabelaConfPesquisa, cut to its first 15 characters.
void DefineTabelaConfPesquisa(const std::string& chave);

// CAMPOS as a list of names: upper-cased; a "#" is appended when the trimmed text does not end
// with one; then everything before each "#" is the next name (an empty piece gives an empty
// name) and the rest is trimmed on both sides. Names are not trimmed. Every reader uses this.
std::vector<std::string> LeCamposConfPesquisa(const std::string& campos);
// The list written back: every name followed by "#".
std::string JuntaCamposConfPesquisa(const std::vector<std::string>& nomes);

// The location column follows PARATLM.CONTESTOQUELOCAL: "LOCALIZACAO" becomes "LOCAL" when it is
// above 0; "LOCAL" (without a "LOCALIZACAO") becomes "LOCALIZACAO" when it is 0. Whole names
// only. True when the list changed.
bool AjustaCampoLocalizacao(std::vector<std::string>& nomes, int contEstoqueLocal);

struct TConfPesquisa {
    std::string tabela;
    std::string campos;               // as stored (null reads as "")
    int decimais = 0;                 // null reads as 0
    bool temDecimais = true;          // the table has the column
    std::string somenteFilialAtiva;   // "S" or "N"; "" when null or missing
};

class TConfPesquisaDao {
public:
    explicit TConfPesquisaDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The key's row (key upper-cased), nothing when it has none.
    std::optional<TConfPesquisa> Le(const std::string& chave);
    // Appends a row with only TABELA when the key has none; true when it did.
    bool GarantaLinha(const std::string& chave);
    // Writes CAMPOS, DECIMAIS (when the table has it) and SOMENTEFILIALATIVA of the key's row.
    void Grava(const TConfPesquisa& conf);
    // "Update ConfPesquisa Set ConfPesquisa.Campos = ..." for the key.
    void AtualizaCampos(const std::string& chave, const std::string& campos);
    // Reads the key's list, migrates the location name and writes the changed list at once.
    // True when it wrote.
    bool PAjustaCampoLocalizacao(const std::string& chave, int contEstoqueLocal);
    // Old databases: adds DECIMAIS, or creates the table when Firebird reports it unknown. Other
    // database errors are ignored. True when the column was added (the user is told to restart).
    bool ReparaTabela();
    bool TemColunaDecimais();

private:
    plat::db::Connection& conexao_;
};

// Settings that shape the product query offered by the configuration screen.
struct TParametrosConfPesq {
    int contEstoqueLocal = 0;           // PARATLM.CONTESTOQUELOCAL
    int localizaProdutoPorEmpresa = 0;  // PARACAD.LOCALIZAPRODUTOPOREMPRESA
    std::string codEmpresa;             // CodEmpresaLogada
};
TParametrosConfPesq LeParametrosConfPesq(plat::db::Connection& conexao, const std::string& codEmpresa);

// The statement whose columns a key offers ("PRODUTO" keys: the product query; "CLIENTE" and
// "COMBOCLIENTE": the customer query; "MATERIAIS"; "COMBOFORNECE"; else "SELECT * FROM " + the key
// without "COMBO").
std::string ConsultaOrigemConfPesquisa(const std::string& chave, const TParametrosConfPesq& parametros);
// The table a key names: the key upper-cased without "COMBO"; anything but a plain table name
// raises.
std::string TabelaDaChaveConfPesquisa(const std::string& chave);
// The product query of the configuration screen.
std::string ConsultaProdutoConfPesquisa(const TParametrosConfPesq& parametros);
// The upper-cased column names of a statement, learnt by preparing it (no row is fetched).
std::vector<std::string> ColunasDaConsulta(plat::db::Connection& conexao, const std::string& sql);
