#pragma once
// What the dialog tests share: the offscreen application, a database with the shared connection
// on it, the recorded message boxes, the reader emulators and a way to let the event loop run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "core/conexao.h"
#include "core/globais.h"
#include "devices/fingerprint/mirfp.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"
#include "support/emulador.h"
#include "support/testdb.h"
#include "backoffice/authorisation/dados.h"

namespace mvtest {

inline QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_authorisation_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Lets queued calls and posted reader reports run.
inline void Eventos() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Runs `acao` once the modal dialog found by `achar` is up and its showing has run.
template <class D>
void QuandoAberto(std::function<D*()> achar, std::function<void(D*)> acao) {
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, achar, acao] {
        D* d = achar();
        if (!d || !d->isVisible()) return;
        t->stop();
        t->deleteLater();
        QMetaObject::invokeMethod(d, [d, acao] { acao(d); }, Qt::QueuedConnection);
    });
    t->start();
}

class TelaAutorizacao : public ::testing::Test {
protected:
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    std::unique_ptr<EmuladorFiscal> zk;

    void SetUp() override {
        App();
        TConexao::get().setConexao(con.get());
        SistemaAtual = "MVC";
        plat::VendorLibrary::RegisterName(kNomeZKFPEngX, kArquivoZKFPEngX);
        zk = std::make_unique<EmuladorFiscal>(kNomeZKFPEngX);
        ::setenv("MV_VENDOR_LIB_DIR", EmuladorFiscal::Pasta().c_str(), 1);
    }
    void TearDown() override {
        Eventos();
        LiberaLeitorBiometrico();
        TConexao::get().setConexao(nullptr);
        SistemaAtual.clear();
    }
    // The process's reader as the customer check would have created it (ZKTeco).
    void LeitorZK() {
        ModeloLeitor(*con, "0");
        LeitorBiometrico = CriaLeitorBiometrico("0").release();
    }
    void Dedo(const std::string& modelo) {
        zk->Control({{"captures", {modelo}}, {"place", 1}});
        Eventos();
    }
    bool Mostrou(const std::string& texto) {
        for (const auto& m : msgs->shown)
            if (m.text == texto) return true;
        return false;
    }
};

} // namespace mvtest
