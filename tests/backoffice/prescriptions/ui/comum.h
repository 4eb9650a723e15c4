/*
 * Prepares what the screens expect to find: the Qt application, the seeded data and then the
 * process-wide connection, date, user and access level, the last two steps of which TearDown
 * undoes for connection and access level.
 */
#pragma once
// The prescription screens' fixture: the prescriptions' test data, the process connection, the work
// date 10/12/2026, and a Qt application made once.
#include <QApplication>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "backoffice/prescriptions/dados.h"

namespace mvtest {

inline QApplication& AppReceitas() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static here,
    // as is the pointer to the application.
    static int argc = 1;
    static char nome[] = "ui_prescriptions_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class TelasReceitas : public Receitas {
protected:
    void SetUp() override {
        AppReceitas();
        Receitas::SetUp();
        TConexao::get().setConexao(con.get());
        DataTrabalhoTexto = "10/12/2026";
        NomeUsuarioLogado = "DEMO";
        GravaNivelAcessoCache("FormMedicos", "3");
    }
    void TearDown() override {
        LimpaNivelAcessoCache();
        TConexao::get().setConexao(nullptr);
    }
    bool Mostrou(const std::string& texto) {
        for (const auto& m : msgs->shown)
            if (m.text == texto) return true;
        return false;
    }
    std::string Ultima() { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; }
};

} // namespace mvtest
