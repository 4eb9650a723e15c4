#pragma once
// Branches (FILIAIS) and states (ESTADOS).
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TEstados : public plat::TPersistent {
    MV_CLASS(TEstados, plat::TPersistent)
public:
    std::string Estado;
    std::string Nome;
    std::string Codestado;
    double Aliqicms = 0;

    std::string GetEstado() const { return Estado; }
    std::string GetCodestado() const { return Codestado; }
};

class TEstadosDao {
public:
    explicit TEstadosDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The state of that code, or nothing.
    std::unique_ptr<TEstados> buscar(const std::string& estado);
private:
    plat::db::Connection& conexao_;
};

class TFiliais : public plat::TPersistent {
    MV_CLASS(TFiliais, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Nomeempresa;
    std::string Razaosocial;
    std::string Cgc;
    std::string Inscest;
    std::string Endereco;
    std::string Bairro;
    std::string Cidade;
    std::string Codcidade;
    std::string Estado;
    std::string Cep;
    std::string Telefone;
    std::string Filialativa;
    std::string Regimetributario;
    std::string Usaripi;
    std::string Seriesintegra;
    std::string Numero;
    std::string Complemento;
    std::string Email;
    TDateTime Version;

    // The branch's state record (read with the branch; may be absent).
    std::unique_ptr<TEstados> Estados;

    std::string GetCodempresa() const { return Codempresa; }
    std::string GetCgc() const { return Cgc; }
    std::string GetEstado() const { return Estado; }
    std::string GetRegimetributario() const { return Regimetributario; }
    std::string GetUsaripi() const { return Usaripi; }
    std::string GetCidade() const { return Cidade; }
    TEstados* GetEstados() const { return Estados.get(); }
};

class TFiliaisDao {
public:
    // Keeps the connection; does not own it.
    explicit TFiliaisDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The branch of that code with its state, or nothing.
    std::unique_ptr<TFiliais> buscar(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};
