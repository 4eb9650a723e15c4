/*
 * Each test gets its own fixture object, and the code under test and the checking helpers can
 * share its connection, so a test reads back what that code has just written. The base rows go in
 * first, and a derived SetUp has to call this one before it adds rows or opens screens that look
 * them up.
 */
#pragma once
// The sales-force tests' database: a copy of the template with a few states, cities, branches
// and routes, and helpers to write salespeople and read single values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/db/db.h"
#include "support/testdb.h"

namespace mvtest {

class BaseVendedores : public ::testing::Test {
protected:
    // Declared before con, whose initializer calls db.Connect(). Members are destroyed in reverse
    // order, so the connection goes before its database.
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();

    void SetUp() override {
        Exec("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO')");
        Exec("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('MG', 'MINAS GERAIS')");
        Exec("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('ZZ', 'OUTRO')");
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00012', 'CAMPINAS', 'SP')");
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00020', 'UBERABA', 'MG')");
        Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'MATRIZ')");
        Exec("INSERT INTO ROTAS (CODROTA, NOMEROTA) VALUES ('00003', 'ROTA NORTE')");
        Exec("INSERT INTO ROTAS (CODROTA, NOMEROTA) VALUES ('00007', 'ROTA SUL')");
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Returns the first column of the first row. "<nenhum>" tells a query without rows from a
    // stored empty text.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    // std::stoi throws on "<nenhum>", so the query has to yield a number, as COUNT(*) does even
    // when nothing matches.
    int Conta(const std::string& sql) { return std::stoi(Valor(sql)); }
    // A salesperson with a type, a supervisor and a responsible one.
    void Vendedor(const std::string& codigo, const std::string& nome, const std::string& tipo = "V",
                  const std::string& supervisor = "", const std::string& responsavel = "",
                  const std::string& links = "") {
        // Bound parameters accept a name such as D'ÁVILA, whose quote would end a literal built
        // for Exec.
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO VENDEND (CODVENDEDOR, NOME, TIPOVENDEDOR, CODSUPERVISOR, CODVENDEDORRESPONSAVEL, "
                 "LINKSFORCAVENDAPREPOSTOS, ATIVO) VALUES (:C, :N, :T, :S, :R, :L, 'S')");
        q.ParamByName("C").AsString(codigo);
        q.ParamByName("N").AsString(nome);
        q.ParamByName("T").AsString(tipo);
        q.ParamByName("S").AsString(supervisor);
        q.ParamByName("R").AsString(responsavel);
        q.ParamByName("L").AsString(links);
        q.ExecSQL();
    }
};

} // namespace mvtest
