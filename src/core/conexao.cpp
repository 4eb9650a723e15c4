/*
 * Holds the process's shared database connection: finds its settings, opens it on first use,
 * reopens it when closed and runs numbered transactions on it. getConexao prefers the connection
 * given to setConexao over the owned one, and the transaction methods fall back on it when they
 * receive none. CriaConexao makes a separate connection from the same parameters. The free helpers
 * at the end work on the connection passed to them and share the id started last.
 */
#include "core/conexao.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "core/logarquivo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/db/falhaabertura.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

std::unique_ptr<TConexao>& Instancia() {
    static std::unique_ptr<TConexao> instancia;
    return instancia;
}

// A stored Windows path of the embedded database becomes a local one; "host:path" names a
// server and stays as it is.
std::string CaminhoDoBanco(const std::string& caminho) {
    const auto doisPontos = caminho.find(':');
    // A colon at index 1 is taken as a drive letter, so "C:\dados\x.fdb" is mapped; in
    // "server:/x.fdb" it stands at index 6 and the path is returned unchanged. A path without a
    // colon is mapped too.
    if (doisPontos != std::string::npos && doisPontos > 1) return caminho;
    return plat::MapWindowsPath(caminho);
}

void LerIni(const std::string& arquivo, plat::db::TConnectionParams& params, std::string& origem) {
    const std::string caminho = plat::BesideExe(arquivo);
    if (!plat::FileExists(caminho)) return;
    plat::TIniFile ini(caminho);
    // Each key is tested by itself, so a file that gives only USUARIO leaves the path and password
    // of an earlier file in force.
    if (ini.ValueExists("CONEXAO", "CAMINHO")) {
        params.database = plat::Trim(ini.ReadString("CONEXAO", "CAMINHO", ""));
        origem = "em " + caminho + " (seção [CONEXAO], CAMINHO)";
    }
    if (ini.ValueExists("CONEXAO", "USUARIO")) params.user = plat::Trim(ini.ReadString("CONEXAO", "USUARIO", ""));
    // Not trimmed like the path and user, since a blank can be part of a password.
    if (ini.ValueExists("CONEXAO", "SENHA")) params.password = ini.ReadString("CONEXAO", "SENHA", "");
    // Seconds a save waits for a row another station holds; a save never waits without limit.
    if (ini.ValueExists("CONEXAO", "ESPERABLOQUEIO")) {
        const int segundos = ini.ReadInteger("CONEXAO", "ESPERABLOQUEIO", plat::db::kEsperaPorOutraEstacao);
        params.lockTimeout = segundos < 0 ? plat::db::kEsperaPorOutraEstacao : segundos;
    }
}

// "Caminho.Dir" holds the database path on its first line that is not blank.
void LerCaminhoDir(plat::db::TConnectionParams& params, std::string& origem) {
    const std::string caminho = plat::BesideExe("Caminho.Dir");
    if (!plat::FileExists(caminho)) return;
    std::ifstream in(caminho, std::ios::binary);
    std::string linha;
    while (std::getline(in, linha)) {
        linha = plat::Trim(linha);
        if (!linha.empty()) {
            params.database = linha;
            origem = "em " + caminho;
            return;
        }
    }
}

} // namespace

TConexao::TConexao() = default;

TConexao::~TConexao() {
    // An exception leaving a destructor would end the program. Only the owned connection is closed
    // here; the external one belongs to its giver.
    try {
        if (propria_ && propria_->Connected()) propria_->Close();
    } catch (...) {
    }
}

TConexao& TConexao::getInstancia() {
    auto& inst = Instancia();
    // The constructor is private, so std::make_unique could not reach it.
    if (!inst) inst.reset(new TConexao());
    return *inst;
}

// References obtained from getInstancia earlier dangle after this; the next call builds a new
// holder.
void TConexao::ResetInstance() { Instancia().reset(); }

plat::db::TConnectionParams TConexao::LerConfiguracao(std::string* origem) {
    plat::db::TConnectionParams params;
    std::string deOnde;
    const char* caminho = std::getenv("CAMINHOBANCOMIRVANO");
    const char* usuario = std::getenv("USUARIOBANCOMIRVANO");
    const char* senha = std::getenv("SENHABANCOMIRVANO");
    // All three or none: with one variable unset, the other two are ignored and the files decide.
    if (caminho && usuario && senha) {
        params.database = caminho;
        params.user = usuario;
        params.password = senha;
        deOnde = "na variável de ambiente CAMINHOBANCOMIRVANO";
    } else {
        LerIni("Caminho.ini", params, deOnde);
        // Its path replaces the one from "Caminho.ini", but the user and password read there stay,
        // as this file cannot set them.
        LerCaminhoDir(params, deOnde);
        LerIni("Mirvano.ini", params, deOnde);
        LerIni("MirvanoCheckout.ini", params, deOnde);
    }
    params.database = CaminhoDoBanco(params.database);
    if (origem) *origem = deOnde;
    return params;
}

plat::db::Connection& TConexao::getConexao() {
    if (externa_) {
        if (!externa_->Connected()) externa_->Open();
        return *externa_;
    }
    if (!propria_) {
        auto conexao = std::make_unique<plat::db::Connection>();
        conexao->Open(LerConfiguracao());
        // Kept only once Open has succeeded; after a failure propria_ is still empty and the next
        // call reads the settings again.
        propria_ = std::move(conexao);
    } else if (!propria_->Connected()) {
        // Reopens with the parameters the object already has; changed settings files are not read
        // here.
        propria_->Open();
    }
    return *propria_;
}

std::unique_ptr<plat::db::Connection> TConexao::CriaConexao() {
    // Declared outside the try so that the handler can pass the database path on; it is still
    // empty when reading the settings failed.
    plat::db::TConnectionParams params;
    try {
        const plat::db::Connection* atual = externa_ ? externa_ : propria_.get();
        params = atual ? atual->Params() : LerConfiguracao();
        return std::make_unique<plat::db::Connection>(params);
    } catch (const std::exception& e) {
        TLogArquivo::getInstancia().erro("TConexao", e.what());
        const plat::db::TFalhaAbertura causa = plat::db::DescreveFalhaAbertura(e, params.database);
        std::string motivo = causa.texto.empty() ? std::string(e.what()) : causa.texto;
        if (!causa.texto.empty() && !causa.detalhe.empty()) motivo += "\r" + causa.detalhe;
        throw plat::Exception("Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: " + motivo);
    }
}

void TConexao::setConexao(plat::db::Connection* conexao) {
    plat::db::Connection* atual = externa_ ? externa_ : propria_.get();
    // Handing in the connection already in use must not close it, hence the comparison. The caller
    // keeps ownership and must replace the pointer here before freeing the object. With nullptr,
    // getConexao goes back to the owned connection and reopens it.
    if (atual && atual != conexao && atual->Connected()) atual->Close();
    externa_ = conexao;
}

void TConexao::fechaConexao() {
    plat::db::Connection* atual = externa_ ? externa_ : propria_.get();
    if (atual && atual->Connected()) atual->Close();
}

plat::db::Connection* TConexao::Conexao(plat::db::Connection* dada) { return dada ? dada : &getConexao(); }

void TConexao::iniciaTransacao(int id, plat::db::Connection* conexao) {
    try {
        // Inside the try because getConexao may have to open the connection; that failure is then
        // reported as a failed start as well.
        plat::db::Connection* c = Conexao(conexao);
        if (!c->InTransaction(id)) c->StartTransaction(id);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível iniciar a transação. ") + "\r" + e.what());
    }
}

void TConexao::confirmaTransacao(int id, plat::db::Connection* conexao) {
    try {
        plat::db::Connection* c = Conexao(conexao);
        if (c->InTransaction()) c->Commit(id);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível confirmar a transação. ") + "\r" + e.what());
    }
}

void TConexao::cancelaTransacao(int id, plat::db::Connection* conexao) {
    try {
        plat::db::Connection* c = Conexao(conexao);
        if (c->InTransaction()) c->Rollback(id);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível cancelar a transação. ") + "\r" + e.what());
    }
}

namespace {
// Held across the test, the start and the update of g_ultimoId, so two threads in IniciaTransacao
// cannot both find an id idle and start it.
std::mutex g_transacaoMutex;
// Neither commit nor rollback resets this. The InTransaction() test beside it is what lets id 1
// start again after its commit has left the connection without a transaction.
int g_ultimoId = -1;
} // namespace

void IniciaTransacao(plat::db::Connection& conexao, int id) {
    std::lock_guard lock(g_transacaoMutex);
    if (id >= 0 && id == g_ultimoId && conexao.InTransaction()) return;
    if (!conexao.InTransaction(id)) conexao.StartTransaction(id);
    g_ultimoId = id;
}

void ConfirmaTransacao(plat::db::Connection& conexao, int id) {
    if (conexao.InTransaction()) conexao.Commit(id);
}

void CancelaTransacao(plat::db::Connection& conexao, int id) {
    if (conexao.InTransaction()) conexao.Rollback(id);
}
