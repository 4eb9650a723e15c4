#pragma once
// Data access of the payment tables of a DAV-family document. One family: each object keeps the
// caller's connection, makes one query per operation inside the caller's transaction, binds every
// value by name and reports a rejected write as "Ocorreu um erro ao tentar <inserir|atualizar|
// apagar> os dados da <class>." CR "Motivo: " + the database's message. Writes answer True when
// a row was touched; reads answer nothing (no empty list) when no row matches and let database
// errors through unchanged.
#include <functional>
#include <memory>
#include <string>

#include "dav/davpv.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TDavpvDao {
public:
    explicit TDavpvDao(plat::db::Connection& conexao, std::string classe)
        : conexao_(conexao), classe_(std::move(classe)) {}
    virtual ~TDavpvDao() = default;
    plat::db::Connection& Conexao() const { return conexao_; }

protected:
    using Ligacao = std::function<void(plat::db::Query&)>;
    enum class Verbo { Inserir, Atualizar, Apagar };
    // Runs a write; True when it touched a row. A rejected statement raises the family's text.
    bool Escreve(Verbo verbo, const std::string& sql, const Ligacao& liga);
    // Every row of the document: "Delete From <table> where CODEMPRESA = ... and ID_DAVPV = ...".
    bool ExcluiDocumento(const std::string& tabela, const std::string& codEmpresa, const std::string& idDavpv);
    // The statement with the caller's condition on a line of its own, when there is one.
    static std::string ComCondicao(const std::string& sql, const std::string& condicao);
    // Opens the statement and hands each row to the reader; False when there was none.
    bool Le(const std::string& sql, const Ligacao& liga, const std::function<void(plat::db::Query&)>& linha);

    plat::db::Connection& conexao_;
    std::string classe_;
};

class TDavpv_chequeDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_chequeDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_chequeDaoImpl") {}
    // The condition is SQL the program writes ("Davpv_cheque.Id_davpv = " + quoted number).
    std::unique_ptr<TColDavpv_cheque> listar(const std::string& condicao);
    bool inserir(const TDavpv_cheque& cheque);
    // False at the first cheque not written (the rest are not written); True for an empty list.
    bool inserirLista(const TColDavpv_cheque& cheques);
    // Every cheque of the given cheque's document.
    bool excluir(const TDavpv_cheque& cheque);
};

class TDavpv_dinheiroDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_dinheiroDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_dinheiroDaoImpl") {}
    std::unique_ptr<TDavpv_dinheiro> buscar(const std::string& codEmpresa, const std::string& idDavpv);
    // Inserts or replaces the document's one row.
    bool gravar(const TDavpv_dinheiro& dinheiro);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_ticketDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_ticketDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_ticketDaoImpl") {}
    std::unique_ptr<TDavpv_ticket> buscar(const std::string& codEmpresa, const std::string& idDavpv);
    bool inserir(const TDavpv_ticket& ticket);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_receberDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_receberDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_receberDaoImpl") {}
    std::unique_ptr<TDavpv_receber> buscar(const std::string& codEmpresa, const std::string& idDavpv);
    bool inserir(const TDavpv_receber& receber);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_recebermanualparcDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_recebermanualparcDaoImpl(plat::db::Connection& conexao)
        : TDavpvDao(conexao, "TDavpv_recebermanualparcDaoImpl") {}
    // In ascending instalment number.
    std::unique_ptr<TColDavpv_recebermanualparc> listar(const std::string& condicao);
    bool inserir(const TDavpv_recebermanualparc& parcela);
    bool inserirLista(const TColDavpv_recebermanualparc& parcelas);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_recebermanualcabDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_recebermanualcabDaoImpl(plat::db::Connection& conexao)
        : TDavpvDao(conexao, "TDavpv_recebermanualcabDaoImpl") {}
    // The header with its instalments (absent when it has none).
    std::unique_ptr<TDavpv_recebermanualcab> buscar(const std::string& codEmpresa, const std::string& idDavpv);
    // The header only; the instalments are written and deleted on their own.
    bool inserir(const TDavpv_recebermanualcab& cabecalho);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_depositoDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_depositoDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_depositoDaoImpl") {}
    std::unique_ptr<TDavpv_deposito> buscar(const std::string& codEmpresa, const std::string& idDavpv);
    bool inserir(const TDavpv_deposito& deposito);
    bool alterar(const TDavpv_deposito& deposito);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_convenioDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_convenioDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_convenioDaoImpl") {}
    std::unique_ptr<TColDavpv_convenio> listar(const std::string& condicao);
    bool inserir(const TDavpv_convenio& convenio);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_cartaoDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_cartaoDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_cartaoDaoImpl") {}
    std::unique_ptr<TColDavpv_cartao> listar(const std::string& condicao);
    bool inserir(const TDavpv_cartao& cartao);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};

class TDavpv_financiamentoDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_financiamentoDaoImpl(plat::db::Connection& conexao)
        : TDavpvDao(conexao, "TDavpv_financiamentoDaoImpl") {}
    // Every column but the computed total, which is never read back.
    std::unique_ptr<TDavpv_financiamento> buscar(const std::string& codEmpresa, const std::string& idDavpv);
    bool inserir(const TDavpv_financiamento& financiamento);
    bool alterar(const TDavpv_financiamento& financiamento);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv);
};
