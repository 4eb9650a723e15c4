#pragma once
// Access levels of the logged user and the module dispatcher of the core program.
//
// Levels are one-character texts: "0" none, "1" consult, "2" all but delete, "3" all (a stored
// "4" is passed on). The top-level users (core/inicio.h) hold "3" everywhere.
#include <functional>
#include <string>
#include <vector>

namespace plat::db { class Connection; }

// The level cached for the form's name (any case) when its module was allowed; "0" when absent.
std::string NivelAcessoCache(const std::string& nomeForm);
void GravaNivelAcessoCache(const std::string& nomeForm, const std::string& nivel);
void LimpaNivelAcessoCache();
// The logged user's level for a form ("0" with no form). Screens with a window pass their form's
// name; the main window resolves the active child window and disables a refused form's buttons.
std::string NivelAcessoForm(const std::string& nomeForm);

// The option of the user's access rows that grants the settlement of receivables, from the menu
// and from the customer history alike; its level is kept under the settlement's form "FLiqInd".
inline constexpr const char* kOpcaoLiquidacao = "LIQREC";

// One module the command line may name.
struct TModulo {
    std::string nome;        // "FCadClie"
    std::string opcaoMenu;   // "CLIENTE"
    std::string recusa;      // shown when the user has no access
    std::string titulo;      // menu entry of the main window
};

class TModulosBO {
public:
    static TModulosBO& getInstancia();
    static TModulosBO& get() { return getInstancia(); }

    // True when the logged user's level for the option is not "0"; the level goes into the
    // access cache under the form's name.
    bool verificaAcesso(const std::string& opcaoMenu, const std::string& nomeForm);
    // The level verificaAcesso read last.
    int UltimoNivel() const { return ultimoNivel_; }

    // The modules the command line may name; nullptr for any other name (any case).
    static const std::vector<TModulo>& Modulos();
    static const TModulo* Busca(const std::string& nome);

    // The program registers the screen of each module it has; a module without one is checked
    // and then shows nothing.
    using TAbreModulo = std::function<void()>;
    void RegistraTela(const std::string& nome, TAbreModulo abre);
    bool TemTela(const std::string& nome) const;

    // Checks access and opens the module's screen (modally). False when the module is unknown,
    // refused (its warning shown) or has no screen.
    bool executa(const std::string& nome);

private:
    TModulosBO() = default;
    int ultimoNivel_ = 0;
    std::vector<std::pair<std::string, TAbreModulo>> telas_;
};
