// mvbiometria: the customer fingerprint check on a database through the ZKTeco reader emulator,
// without windows. Usage: mvbiometria --database <file.fdb> [--cliente <code>]. The reader
// libraries come from $MV_VENDOR_LIB_DIR. The customer's finger is enrolled through the driver
// (three equal captures) and stored as the customer registry stores it; the check then reads the
// same finger and prints the customer it found.
#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "core/conexao.h"
#include "devices/fingerprint/entrega.h"
#include "devices/fingerprint/mirfp.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "platform/db/db.h"
#include "platform/db/toollogin.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "backoffice/authorisation/autorizacao.h"
#include "backoffice/authorisation/ui/senhabiometrica.h"

namespace {

// Texts are held as Windows-1252 inside the program and become UTF-8 here for the console; endl
// flushes, so lines appear in step with the run.
void Linha(const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << std::endl; }

using FnTexto = int(const char*);

// A finger placed on the emulated reader.
void Dedo(const std::string& modelo) {
    plat::VendorLibrary* emu = plat::VendorLibrary::Open(kNomeZKFPEngX);
    // For customer 00000001 this builds {"captures":["ZK-TEMPLATE-00000001"],"place":1}, one
    // capture for one placing.
    const std::string json = "{\"captures\":[\"" + modelo + "\"],\"place\":1}";
    emu->Function<FnTexto>("emu_control")(json.c_str());
    // Qt's events and the driver's pending reports are run in turn, since handling one may queue
    // work for the other. Five rounds is a fixed number, not a wait for a result, so the caller
    // has to check the outcome.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        ExecutaRelatosPendentes();
    }
}

// COUNT gives a row even for an empty PARACAD, so its value decides between inserting the first
// row and updating. The model '0' is the same code main passes to CriaLeitorBiometrico.
void DefineModelo(plat::db::Connection& c) {
    plat::db::Query q(c);
    q.SetSQL("SELECT COUNT(*) FROM PARACAD");
    q.Open();
    const bool vazio = q.Fields(0).AsInteger() == 0;
    q.Close();
    c.ExecuteDirect(vazio ? "INSERT INTO PARACAD (MODELOLEITORDIGITAL) VALUES ('0')"
                          : "UPDATE PARACAD SET MODELOLEITORDIGITAL = '0'");
}

} // namespace

// Exit codes: 2 when no database is named, 1 when an exception is caught or no customer is
// identified, 0 when the customer is printed.
int main(int argc, char** argv) {
    std::string banco, cliente = "00000001";
    // Stopping at i + 1 < argc means an option is read only when a value follows it. Unknown
    // arguments are passed over, because ToolConnectionParams reads the same argv for the login.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--database")) banco = argv[++i];
        else if (!std::strcmp(argv[i], "--cliente")) cliente = argv[++i];
    }
    if (banco.empty()) {
        std::cerr << "uso: mvbiometria --database <arquivo.fdb> [--cliente <codigo>] " << plat::db::kToolLoginUsage << "\n";
        return 2;
    }
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first; a
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plat::ScopedRecordingMessages mensagens;
    try {
        plat::db::TConnectionParams p = plat::db::ToolConnectionParams(banco, argc, argv);
        p.charset = "WIN1252";
        plat::db::Connection conexao(p);
        TConexao::get().setConexao(&conexao);
        DefineModelo(conexao);

        // Enrolment through the driver, stored as the registry stores it.
        plat::VendorLibrary::RegisterName(kNomeZKFPEngX, kArquivoZKFPEngX);
        // release() moves ownership to the global pointer, which the rest of the program uses
        // until LiberaLeitorBiometrico is called.
        LeitorBiometrico = CriaLeitorBiometrico("0").release();
        LeitorBiometrico->ativaLeitor();
        LeitorBiometrico->limpaDigitais();
        LeitorBiometrico->SetModo(1);
        const std::string dedo = "ZK-TEMPLATE-" + cliente;
        for (int i = 0; i < 3; ++i) Dedo(dedo);
        // Dedo returns nothing, so Status is how a failed enrolment shows after the three
        // captures.
        if (LeitorBiometrico->Status != 1) throw plat::Exception("cadastro da digital não concluído");
        {
            plat::db::Query q(conexao);
            q.SetSQL("UPDATE CLIENTE SET DIGITAL1 = :D1, DIGITAL2 = :D2, DIGITAL3 = :D3 WHERE CODCLIENTE = :C");
            q.ParamByName("D1").AsBlobText(LeitorBiometrico->Digitais.Digital1);
            q.ParamByName("D2").AsBlobText(LeitorBiometrico->Digitais.Digital2);
            q.ParamByName("D3").AsBlobText(LeitorBiometrico->Digitais.Digital3);
            q.ParamByName("C").AsString(cliente);
            // Exactly one row must change; zero means that CODCLIENTE has no such customer.
            if (q.ExecSQL() != 1) throw plat::Exception("cliente " + cliente + " não encontrado");
        }
        Linha("Digitais cadastradas: " + cliente + " (" + LeitorBiometrico->Digitais.Digital1 + ")");

        // The registry's "&Consulta": the check reads the finger and the customer is confirmed.
        auto* espera = new QTimer(&app);
        espera->setInterval(5);
        QObject::connect(espera, &QTimer::timeout, [espera, dedo] {
            TFSenhaBiometrica* d = FSenhaBiometrica;
            if (!d || !d->isVisible()) return;
            // Stopped first, so that the event processing inside Dedo cannot fire the timer again
            // and place a second finger.
            espera->stop();
            // Queued, so the timer callback returns before the finger is read and the button
            // clicked; with d as context, Qt drops the call if the form is destroyed first.
            QMetaObject::invokeMethod(d, [d, dedo] {
                Dedo(dedo);
                d->btnBtOk->click();
            }, Qt::QueuedConnection);
        });
        espera->start();
        // Cleared so that a code found after Mostra can only come from this check.
        CodClienteBiometria.clear();
        TFSenhaBiometrica::Mostra();
        if (SenhaBiometricaCancelada || CodClienteBiometria.empty()) {
            Linha("Senha biométrica: nenhum cliente identificado");
            return 1;
        }
        plat::db::Query q(conexao);
        q.SetSQL("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = :C");
        q.ParamByName("C").AsString(CodClienteBiometria);
        q.Open();
        Linha("Senha biométrica: " + CodClienteBiometria + " - " + plat::Trim(q.FieldByName("NOME").AsString()));
        LiberaLeitorBiometrico();
        // conexao is local to this block, so the shared pointer to it is dropped before the return
        // destroys it.
        TConexao::get().setConexao(nullptr);
        return 0;
    } catch (const std::exception& e) {
        Linha(std::string("mvbiometria: ") + e.what());
        return 1;
    }
}
