#pragma once
// The older screens' two database handles, `cnMirvano` and `DbMirvano`: both are the one
// attachment of TConexao, each with a transaction number of its own, so a routine commits or
// rolls back only the transaction it started.
namespace plat::db { class Connection; }

class TBancoTela {
public:
    explicit TBancoTela(int idTransacao) : id_(idTransacao) {}
    plat::db::Connection& Conexao() const;
    int IdTransacao() const { return id_; }
    bool Connected() const;
    bool InTransaction() const;
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    int id_;
};

// The main form's handles (transactions 1 and 2 of the shared connection).
TBancoTela& cnMirvano();
TBancoTela& DbMirvano();
