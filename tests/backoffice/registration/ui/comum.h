/*
 * Lets a test drive a registration screen with no display and no user. SetUp points process-wide
 * state (connection, logged user and company, access levels, TFRegistro hooks) at the fixture, and
 * TearDown takes back the connection and the levels. A test then acts on the screen and reads the
 * outcome from the database or from the recorded messages.
 */
#pragma once
// The registration screens' test fixture: an embedded database as the process's connection, the
// recording message service, every screen at level "3", and the beeps and print answers counted.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "backoffice/registries/ui/registrobase.h"

namespace mvtest {

inline QApplication& AppCadastros() {
    // The platform must be chosen before QApplication is built, and a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they have to outlive it.
    static int argc = 1;
    static char nome[] = "ui_registration_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Cadastros : public ::testing::Test {
protected:
    TestDatabase db;
    // Declared after db, so it is destroyed before it.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    int beeps = 0;
    std::string resposta = "I";

    void SetUp() override {
        AppCadastros();
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        CodEmpresaLogada = "001";
        for (const char* f : {"CdSegm", "FCdClCli", "CadCid", "CadCdPra", "FCdPracTr"}) GravaNivelAcessoCache(f, "3");
        TFRegistro::Beep() = [this] { ++beeps; };
        TFRegistro::PerguntaImpressao() = [this] { return resposta; };
    }
    void TearDown() override {
        LimpaNivelAcessoCache();
        TConexao::get().setConexao(nullptr);
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // There is no Eof check, so the query must return a row, as COUNT(*) does.
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        // The marker tells a missing row from an empty text.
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
