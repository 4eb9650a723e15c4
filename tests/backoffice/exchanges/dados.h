/*
 * Gives the exchange tests a prepared database, a logged-in session and short helpers for running
 * and reading SQL. AmbienteTroca opens the connection as a member, and its SetUp hands it to the
 * global objects, inserts the base rows and fills the session. TearDown undoes the global part, so
 * that one test's state does not reach the next.
 */
#pragma once
// The exchange tests' database, session and statements.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "backoffice/exchanges/precobo.h"
#include "backoffice/exchanges/trocabo.h"

namespace mvtest {

inline void Executa(plat::db::Connection& c, const std::vector<std::string>& comandos) {
    for (const auto& s : comandos) c.ExecuteDirect(s);
}

// Reads the first row without checking that there is one, so pass a query that yields a row, such
// as SELECT COUNT(*).
inline int Conta(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// An empty result gives the marker <nada>, so a missing row cannot be mistaken for an empty column
// in a comparison.
inline std::string Valor(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
}

// Branch "01", user DEMO, work date 05/03/2025, audit rows on, two products and a customer.
class AmbienteTroca : public ::testing::Test {
protected:
    // The order matters: con is opened from db, and since members are destroyed in reverse, the
    // connection goes before its database.
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        TConexao::get().setConexao(con.get());
        TParametrosBO::ResetInstance();
        TTrocaBO::ResetInstance();
        TPrecoBO::ResetInstance();
        Executa(*con, {
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA')",
            "INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('DEMO', 'DEMO', 'S')",
            "INSERT INTO PARACAD (USARLOG) VALUES ('S')",
            "INSERT INTO PARAFAT (CONTROLESERIE, CONTROLELOTE, PRECOPORFILIAL) VALUES ('N', 'N', 'N')",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000123', 'MARIA', 'S')",
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, PRECO, PRECO2) VALUES ('000001', 'CAMISA', 'S', 50, 45)",
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO) VALUES ('000002', 'TECIDO', 'S')",
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO) VALUES ('000003', 'KIT', 'S')",
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO) VALUES ('000004', 'PECA', 'S')",
        });
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        filial->Nomeempresa = "LOJA";
        TSessao::get().setFilialLogada(std::move(filial));
        auto usuario = std::make_unique<TCadusua>();
        usuario->Usuario = "DEMO";
        TSessao::get().setUsuarioLogado(std::move(usuario));
        TSessao::get().setDataMovimento(plat::EncodeDate(2025, 3, 5));
        // The globals repeat the branch, user and date held by TSessao; change both together, or
        // code reading one will disagree with code reading the other.
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        UsuarioAtual = "DEMO";
        DataAtual = "05/03/2025";
    }
    // TConexao was given a raw pointer to con. It is cleared here, before the fixture's members
    // are destroyed, so it does not outlive the connection.
    void TearDown() override {
        TTrocaBO::ResetInstance();
        TPrecoBO::ResetInstance();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::get().setConexao(nullptr);
    }
};

} // namespace mvtest
