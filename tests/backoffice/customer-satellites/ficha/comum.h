/*
 * Points the process-wide TConexao at the test's own connection and sets it back to null
 * afterwards. GoogleTest builds a new fixture for each test; db, con and msgs are created in that
 * order and destroyed in reverse, so the connection goes before its database. A derived fixture
 * that overrides SetUp or TearDown must call the one here.
 */
#pragma once
// The credit record, photo and delivery-place tests: an embedded database as the process's
// connection, the recording message service and the statements that lay out the data.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace mvtest {

class BaseFicha : public ::testing::Test {
protected:
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        CodEmpresaLogada = "01";
        // Deleting first leaves exactly one settings row.
        Exec("DELETE FROM PARACAD");
        Exec("INSERT INTO PARACAD (BLOQCGCINVCLI, CODCLIENTEEMP) VALUES ('N', 'N')");
        Exec("DELETE FROM PARAFAT");
        Exec("INSERT INTO PARAFAT (BLOQUEIACPFCGC) VALUES ('1')");
        Exec("UPDATE OR INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('MG', 'MINAS GERAIS') MATCHING (ESTADO)");
        Exec("UPDATE OR INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00310', 'BELO HORIZONTE', 'MG') "
             "MATCHING (CODCIDADE)");
    }
    void TearDown() override { TConexao::get().setConexao(nullptr); }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Reads the first row without testing for one, which suits COUNT queries.
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // The marker tells a missing row from an empty column.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    // Looks for the exact text among all messages, where Ultima sees just the last.
    bool Mostrou(const std::string& texto) {
        for (const auto& m : msgs.service().shown)
            if (m.text == texto) return true;
        return false;
    }
    std::string Ultima() { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; }
};

} // namespace mvtest
