/*
 * Holds plain records for a few small registers, each paired with a data access class that looks
 * one up by code. A found record comes back in a unique_ptr, so the caller owns it. The access
 * classes keep only a reference to the connection they were built with, which must therefore
 * outlive them. An agency owns its bank record in turn, so the bank is destroyed with the agency
 * that holds it.
 */
#pragma once
// Small registers: banks, agencies, sale types and carriers.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TBancos : public plat::TPersistent {
    MV_CLASS(TBancos, plat::TPersistent)
public:
    TBancos() = default;
    // Takes the texts by value and moves them in, so temporaries are not copied; the remaining
    // fields keep their defaults.
    TBancos(std::string codbanco, std::string nome) : Codbanco(std::move(codbanco)), Nome(std::move(nome)) {}
    std::string Codbanco;
    std::string Nome;
    std::string Cgc;
    std::string Endereco;
    std::string Integraboleto;
    // 0 the bank's returns come as files; 1 and 2 it is served through its web service.
    int INTEGRACAO_BOLETO = 0;
};

class TBancosDao {
public:
    explicit TBancosDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TBancos> buscar(const std::string& codBanco);
private:
    plat::db::Connection& conexao_;
};

class TAgencia : public plat::TPersistent {
    MV_CLASS(TAgencia, plat::TPersistent)
public:
    TAgencia() = default;
    TAgencia(std::unique_ptr<TBancos> banco, std::string codagen) : Banco(std::move(banco)), Codagen(std::move(codagen)) {}
    // Null in a default-built agency, so test it before reading the bank. Being a unique_ptr, it
    // also rules out copying an agency.
    std::unique_ptr<TBancos> Banco;
    std::string Codagen;
    std::string Codcidade;
    std::string Nomeagen;
};

class TAgenciaDao {
public:
    explicit TAgenciaDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The agency with its bank, or nothing.
    std::unique_ptr<TAgencia> buscar(const std::string& codBanco, const std::string& codAgencia);
private:
    plat::db::Connection& conexao_;
};

class TTipovenda : public plat::TPersistent {
    MV_CLASS(TTipovenda, plat::TPersistent)
public:
    std::string Codtvenda;
    std::string Descricao;
    // Starts at 0, while the active-only search asks for 1, so a fresh record does not count as
    // active.
    int Ativo = 0;
};

class TTipovendaDao {
public:
    explicit TTipovendaDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // With `somenteAtivos`, " And Ativo = 1" on a new line.
    std::unique_ptr<TTipovenda> buscar(const std::string& codTvenda, bool somenteAtivos);
private:
    plat::db::Connection& conexao_;
};

class TTranspt : public plat::TPersistent {
    MV_CLASS(TTranspt, plat::TPersistent)
public:
    std::string Codtranspt;
    std::string Nome;
    std::string Cgccpf;
    std::string Inscest;
    std::string Endereco;
    std::string Cidade;
    std::string Estado;
};

class TTransptDao {
public:
    explicit TTransptDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TTranspt> buscar(const std::string& codTranspt);
private:
    plat::db::Connection& conexao_;
};
