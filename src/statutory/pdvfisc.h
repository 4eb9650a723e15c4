#pragma once
// The fiscal printers registered for the machines (PDVFISC) and the daily reductions recorded for
// them (REDUCOESZ), read by the data module to check the reductions of a movement date. The lists
// only point at their rows: rows added by a caller stay the caller's, rows a reader created live
// with the list it returned.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "statutory/listas.h"

namespace plat::db {
class Connection;
}

class TPdvfisc {
public:
    std::string Maquina;
    std::string Numserie;
    std::string Codempresa;
    std::string Geraintegracao;
    std::string Numeroordemecf;
    std::string Marca;
    std::string Modelo;
    std::string Codigonacional;
    std::string Tipoecf;
    std::string Versaosb;
    std::string Datainstalacaosb;
    std::string Horainstalacaosb;
    std::string Mfadicional;
    std::string Numeromaquina;
    std::string Espelhoempresaecf;
    std::string Numseriedescriptografado;
    std::string Numeroregistrosefaz;
};

class TReducoesz {
public:
    std::string Codempresa;
    std::string Maquina;
    std::string Numserie;
    TDateTime Datamovimento;
    std::string Crz;
    std::string Coo;
    std::string Cro;
    TDateTime Dataemissao;
    std::string Horaemissao;
    double Vendabrutadiaria = 0;
    std::string Espelhoredz;
    int DescontoISSQN = 0;
    std::string CodigoOperador;
};

class TColPdvfisc : public estatutario::TListaSimples<TPdvfisc> {};
class TColReducoesz : public estatutario::TListaSimples<TReducoesz> {};

class TPdvfiscDao {
public:
    explicit TPdvfiscDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Every row in the order the server gives; nothing when the table is empty.
    std::unique_ptr<TColPdvfisc> buscarTodos();

private:
    plat::db::Connection& conexao_;
};

class TReducoeszDao {
public:
    explicit TReducoeszDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The rows the clause selects ("WHERE ..."); nothing when none. The clause is SQL the
    // caller writes: values in it must already be quoted.
    std::unique_ptr<TColReducoesz> buscar(const std::string& condicao);
    // The statement buscar runs: the column list, a blank and the clause, trimmed as a whole.
    static std::string instrucao(const std::string& condicao);

private:
    plat::db::Connection& conexao_;
};
