#pragma once
// Invoice (PARANF) and service-invoice (PARANFSE) parameters of a branch.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TParanf : public plat::TPersistent {
    MV_CLASS(TParanf, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Abaterquantidadetrocanfvarped;
    std::string UsaRateioCxaCentroCusto;  // "S": cash apportioned by cost centre
    std::string Fontetributoaprox;        // source named beside the approximate taxes
    std::string Permiteprodbaseissqn;     // "S": goods may be taxed as services (ISS)
};

class TParanfse : public plat::TPersistent {
    MV_CLASS(TParanfse, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Diretorioxml;
    std::string Prefeitura;   // the city's NFS-e provider code
    std::string Integg2ka;    // "S": the second schema set of providers 1 and 4
};

// Readers: a new record of the branch, or nothing; database errors pass unchanged.
class TParanfDao {
public:
    explicit TParanfDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParanf> buscar(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};

class TParanfseDao {
public:
    explicit TParanfseDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TParanfse> buscar(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};
