// The programs' application object: a failure inside a click ends in a box, not in the program's
// end; SIGTERM closes a program whose modal screen is open; a key held down is told apart.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <csignal>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/base/exception.h"
#include "platform/messages/messages.h"
#include "platform/qt/aplicacao.h"
#include "platform/qt/escolhaaomexer.h"
#include "platform/qt/teclapresa.h"

namespace {

plat::qt::Aplicacao& AppDaAplicacao() {
    static int argc = 1;
    static char nome[] = "platform_qt_aplicacao_test";
    static char* argv[] = {nome, nullptr};
    static auto* app = new plat::qt::Aplicacao(argc, argv);
    return *app;
}

// Both programs' application: the wheel over a list box the user did not focus leaves it alone.
TEST(AplicacaoTest, ARodaSoMudaUmaListaComFoco) {
    AppDaAplicacao();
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

// Both programs' application tells a key held down from the clerk's own presses by the toolkit's
// flag and by a press with no release since the last one, never by time: a key pressed anew after
// its release is the clerk's however soon it comes, wherever the release was delivered (a menu that
// closed on the press), and a display that repeats a held key as new presses acts as new presses
// (times are the server's, in milliseconds).
TEST(AplicacaoTest, UmaTeclaPresaSeDistingueDasPressoesDoUsuario) {
    AppDaAplicacao();
    QWidget janela;
    auto* campo = new QLineEdit(&janela);
    janela.show();
    // Another window, where the display delivers a release (a menu that dropped down and closed).
    QWidget outra;
    auto* menu = new QLineEdit(&outra);
    struct Leitor : QObject {
        std::vector<bool> lidas;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) lidas.push_back(plat::qt::TeclaRepetida(static_cast<QKeyEvent*>(e)));
            return false;
        }
    } leitor;
    campo->installEventFilter(&leitor);
    constexpr QEvent::Type P = QEvent::KeyPress, S = QEvent::KeyRelease;
    struct Evento {
        QEvent::Type tipo;
        unsigned long t;  // after the case's start; 0: no time given
        bool marca;
        bool noutra = false;  // delivered to the other window
    };
    struct Caso {
        const char* nome;
        std::vector<Evento> eventos;
        std::vector<bool> repetidas;  // for each press read in the field
    };
    const std::vector<Caso> casos = {
        {"pressões marcadas", {{P, 1, false}, {P, 661, true}, {P, 701, true}, {S, 720, false}}, {false, true, true}},
        {"pares marcados", {{P, 1, false}, {S, 661, true}, {P, 661, true}, {S, 701, true}, {P, 701, true}, {S, 720, false}},
         {false, true, true}},
        // A display that sends a held key as releases and presses of their own: new presses.
        {"pares sem marca",
         {{P, 1, false}, {S, 661, false}, {P, 661, false}, {S, 701, false}, {P, 701, false}, {S, 720, false}},
         {false, false, false}},
        {"pressões sem marca", {{P, 1, false}, {P, 661, false}, {P, 701, false}, {S, 720, false}}, {false, true, true}},
        {"duas pressões do usuário", {{P, 1, false}, {S, 81, false}, {P, 201, false}, {S, 290, false}}, {false, false}},
        {"nova pressão 20 ms depois da soltura", {{P, 1, false}, {S, 21, false}, {P, 41, false}, {S, 90, false}}, {false, false}},
        // The first press closed a menu and its release went to the menu's window.
        {"soltura entregue noutra janela",
         {{P, 1, false}, {S, 60, false, true}, {P, 80, false}, {S, 130, false}}, {false, false}},
        // No release anywhere since the last press: held, however long after.
        {"pressão sem soltura muito depois", {{P, 1, false}, {P, 3001, false}, {S, 3050, false}}, {false, true}},
        // Keys a test sends carry no time: only the toolkit's flag tells.
        {"sem tempo", {{P, 0, false}, {S, 0, false}, {P, 0, false}, {P, 0, true}, {S, 0, false}}, {false, false, true}},
    };
    unsigned long inicio = 1000000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        leitor.lidas.clear();
        for (const Evento& ev : c.eventos) {
            QKeyEvent e(ev.tipo, Qt::Key_Return, Qt::NoModifier, QString("\r"), ev.marca);
            e.setTimestamp(ev.t ? inicio + ev.t : 0);
            QApplication::sendEvent(ev.noutra ? menu : campo, &e);
        }
        EXPECT_EQ(leitor.lidas, c.repetidas);
        inicio += 100000;
    }
}

TEST(AplicacaoTest, FalhaNumCliqueViraCaixaEOProgramaSegue) {
    AppDaAplicacao();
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

// A failure whose text a lower layer ended with its type's name (as the original named the class)
// reaches the clerk without it.
TEST(AplicacaoTest, AFalhaDeUmCliqueChegaSemONomeDoTipo) {
    AppDaAplicacao();
    plat::ScopedRecordingMessages msgs;
    QPushButton botao("Gravar");
    QObject::connect(&botao, &QPushButton::clicked,
                     [] { throw plat::Exception("Houve um problema ao gravar o motivo.\rEDatabaseError"); });
    botao.show();
    QTest::mouseClick(&botao, Qt::LeftButton);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Houve um problema ao gravar o motivo.");
}

TEST(AplicacaoTest, FalhaDeUmTemporizadorNaoEncerraOLaco) {
    auto& app = AppDaAplicacao();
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
    auto& app = AppDaAplicacao();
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
    auto& app = AppDaAplicacao();
    plat::qt::EncerraComSinais(app);
    QDialog tela;
    QTimer::singleShot(0, &tela, [] { std::raise(SIGTERM); });
    EXPECT_EQ(tela.exec(), QDialog::Rejected);
    EXPECT_FALSE(tela.isVisible());
}

} // namespace

// A search window knows what opened it: Enter (the clerk only passing through) chooses nothing until
// the clerk types or moves in it; F2 or a click chooses on Enter as always.
TEST(AplicacaoTest, UmaPesquisaAbertaPorEnterSoEscolheDepoisDeMexer) {
    AppDaAplicacao();
    QWidget tela;
    auto* campo = new QLineEdit(&tela);
    tela.show();
    QDialog pesquisa;
    auto* nome = new QLineEdit(&pesquisa);
    auto* lista = new QTableWidget(3, 1, &pesquisa);
    plat::qt::EscolhaAoMexer escolha(&pesquisa, {nome, lista});
    struct Caso {
        const char* abertura;
        std::function<void()> abre;
        std::function<void()> mexe;  // null: nothing
        bool escolhe;
    };
    const auto enter = [&] { QTest::keyClick(campo, Qt::Key_Return); };
    const std::vector<Caso> casos = {
        {"Enter, untouched", enter, nullptr, false},
        {"Enter, Down in the list", enter, [&] { QTest::keyClick(lista, Qt::Key_Down); }, true},
        {"Enter, a click in the list", enter, [&] { QTest::mouseClick(lista->viewport(), Qt::LeftButton); }, true},
        {"Enter, a name typed", enter, [&] { QTest::keyClicks(nome, "ANA"); }, true},
        {"Enter, Down in the name", enter, [&] { QTest::keyClick(nome, Qt::Key_Down); }, false},
        {"F2", [&] { QTest::keyClick(campo, Qt::Key_F2); }, nullptr, true},
        {"a click", [&] { QTest::mouseClick(campo, Qt::LeftButton); }, nullptr, true},
        {"Enter after a click", [&] {
             QTest::mouseClick(campo, Qt::LeftButton);
             QTest::keyClick(campo, Qt::Key_Return);
         }, nullptr, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.abertura);
        c.abre();
        escolha.Abriu();
        if (c.mexe) c.mexe();
        EXPECT_EQ(escolha.PodeEscolher(), c.escolhe);
    }
}
