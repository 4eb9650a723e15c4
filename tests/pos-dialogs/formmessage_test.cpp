// The till's message form driven by its keys, reached through ExibeMensagem and the message
// service as the till program installs it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/usorotina.h"
#include "platform/messages/messages.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttext.h"
#include "pos-dialogs/formmessage.h"
#include "pos-model/utilpdv.h"
#include "support/hostilepeer.h"

namespace {

QApplication& Aplicacao() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "pos_model_ui_test";
    static char* argv[] = {nome, nullptr};
    // Kept to the end of the process: destroying it after QTest's own devices crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// What the form looked like when it came up.
struct Visto {
    std::string titulo;
    std::string texto;
    bool ok = false, sim = false, nao = false;
    bool erro = false, alerta = false, informacao = false, confirmacao = false;
};

class FormMessage : public ::testing::Test {
protected:
    void SetUp() override {
        Aplicacao();
        // The program's services, restored afterwards: the Qt one wrapped by the till's.
        anterior_ = plat::qt::InstallQtMessageService();
        InstalaFormMessage();
    }
    void TearDown() override { plat::MessageService::Install(std::move(anterior_)); }

    // Shows a till message and answers it with a key once the form is up.
    int Responde(const std::string& texto, int tipo, int botoes, Qt::Key tecla, Visto& visto) {
        QTimer::singleShot(0, [&] {
            auto* form = dynamic_cast<TFFormMessage*>(QApplication::activeModalWidget());
            if (!form) return;
            visto.titulo = plat::qt::FromQString(form->windowTitle());
            visto.texto = plat::qt::FromQString(form->VpLabel->text());
            visto.ok = form->BtOk->isVisible();
            visto.sim = form->btSim->isVisible();
            visto.nao = form->btCanc->isVisible();
            visto.erro = form->ImgErro->isVisible();
            visto.alerta = form->ImgAlerta->isVisible();
            visto.informacao = form->ImgInformacao->isVisible();
            visto.confirmacao = form->ImgConfirmation->isVisible();
            // Keys reach the form through whichever control has the focus.
            QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : form;
            QTest::keyClick(alvo, tecla);
            // A key the form ignores leaves it open: close it so that the test ends.
            if (form->isVisible()) form->done(-1);
        });
        return ExibeMensagem(texto, tipo, botoes);
    }

    std::unique_ptr<plat::MessageService> anterior_;
};

TEST_F(FormMessage, InformationWithOkShowsItsCaptionImageAndOnlyOkAndF4Answers) {
    Visto v;
    EXPECT_EQ(Responde("Cupom encerrado.\rObrigado.", tmInformacao, btOk, Qt::Key_F4, v), mrOk);
    EXPECT_EQ(v.titulo, "Informação");
    EXPECT_EQ(v.texto, "Cupom encerrado.\nObrigado.");
    EXPECT_TRUE(v.ok);
    EXPECT_FALSE(v.sim);
    EXPECT_FALSE(v.nao);
    EXPECT_TRUE(v.informacao);
    EXPECT_FALSE(v.erro || v.alerta || v.confirmacao);
}

TEST_F(FormMessage, ConfirmationAnswersSimWithF4AndNaoWithF5) {
    struct Caso {
        Qt::Key tecla;
        int resposta;
    };
    for (const Caso& c : {Caso{Qt::Key_F4, mrSim}, Caso{Qt::Key_F5, mrNao}}) {
        Visto v;
        EXPECT_EQ(Responde("Deseja cancelar o cupom?", tmConfirmacao, btSimNao, c.tecla, v), c.resposta);
        EXPECT_EQ(v.titulo, "Confirmação");
        EXPECT_FALSE(v.ok);
        EXPECT_TRUE(v.sim);
        EXPECT_TRUE(v.nao);
        EXPECT_TRUE(v.confirmacao);
    }
}

TEST_F(FormMessage, KindsGiveTheirCaptionsAndF5DoesNotAnswerAnOkMessage) {
    struct Caso {
        int tipo;
        const char* titulo;
        bool Visto::*imagem;
    };
    for (const Caso& c : {Caso{tmAlerta, "Alerta", &Visto::alerta}, Caso{tmErro, "Erro", &Visto::erro}}) {
        Visto v;
        EXPECT_EQ(Responde("Impressora desligada.", c.tipo, btOk, Qt::Key_F4, v), mrOk);
        EXPECT_EQ(v.titulo, c.titulo);
        EXPECT_TRUE(v.*c.imagem);
    }
    Visto v;
    EXPECT_EQ(Responde("Impressora desligada.", tmAlerta, btOk, Qt::Key_F5, v), 0);
    EXPECT_TRUE(v.ok);
}

TEST_F(FormMessage, TheFormGrowsToALongTextButKeepsItsSize) {
    TFFormMessage curta;
    const QSize inicial = curta.size();
    curta.Prepara("Ok.", tmInformacao, btOk);
    EXPECT_EQ(curta.size(), inicial);
    TFFormMessage longa;
    longa.Prepara(std::string(200, 'X') + "\r\r\r\r\r\r\rfim", tmAlerta, btOk);
    EXPECT_EQ(longa.width(), longa.VpLabel->width() + 70);
    EXPECT_EQ(longa.height(), longa.VpLabel->height() + 100);
}

// The form reports its caption to the usage report when it is shown; a till message that another
// service shows (the console, the tests' recording one) reports nothing.
TEST_F(FormMessage, TheShownFormReportsItsCaptionToTheUsageReport) {
    namespace fs = std::filesystem;
    hostil::HostilePeer uso;
    hostil::Resposta ok;
    ok.tipo = "application/json";
    ok.corpo = "{}";
    uso.Padrao(hostil::Comportamento::Com(ok));
    const fs::path pasta = fs::temp_directory_path() / ("mv_formmessage_uso_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    std::ofstream(pasta / "Mirvano.ini") << "[USOROTINA]\r\nURL=" << uso.Url("/uso") << "\r\n";
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);

    Visto v;
    EXPECT_EQ(Responde("Cupom encerrado.", tmInformacao, btOk, Qt::Key_F4, v), mrOk);
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(5000));
    auto pedidos = uso.Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_NE(pedidos[0].corpo.find("\"rotina\":\"TFFormMessage\""), std::string::npos) << pedidos[0].corpo;
    EXPECT_NE(pedidos[0].corpo.find("\"tela\":\"Informa\xC3\xA7\xC3\xA3o\""), std::string::npos) << pedidos[0].corpo;
    {
        plat::ScopedRecordingMessages gravadas;
        ExibeMensagem("Sem form.", tmErro, btOk);
    }
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(5000));
    EXPECT_EQ(uso.Pedidos().size(), 1u);
    ::unsetenv("MV_EXE_DIR");
    fs::remove_all(pasta);
}

TEST_F(FormMessage, RequestsThatAreNotTheTillsGoToTheWrappedService) {
    plat::ScopedRecordingMessages gravadas;
    // The recording service in place of the till's: the till message is an ordinary request.
    EXPECT_EQ(ExibeMensagem("Sem form.", tmErro, btOk), mrOk);
    ASSERT_EQ(gravadas->shown.size(), 1u);
    EXPECT_EQ(gravadas->shown[0].title, "Erro");

    auto base = std::make_unique<plat::RecordingMessageService>();
    auto* recebidas = base.get();
    TServicoFormMessage servico(std::move(base));
    plat::MessageRequest pedido;
    pedido.text = "Outro programa";
    servico.Show(pedido);
    ASSERT_EQ(recebidas->shown.size(), 1u);
    EXPECT_EQ(recebidas->shown[0].text, "Outro programa");
}

} // namespace
