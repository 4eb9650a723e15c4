#pragma once
// What the core program's start-up keeps for the run: the command-line values, the table of the
// calling programs of the family, the company-name texts and the top-level users.
#include <string>
#include <vector>

// The logged user's login name (second command-line value, unchanged).
extern std::string NomeUsuarioLogado;
// The logged branch's code (third value, unchanged).
extern std::string CodEmpresaLogada;
// The calling program's three-letter code (fifth value, unchanged).
extern std::string SistemaChamador;
// The work date as a short date ("DATAATUAL" gives today).
extern std::string DataTrabalhoTexto;
// The company the installation is configured for; read from the settings (docs/SETTINGS.md).
extern std::string NomeEmpresaConfigurada;
// Second and third left lines of the listings' page header; nothing assigns them.
extern std::string NomeEmpresaRelatorio;
extern std::string NomeSistemaRelatorio;

// One program of the family that may start the core program, with the roles the screens give
// its code.
struct TProgramaChamador {
    const char* codigo;        // three letters
    int numero;                // 0 to 28
    const char* nome;
    bool pesquisaProduto;      // the product search uses the key "PRODUTO"
    bool faturamento;          // billing program
    bool postoCombustivel;     // fuel-station program
    bool ocultaRotas;          // route fields hidden
    bool ocultaAbasHistorico;  // eight tabs of the customer history hidden
    bool menuCepCidades;       // postcodes registered under "Cadastros > Cidades/Estados/CEP > CEP"
    // Payment terms
    bool prazoReduzido = false;     // the terms screen shows only the schedule fields
    bool percentuaisPerda = false;  // the terms screen shows the loss and authorised percentages at start
};

class TProgramasChamadores {
public:
    static const std::vector<TProgramaChamador>& Tabela();
    // The row of the code (any case), nullptr for a code not in the table.
    static const TProgramaChamador* Busca(const std::string& codigo);
    // 0 to 28; any code not in the table gives 20.
    static int Numero(const std::string& codigo);
    // The roles of the code running now (SistemaChamador).
    static bool PesquisaProduto() { return Papel(&TProgramaChamador::pesquisaProduto); }
    static bool Faturamento() { return Papel(&TProgramaChamador::faturamento); }
    static bool PostoCombustivel() { return Papel(&TProgramaChamador::postoCombustivel); }
    static bool OcultaRotas() { return Papel(&TProgramaChamador::ocultaRotas); }
    static bool OcultaAbasHistorico() { return Papel(&TProgramaChamador::ocultaAbasHistorico); }
    static bool MenuCepCidades() { return Papel(&TProgramaChamador::menuCepCidades); }
    static bool PrazoReduzido() { return Papel(&TProgramaChamador::prazoReduzido); }
    static bool PercentuaisPerda() { return Papel(&TProgramaChamador::percentuaisPerda); }

private:
    static bool Papel(bool TProgramaChamador::*papel);
};

// The top-level users, who hold every access level: "Mirvano.ini" [ACESSOS] USUARIOSTOPO, names
// separated by ";" (default "TORVEL;QUBEX"). Read in this one place.
const std::vector<std::string>& UsuariosTopo();
bool EhUsuarioTopo(const std::string& usuario);
// Client names of client-specific rules: "Mirvano.ini" [CLIENTE] key, empty by default.
std::string NomeClienteConfigurado(const std::string& chave);
// Tests: reads the settings again on the next call.
void RecarregaConfiguracaoInicio();
