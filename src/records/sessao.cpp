/*
 * Keeps one session object per process, holding the logged user and branch, the work date and the
 * machine's identity. The instance is built on first access, and the user and branch must be set
 * before their getters are called, since these raise instead of returning null. Setters taking a
 * code read the database through the shared connection, while those taking an object just assume
 * ownership. Machine identifiers are worked out on first request and then kept. Nothing here
 * locks, so concurrent first calls are not coordinated.
 */
#include "records/sessao.h"

#include <pwd.h>

#include <fstream>
#include <unistd.h>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/globais.h"
#include "core/genericdao.h"
#include "platform/db/db.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/filiais.h"

namespace {
std::unique_ptr<TSessao>& Instancia() {
    static std::unique_ptr<TSessao> instancia;
    return instancia;
}
} // namespace

TSessao::TSessao() = default;
// Defined here because the header only forward-declares the user and branch classes, and
// unique_ptr needs the complete types to delete them.
TSessao::~TSessao() = default;

TSessao& TSessao::getInstancia() {
    auto& inst = Instancia();
    // The constructor is private, so make_unique could not reach it.
    if (!inst) inst.reset(new TSessao());
    return *inst;
}

// References obtained earlier from getInstancia dangle after this; the next access builds a new
// session with default values.
void TSessao::ResetInstance() { Instancia().reset(); }

TFiliais& TSessao::getFilialLogada() {
    if (!filial_) throw plat::Exception("Filial Logada não definida.");
    return *filial_;
}

void TSessao::setFilialLogada(const std::string& codEmpresa) {
    try {
        auto filial = TFiliaisDao(TConexao::getInstancia().getConexao()).buscar(codEmpresa);
        if (!filial) throw plat::Exception("Filial " + codEmpresa + " não cadastrada.");
        // Assigned only after a successful lookup, so a failed change leaves the previous branch
        // logged in. References to the old branch become invalid here.
        filial_ = std::move(filial);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao definir a filial logada.") + "\r" + e.what());
    }
}

void TSessao::setFilialLogada(std::unique_ptr<TFiliais> filial) { filial_ = std::move(filial); }

TCadusua& TSessao::getUsuarioLogado() {
    if (!usuario_) throw plat::Exception("Usuário logado não definido.");
    return *usuario_;
}

void TSessao::setUsuarioLogado(const std::string& usuario) {
    try {
        plat::db::Query query(TConexao::getInstancia().getConexao());
        query.SetSQL("SELECT * FROM CADUSUA WHERE USUARIO = :USUARIO");
        query.ParamByName("USUARIO").AsString(usuario);
        query.Open();
        if (query.Eof()) throw plat::Exception("Usuário " + usuario + " não cadastrado.");
        auto registro = std::make_unique<TCadusua>();
        PreencheEntidade(query, *registro);
        // The one column whose name is not its property's: the matching by name misses it.
        if (plat::db::Field* campo = query.FindField("EXIBE_STATUS_BACKUPNOW"); campo && !campo->IsNull())
            registro->ExibeStatusBackupNow = campo->AsInteger() == 1;
        // Trimmed after the fill, so padding from the column does not reach comparisons with the
        // login.
        registro->Usuario = plat::Trim(registro->Usuario);
        usuario_ = std::move(registro);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao definir usuário logado.") + "\r" + e.what());
    }
}

void TSessao::setUsuarioLogado(std::unique_ptr<TCadusua> usuario) { usuario_ = std::move(usuario); }

TDateTime TSessao::getDataMovimento() const {
    // Zero stands for "not set", so setting a zero date returns the session to the current day.
    return dataMovimento_.value == 0 ? plat::Date() : dataMovimento_;
}

void TSessao::setDataMovimento(TDateTime data) { dataMovimento_ = data; }

std::string TSessao::getNomeComputador() const { return plat::ComputerName(); }

std::string TSessao::getCodigoSistema() const { return SistemaAtual; }

std::string TSessao::getSerialMaquina() {
    if (serialMaquina_.empty()) {
        // The machine id outlives reinstalls of the program and differs between machines, as the
        // disk serial did.
        for (const char* arquivo : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream f(arquivo);
            std::string linha;
            // A missing file or a blank first line moves on to the next path; the host name is
            // used only when both fail.
            if (f && std::getline(f, linha) && !plat::Trim(linha).empty()) {
                serialMaquina_ = plat::Trim(linha);
                break;
            }
        }
        if (serialMaquina_.empty()) serialMaquina_ = plat::ComputerName();
    }
    return serialMaquina_;
}

std::string TSessao::getHashMaquina() {
    while (plat::Trim(hashMaquina_).empty()) hashMaquina_ = TFuncoes::geraStringAleatoria(30, 0);
    return hashMaquina_;
}

std::string TSessao::getUsuarioWindows() const {
    // Looks up the effective user id, so a process running under another identity reports that
    // one. USER is consulted only without a passwd entry, and the result may be empty.
    if (passwd* pw = getpwuid(geteuid())) return pw->pw_name;
    const char* usuario = getenv("USER");
    return usuario ? usuario : "";
}
