// The programs' application object: a failure inside a click ends in a box, not in the program's
// end; SIGTERM closes a program whose modal screen is open.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QWheelEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <new>
#include <stdexcept>

#include "platform/base/exception.h"
#include "platform/messages/messages.h"
#include "platform/qt/aplicacao.h"

namespace {

plat::qt::Aplicacao& App() {
    static int argc = 1;
    static char nome[] = "platform_qt_aplicacao_test";
    static char* argv[] = {nome, nullptr};
    static auto* app = new plat::qt::Aplicacao(argc, argv);
    return *app;
}

// Both programs' application: the wheel over a list box the user did not focus leaves it alone.
TEST(AplicacaoTest, ARodaSoMudaUmaListaComFoco) {
    App();
    QWidget janela;
    auto* lista = new QComboBox(&janela);
    lista->addItems({"Todas", "Transportadora A"});
    janela.show();
    QWheelEvent roda(QPointF(5, 5), lista->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(lista, &roda);
    EXPECT_EQ(lista->currentIndex(), 0);
    EXPECT_NE(lista->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
}

TEST(AplicacaoTest, FalhaNumCliqueViraCaixaEOProgramaSegue) {
    App();
    plat::ScopedRecordingMessages msgs;
    QPushButton botao("Imprimir");
    int cliques = 0;
    QObject::connect(&botao, &QPushButton::clicked, [&cliques] {
        if (++cliques == 1) throw plat::Exception("Não conseguiu acessar a impressora!");
        throw std::bad_alloc();
    });
    botao.show();
    QTest::mouseClick(&botao, Qt::LeftButton);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs->shown[0].text, "Não conseguiu acessar a impressora!");
    // A second failure of another kind, in the same window: the handler still answers.
    QTest::keyClick(&botao, Qt::Key_Space);
    ASSERT_EQ(msgs->shown.size(), 2u);
    EXPECT_EQ(msgs->shown[1].text, "Memória insuficiente para concluir a operação.");
    EXPECT_EQ(cliques, 2);
    EXPECT_TRUE(botao.isVisible());
}

TEST(AplicacaoTest, FalhaDeUmTemporizadorNaoEncerraOLaco) {
    auto& app = App();
    plat::ScopedRecordingMessages msgs;
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("falhou no temporizador"); });
    bool seguiu = false;
    QTimer::singleShot(1, &app, [&] {
        seguiu = true;
        QApplication::quit();
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(seguiu);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "falhou no temporizador");
}

// The end of the session reaches a program waiting in a modal screen: both event loops end and
// the code after them runs (the database is let go, the files closed).
TEST(AplicacaoTest, SigtermEncerraAteComTelaModal) {
    auto& app = App();
    plat::qt::EncerraComSinais(app);
    QDialog tela;
    QTimer::singleShot(0, &app, [] { std::raise(SIGTERM); });
    int resultadoTela = -5;
    QTimer::singleShot(0, &app, [&] {
        resultadoTela = tela.exec();
    });
    app.exec();
    EXPECT_EQ(resultadoTela, QDialog::Rejected);
    EXPECT_FALSE(tela.isVisible());
}

// A module shown on its own from the command line runs its screen's loop alone (no main loop):
// the end of the session ends it too. Last: once ended, the loops stay ended.
TEST(AplicacaoTest, SigtermEncerraUmaTelaSemLacoPrincipal) {
    auto& app = App();
    plat::qt::EncerraComSinais(app);
    QDialog tela;
    QTimer::singleShot(0, &tela, [] { std::raise(SIGTERM); });
    EXPECT_EQ(tela.exec(), QDialog::Rejected);
    EXPECT_FALSE(tela.isVisible());
}

} // namespace
