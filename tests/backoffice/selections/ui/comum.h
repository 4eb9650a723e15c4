/*
 * Prepares tests of the selection screens: a connection registered as the shared one, recorded
 * messages and a logged company and user. SetUp builds the application before any screen can
 * exist. TearDown destroys pending screens first, then empties the access cache and withdraws the
 * connection. The remaining helpers read the database, the recorded boxes and the list widgets.
 */
#pragma once
// Screen tests of the selections' shared screens: an embedded database, the offscreen application,
// the shared connection and recorded messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <memory>
#include <string>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "support/testdb.h"

namespace mvtest {

inline QApplication& AppSelecoes() {
    // Set before the application is built, because Qt picks its platform then; a value already
    // present wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_selections_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class BaseSelecoes : public ::testing::Test {
protected:
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        AppSelecoes();
        TConexao::get().setConexao(con.get());
        CodEmpresaLogada = "001";
        NomeUsuarioLogado = "DEMO";
    }
    void TearDown() override {
        // Runs pending deleteLater calls while the connection is still registered, in case a
        // destructor uses it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaNivelAcessoCache();
        TConexao::get().setConexao(nullptr);
    }
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        // The marker tells a missing row from an empty value.
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        // Reads without testing Eof, so it suits queries that always give a row, such as COUNT(*).
        return q.Fields(0).AsInteger();
    }
    bool Mostrou(const std::string& texto) {
        for (const auto& m : msgs->shown)
            if (m.text == texto) return true;
        return false;
    }
    static std::vector<std::string> Itens(QListWidget* l) {
        std::vector<std::string> out;
        for (int i = 0; i < l->count(); ++i) out.push_back(plat::qt::FromQString(l->item(i)->text()));
        return out;
    }
    static void Escolhe(QListWidget* lista, const std::string& texto) {
        auto achados = lista->findItems(plat::qt::ToQString(texto), Qt::MatchExactly);
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_EQ(achados.size(), 1) << texto;
        lista->setCurrentItem(achados[0]);
        achados[0]->setSelected(true);
    }
};

} // namespace mvtest
