/*
 * Gives each test its own connection and publishes its raw pointer through TConexao, so that code
 * asking for the process's connection reaches the test's database. SetUp puts the globals in a
 * known state, the tests act, and the SQL and message helpers read back what happened.
 */
#pragma once
// The account screens' test fixture: an embedded database as the process's connection, the
// recording message service, a level for the screens, the beeps and print answers counted, and the
// accounting mask and switches back to the program's defaults after each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"
#include "backoffice/accounts/planocontas.h"
#include "backoffice/registries/ui/registrobase.h"

namespace mvtest {

inline QApplication& AppContas() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static. The application is created once and never deleted.
    static int argc = 1;
    static char nome[] = "ui_accounts_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Contas : public ::testing::Test {
protected:
    TestDatabase db;
    // Declared after db, so it is closed before the database goes away.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    int beeps = 0;

    void SetUp() override {
        AppContas();
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        CodEmpresaLogada = "01";
        SistemaChamador = "MVC";
        for (const char* f : {"CadPContas", "CadCtCtb"}) GravaNivelAcessoCache(f, "3");
        TFRegistro::Beep() = [this] { ++beeps; };
    }
    void TearDown() override {
        MascaraContabil.clear();
        PlanoContasPorEmpresa = false;
        IntegraContabil = false;
        LimpaNivelAcessoCache();
        // Withdraws the pointer before con is destroyed with the fixture.
        TConexao::get().setConexao(nullptr);
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        // Meant for COUNT, which yields a row even when nothing matches; there is no check for an
        // empty result.
        return q.Fields(0).AsInteger();
    }
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        // A missing row reads "<nenhum>", so it differs from an empty value.
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    std::string Ultima() { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; }
    bool Mostrou(const std::string& texto) {
        for (const auto& m : msgs->shown)
            if (m.text == texto) return true;
        return false;
    }
};

} // namespace mvtest
