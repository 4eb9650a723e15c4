/*
 * Keeps the start-up values of the run and answers questions about the calling program and the
 * top-level users. Role checks take the code in SistemaChamador, find its row through Busca and
 * read one flag from it, so that text must be set before they are asked. The top-level users are
 * read from the settings file on first use and then kept under a mutex until
 * RecarregaConfiguracaoInicio drops them.
 */
#include "core/inicio.h"

#include <mutex>
#include <optional>

#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

std::string NomeUsuarioLogado;
std::string CodEmpresaLogada;
std::string SistemaChamador;
std::string DataTrabalhoTexto;
std::string NomeEmpresaConfigurada;
std::string NomeEmpresaRelatorio;
std::string NomeSistemaRelatorio;

// Each row's number equals its position, 0 to 28. The last two flags, prazoReduzido and
// percentuaisPerda, have no heading and default to false; only ECF and CRD spell them out, ECF
// setting the first and CRD the second.
const std::vector<TProgramaChamador>& TProgramasChamadores::Tabela() {
    //                               code   n   name                          prod   fat    posto  rotas  hist   cep
    static const std::vector<TProgramaChamador> tabela = {
        {"ADM", 0, "Administração", false, false, false, false, false, false},
        {"FAT", 1, "Faturamento", false, true, false, false, false, false},
        {"EST", 2, "Estoque", true, false, false, false, false, false},
        {"FIN", 3, "Financeiro", false, false, false, false, false, false},
        {"CPR", 4, "Compras", false, false, false, false, false, false},
        {"CTB", 5, "Contabilidade", false, false, false, false, false, false},
        {"FIS", 6, "Escrita fiscal", false, false, false, false, false, false},
        {"FOL", 7, "Folha de pagamento", false, false, false, false, false, false},
        {"CXA", 8, "Caixa", false, false, false, false, false, false},
        {"ECF", 9, "Frente de caixa", false, false, false, false, false, false, true, false},
        {"NFC", 10, "NFC-e", false, false, false, false, false, false},
        {"PST", 11, "Posto de combustível", false, true, true, false, false, false},
        {"OTI", 12, "Ótica", false, false, false, false, false, false},
        {"ROT", 13, "Rotas de entrega", false, false, false, false, false, false},
        {"CRM", 14, "Relacionamento", false, false, false, false, false, false},
        {"ASS", 15, "Assistência técnica", false, false, false, false, false, false},
        {"PRD", 16, "Produção", false, false, false, false, false, false},
        {"LOC", 17, "Locação", false, false, false, false, false, false},
        {"FVD", 18, "Força de vendas", false, false, false, false, false, false},
        {"WEB", 19, "Loja virtual", false, false, false, false, false, false},
        {"MVC", 20, "Mirvano Core", false, false, false, false, false, false},
        {"CRD", 21, "Crediário", false, false, false, false, false, false, false, true},
        {"COB", 22, "Cobrança", false, false, false, false, false, false},
        {"EXP", 23, "Expedição", false, false, false, false, false, false},
        {"ETQ", 24, "Etiquetas", false, false, false, false, false, false},
        {"BAL", 25, "Balanço", false, false, false, false, false, false},
        {"AGR", 26, "Agronegócio", false, false, false, true, true, false},
        {"CAD", 27, "Cadastros", false, false, false, false, false, true},
        {"GER", 28, "Gerencial", false, false, false, false, false, false},
    };
    return tabela;
}

// Trims and upper-cases the code, so " fat" finds FAT. The pointer leads into the static table and
// stays valid for the whole run.
const TProgramaChamador* TProgramasChamadores::Busca(const std::string& codigo) {
    const std::string c = plat::UpperCase(plat::Trim(codigo));
    for (const auto& p : Tabela())
        if (c == p.codigo) return &p;
    return nullptr;
}

int TProgramasChamadores::Numero(const std::string& codigo) {
    const TProgramaChamador* p = Busca(codigo);
    // 20 is also the number of the MVC row, so the result alone does not tell an unknown code from
    // that one.
    return p ? p->numero : 20;
}

// The member pointer picks which flag to read, so one lookup serves all the roles. An unknown or
// empty calling code has none of them.
bool TProgramasChamadores::Papel(bool TProgramaChamador::*papel) {
    const TProgramaChamador* p = Busca(SistemaChamador);
    return p && p->*papel;
}

namespace {

struct Config {
    // Names already trimmed and upper-cased, with no empty entries; EhUsuarioTopo compares against
    // them directly.
    std::vector<std::string> topo;
};

std::mutex mutexConfig;
std::optional<Config> config;

// The lock covers the first read, so concurrent callers load the file once. The returned reference
// outlives the lock and holds only until the settings are dropped.
const Config& Le() {
    std::lock_guard<std::mutex> lock(mutexConfig);
    if (!config) {
        Config c;
        plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
        std::string lista = ini.ReadString("ACESSOS", "USUARIOSTOPO", "TORVEL;QUBEX");
        size_t ini0 = 0;
        // The bound includes the end of the text, where the last piece may be empty. "A; b;"
        // yields "A" and "B", and the empty piece after the final separator is discarded.
        while (ini0 <= lista.size()) {
            size_t fim = lista.find(';', ini0);
            std::string nome = plat::UpperCase(plat::Trim(lista.substr(ini0, fim == std::string::npos ? std::string::npos : fim - ini0)));
            if (!nome.empty()) c.topo.push_back(nome);
            if (fim == std::string::npos) break;
            ini0 = fim + 1;
        }
        config = std::move(c);
    }
    return *config;
}

} // namespace

const std::vector<std::string>& UsuariosTopo() { return Le().topo; }

bool EhUsuarioTopo(const std::string& usuario) {
    const std::string u = plat::UpperCase(plat::Trim(usuario));
    if (u.empty()) return false;
    for (const auto& t : UsuariosTopo())
        if (t == u) return true;
    return false;
}

// Opens the settings on every call instead of using the kept configuration, so
// RecarregaConfiguracaoInicio has no bearing on it.
std::string NomeClienteConfigurado(const std::string& chave) {
    return plat::Trim(plat::TIniFile(plat::BesideExe("Mirvano.ini")).ReadString("CLIENTE", chave, ""));
}

// References obtained earlier from UsuariosTopo are invalid after this, so no caller may still be
// using one.
void RecarregaConfiguracaoInicio() {
    std::lock_guard<std::mutex> lock(mutexConfig);
    config.reset();
}
