#pragma once
// The branch's tax partner (PARCEIROTRIBUTARIO, at most one row per branch): a partner code and
// the operation code used for it. The customer screen asks the business object whether the
// logged branch has one, and only while the session's tax-partner switch is on.
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TParceiroTributario : public plat::TPersistent {
    MV_CLASS(TParceiroTributario, plat::TPersistent)
public:
    std::string CodEmpresa;
    std::string CodOper;
    int Codigo_Parceiro_Tributario = 0;
};

class TParceiroTributarioDao : public TGenericDAO {
public:
    explicit TParceiroTributarioDao(plat::db::Connection& conexao);
    static std::string getSelect() { return "SELECT * FROM PARCEIROTRIBUTARIO"; }
    // The branch's row (the code bound), or a record with empty texts and code 0.
    std::unique_ptr<TParceiroTributario> buscar(const std::string& codEmpresa);
};

class TParceiroTributarioBO {
public:
    // The process-wide instance; a given connection is kept, none means the shared one of
    // TConexao (reached only when the table must be read).
    static TParceiroTributarioBO& getInstancia(plat::db::Connection* conexao = nullptr);
    static std::unique_ptr<TParceiroTributarioBO> NovaInstancia(plat::db::Connection* conexao = nullptr);
    static void DestroyInstancia();

    // The logged branch's record, read again when the logged branch changed.
    TParceiroTributario& getParceiroTributario();
    bool possuiParceiroTributario();

    explicit TParceiroTributarioBO(plat::db::Connection* conexao) : conexao_(conexao) {}

private:
    plat::db::Connection& Conexao();
    plat::db::Connection* conexao_;
    std::unique_ptr<TParceiroTributario> registro_;
};
