/*
 * Resolves a user's access level for a menu option and opens modules by name behind that check.
 * executa looks the name up in a fixed table, verificaAcesso reads the level from ACESSOS and
 * stores it in a process-wide cache under the form's name, and then the registered screen callback
 * runs. NivelAcessoForm answers from that cache without a query, so for ordinary users a form
 * whose module was not checked yet reads as "0".
 */
#include "core/acessos.h"

#include <map>
#include <mutex>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace {
// Guards the map behind Cache(), which takes no lock itself; each function that touches the map
// must hold this first.
std::mutex mutexCache;
std::map<std::string, std::string>& Cache() {
    static std::map<std::string, std::string> c;
    return c;
}
} // namespace

int TFuncoes::nivelAcesso(plat::db::Connection& conexao, const std::string& usuario, const std::string& opcaoMenu) {
    if (EhUsuarioTopo(usuario)) return 3;
    plat::db::Query q(conexao);
    q.SetSQL("select NIVELACESS from ACESSOS where OPCAOMENU = :OPCAOMENU and USUARIO = :USUARIO");
    q.ParamByName("OPCAOMENU").AsString(opcaoMenu);
    q.ParamByName("USUARIO").AsString(usuario);
    q.Open();
    // No row means no access. A NIVELACESS that is not a number also falls to 0 below, while " 2 "
    // is trimmed and gives 2.
    if (q.IsEmpty()) return 0;
    return plat::StrToIntDef(plat::Trim(q.FieldByName("NIVELACESS").AsString()), 0);
}

std::string NivelAcessoCache(const std::string& nomeForm) {
    std::lock_guard<std::mutex> lock(mutexCache);
    // Same trimming and upper-casing as when the entry is written, so " fcadclie" finds the level
    // stored for "FCadClie".
    auto it = Cache().find(plat::UpperCase(plat::Trim(nomeForm)));
    return it == Cache().end() ? "0" : it->second;
}

void GravaNivelAcessoCache(const std::string& nomeForm, const std::string& nivel) {
    std::lock_guard<std::mutex> lock(mutexCache);
    Cache()[plat::UpperCase(plat::Trim(nomeForm))] = nivel;
}

void LimpaNivelAcessoCache() {
    std::lock_guard<std::mutex> lock(mutexCache);
    Cache().clear();
}

std::string NivelAcessoForm(const std::string& nomeForm) {
    if (plat::Trim(nomeForm).empty()) return "0";
    if (EhUsuarioTopo(NomeUsuarioLogado)) return "3";
    return NivelAcessoCache(nomeForm);
}

TModulosBO& TModulosBO::getInstancia() {
    static TModulosBO instancia;
    return instancia;
}

const std::vector<TModulo>& TModulosBO::Modulos() {
    static const std::vector<TModulo> modulos = {
        {"FCadClie", "CLIENTE", "Acesso não permitido ao cadastro de clientes.", "Cadastro de &Clientes"},
        // Unavailable-product requests
        {"FrmProdutosNaoDisponiveis", "PRODINS", "Acesso não permitido ao lançamento de produto indisponível.",
         "Lançamento de Produto &Indisponível"},
        // Merchandise exchanges
        {"FrmLancamentoDeTrocas", "TROCAS", "Acesso não permitido à rotina de trocas.", "Lançamento de &Trocas"},
        // Supplier register
        {"FCdForne", "FORNECE", "Acesso não permitido ao cadastro de fornecedores.", "Cadastro de &Fornecedores"},
    };
    return modulos;
}

// The pointer leads into the static table, so it stays valid between calls and must not be freed.
const TModulo* TModulosBO::Busca(const std::string& nome) {
    for (const auto& m : Modulos())
        if (plat::SameText(m.nome, plat::Trim(nome))) return &m;
    return nullptr;
}

bool TModulosBO::verificaAcesso(const std::string& opcaoMenu, const std::string& nomeForm) {
    ultimoNivel_ = TFuncoes::nivelAcesso(TConexao::get().getConexao(), NomeUsuarioLogado, opcaoMenu);
    // Stored even when the level is 0, so a refusal replaces a grant cached earlier for the same
    // form.
    GravaNivelAcessoCache(nomeForm, plat::IntToStr(ultimoNivel_));
    return ultimoNivel_ != 0;
}

void TModulosBO::RegistraTela(const std::string& nome, TAbreModulo abre) {
    for (auto& t : telas_)
        if (plat::SameText(t.first, nome)) {
            // Registering a name again replaces its callback, which keeps one entry per name
            // whatever the case.
            t.second = std::move(abre);
            return;
        }
    telas_.emplace_back(nome, std::move(abre));
}

bool TModulosBO::TemTela(const std::string& nome) const {
    for (const auto& t : telas_)
        if (plat::SameText(t.first, nome) && t.second) return true;
    return false;
}

bool TModulosBO::executa(const std::string& nome) {
    const TModulo* m = Busca(nome);
    if (!m) return false;
    if (!verificaAcesso(m->opcaoMenu, m->nome)) {
        plat::ShowMessage(plat::MsgKind::Warning, m->recusa);
        return false;
    }
    for (const auto& t : telas_)
        if (plat::SameText(t.first, m->nome) && t.second) {
            t.second();
            return true;
        }
    return false;
}
