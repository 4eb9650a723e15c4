/*
 * Gives each test its own database, filled with the same few rows, and makes it the connection
 * that the code under test picks up from global state. SetUp creates the application, installs the
 * connection, the user, the date and the access level, then inserts the data; TearDown withdraws
 * the level and the connection. Tests read results back as text through small query helpers, so
 * values are compared in the form the database layer formats them.
 */
#pragma once
// The contract screens' fixture: an embedded database as the process's connection, the recording
// message service, level "3" for the contract screen, and a customer, products and a term.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace mvtest {

// Creates the one QApplication of the process on first use and returns the same one afterwards. It
// is not deleted, so it outlasts the tests.
inline QApplication& AppAbastecimento() {
    // The offscreen platform lets the tests run without a display; a platform already set in the
    // environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and to the argument array, so they must live as long
    // as it does.
    static int argc = 1;
    static char nome[] = "ui_abastecimento_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Abastecimento : public ::testing::Test {
protected:
    // Declared before the connection, so the connection is destroyed first.
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        AppAbastecimento();
        // Only a raw pointer is handed over; the fixture remains the owner.
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        DataTrabalhoTexto = "10/03/2025";
        GravaNivelAcessoCache("FAutAbast", "3");
        // The products differ on purpose: 12 has no group and 13 is inactive, so checks on either
        // have something to refuse.
        for (const char* sql : {
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000001', 'POSTO AMIGO')",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000002', 'TRANSPORTES BRAVO')",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000003', 'O''BRIEN FRETES')",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000004', 'OBRAS CENTRAIS')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO, CODGRUPO) VALUES ('000010', 'OLEO MOTOR', 25.5, 'S', '000002')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO, CODGRUPO) VALUES ('000011', 'FILTRO AR', 40, 'S', '000002')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO) VALUES ('000012', 'SEM GRUPO', 1, 'S')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO, CODGRUPO) VALUES ('000013', 'INATIVO', 1, 'N', '000002')",
                 "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('007', '7 DIAS')"})
            Exec(sql);
    }
    void TearDown() override {
        LimpaNivelAcessoCache();
        // Runs before the members are destroyed, so the global does not keep a pointer to a dead
        // connection.
        TConexao::get().setConexao(nullptr);
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Returns the first field of the first row; "<nenhum>" tells a missing row from an empty
    // value.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    // -1 marks a result that is not a number, so it cannot be taken for a count of 0.
    int Conta(const std::string& sql) { return plat::StrToIntDef(Valor(sql), -1); }
    // An empty string means that nothing was shown since the record was last cleared.
    std::string Ultima() { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; }
    // A stored contract of customer 00000001 with a vehicle, a promotional price and an authorised product.
    void ContratoGravado() {
        Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, DATAAUT, TIPOPAGTO, DIAVENC, PAGTOQUINZENAL, CODPRAZO, CARENCIA, USACTF) "
             "VALUES ('00000001', '2025-01-05', 1, 20, 'S', '007', 2, 'S')");
        Exec("INSERT INTO CLIENTEPLACA (CODCLIENTE, PLACA, VEICULO) VALUES ('00000001', 'AAA-1111', 'CAMINHAO')");
        Exec("INSERT INTO CLIENTEPROM (CODCLIENTE, CODPROD, CODGRADE, PRECOPROM, QUANTMAX, VALORMAX) "
             "VALUES ('00000001', '000010', '0000', 20, 5, 100)");
        Exec("INSERT INTO PRODUTOAUT (CODCLIENTE, CODPROD, CODGRADE, QUANTMAX, VALORMAX) VALUES ('00000001', '000011', '0000', 1, 50)");
    }
};

} // namespace mvtest
