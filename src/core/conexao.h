#pragma once
// The process's shared database connection and its transaction number 1.
#include <memory>
#include <string>

namespace plat::db {
class Connection;
struct TConnectionParams;
} // namespace plat::db

class TConexao {
public:
    static TConexao& getInstancia();
    static TConexao& get() { return getInstancia(); }

    // The shared connection: configured from the settings and opened on first use, opened again
    // when it was closed. A connection handed in by setConexao takes its place. Open failures
    // raise the driver's error.
    plat::db::Connection& getConexao();

    // Hands in a connection the holder uses from now on without owning it; the one kept before
    // is closed (not freed) and forgotten.
    void setConexao(plat::db::Connection* conexao);
    // A new attachment of its own for a worker (the distribution of documents, the NF-e routines),
    // opened on the shared connection's database; the caller owns, closes and frees it. A failure
    // goes to the day's log and is raised as "Ocorreu um erro ao tentar comunicar com o banco de
    // dados.\rMotivo: " and its cause in Portuguese, the engine's words after it.
    std::unique_ptr<plat::db::Connection> CriaConexao();
    // Closes the kept connection, when there is one; the holder keeps the object.
    void fechaConexao();

    // Transaction `id` (always 1 here) on the given connection, or on the shared one.
    void iniciaTransacao(int id = 1, plat::db::Connection* conexao = nullptr);
    void confirmaTransacao(int id = 1, plat::db::Connection* conexao = nullptr);
    void cancelaTransacao(int id = 1, plat::db::Connection* conexao = nullptr);

    // Where the shared connection goes: the environment variables CAMINHOBANCOMIRVANO,
    // USUARIOBANCOMIRVANO and SENHABANCOMIRVANO when all three are set; otherwise "Caminho.ini",
    // "Caminho.Dir", "Mirvano.ini" and "MirvanoCheckout.ini" beside the executable, each later
    // file overriding what the earlier ones gave (docs/SETTINGS.md). `origem`, when given, receives
    // where the path was set, in the user's words ("na variável de ambiente CAMINHOBANCOMIRVANO",
    // "em <arquivo> (seção [CONEXAO], CAMINHO)", "em <arquivo>"; empty when nothing set one).
    // `[CONEXAO]` `ESPERABLOQUEIO` of the same files gives the seconds a save waits for a row another
    // station holds (plat::db::kEsperaPorOutraEstacao when unset; a negative value is taken as unset,
    // never as a wait without limit).
    static plat::db::TConnectionParams LerConfiguracao(std::string* origem = nullptr);

    // Tests: forgets the holder (closing the connection it owns).
    static void ResetInstance();

    ~TConexao();

private:
    TConexao();
    plat::db::Connection* Conexao(plat::db::Connection* dada);

    std::unique_ptr<plat::db::Connection> propria_;
    plat::db::Connection* externa_ = nullptr;
};

// The shared routine library's transaction helpers (the DAV writers use id 1). A second start
// with the id last started, while the connection is in a transaction, starts nothing.
void IniciaTransacao(plat::db::Connection& conexao, int id);
void ConfirmaTransacao(plat::db::Connection& conexao, int id);
void CancelaTransacao(plat::db::Connection& conexao, int id);
