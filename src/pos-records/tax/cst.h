#pragma once
// Tax situation codes (CST), CEST codes (CODCEST) and the approximate tax burden table
// (CARGATRIB): small registers read by key, stored by the synchroniser.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

class TCst {
public:
    std::string Codtribut;
    std::string Tipoicmsdapi;
    std::string Isentooutras;
    std::string Tipoicmsdapisaida;
    TDateTime Version;
    int Idcstjava = 0;  // id of the row in the web edition
    std::string Naogeracreditoicms;
};

class TCstDaoImpl {
public:
    explicit TCstDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TCst> buscar(const std::string& codTribut);
    bool inserir(const TCst& cst);
    bool alterar(const TCst& cst);

private:
    plat::db::Connection& conexao_;
};

class TCodcest {
public:
    std::string Codigo;
    std::string Descricao;
    int IdCESTJava = 0;
    TDateTime Version;
};

class TCodcestDao {
public:
    explicit TCodcestDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TCodcest> buscar(const std::string& codigo);
    bool inserir(const TCodcest& cest);
    // Renames the row to `codigoNovo` when that is not empty.
    bool alterar(const TCodcest& cest, const std::string& codigoNovo = {});

private:
    plat::db::Connection& conexao_;
};

class TRegistroCargatrib {
public:
    std::string CodEmpresa;
    int Codigo = 0;  // NCM or service code
    int Ex = 0;
    std::string Tabela;  // "0" goods, "1" services, "2" tried when neither has the code
    std::string Descricao;
    double Aliqnac = 0;
    double Aliqimp = 0;
    double Estadual = 0;
    double Municipal = 0;
    TDateTime VigenciaInicio;
    TDateTime VigenciaFim;
    std::string Chave;
    std::string Versao;
};

class TCargatribDao {
public:
    explicit TCargatribDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TRegistroCargatrib> buscar(int codigo, int ex, const std::string& tabela,
                                               const std::string& codEmpresa);
    // Table "1" for a service ("S"), "0" otherwise, then table "2"; exception 0.
    std::unique_ptr<TRegistroCargatrib> buscarPorTipo(const std::string& codEmpresa, const std::string& servico,
                                                      int codigo);

private:
    plat::db::Connection& conexao_;
};
