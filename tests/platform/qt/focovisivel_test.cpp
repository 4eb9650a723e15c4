// Both programs' application: the focused control shows it whatever gave it the focus, and Enter
// on a focused button presses it unless the screen gives that Enter a meaning of its own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/aplicacao.h"
#include "platform/qt/enterbotao.h"

namespace {

plat::qt::Aplicacao& AppDoFocoVisivel() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "platform_qt_focovisivel_test";
    static char* argv[] = {nome, nullptr};
    static auto* app = new plat::qt::Aplicacao(argc, argv);
    return *app;
}

// The picture of a control; with MV_FOCO_PNG=<folder> also written there to be looked at.
QImage Foto(QWidget* w, const std::string& nome) {
    QImage img = w->grab().toImage();
    if (const QByteArray pasta = qgetenv("MV_FOCO_PNG"); !pasta.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(pasta));
        img.scaled(img.size() * 3).save(QString::fromLocal8Bit(pasta) + "/" + QString::fromStdString(nome) + ".png");
    }
    return img;
}

int PixelsDiferentes(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// A form whose Enter moves on, as the screens' FormKeyDown does.
struct Formulario : QDialog {
    using QDialog::focusNextChild;
};

struct Janela {
    Formulario dlg;
    QLineEdit* campo = new QLineEdit(&dlg);
    Janela() {
        auto* l = new QHBoxLayout(&dlg);
        l->addWidget(campo);
    }
    void Mostra() {
        dlg.show();
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
};

// The focus given by the program or by Enter moving on (focusNextChild), which the style marks
// only after a Tab: each kind of control looks different with it.
TEST(FocoVisivelTest, EachKindOfControlShowsAFocusGivenByTheProgram) {
    AppDoFocoVisivel();
    struct Caso {
        const char* nome;
        std::function<QWidget*(QWidget*)> cria;
    };
    const std::vector<Caso> casos = {
        {"botao", [](QWidget* p) { auto* b = new QPushButton("&Confirmar", p); b->setAutoDefault(false); return b; }},
        {"botao_ferramenta", [](QWidget* p) { auto* b = new QToolButton(p); b->setText("..."); return b; }},
        {"caixa_marcar", [](QWidget* p) { return new QCheckBox("Pagamento Quinzenal", p); }},
        {"caixa_marcar_marcada", [](QWidget* p) { auto* c = new QCheckBox("Usa Rotulo?", p); c->setChecked(true); return c; }},
        {"radio", [](QWidget* p) { auto* r = new QRadioButton("Débito", p); r->setChecked(true); return r; }},
        {"lista_escolha", [](QWidget* p) { auto* c = new QComboBox(p); c->addItems({"SP", "RJ"}); return c; }},
        {"lista_escolha_editavel", [](QWidget* p) { auto* c = new QComboBox(p); c->setEditable(true); c->addItems({"SP"}); return c; }},
        {"lista", [](QWidget* p) { auto* l = new QListWidget(p); l->addItems({"PRODUTO.CODPROD", "PRODUTO.DESCRICAO"}); return l; }},
        {"lista_vazia", [](QWidget* p) { return new QListWidget(p); }},
        {"grade", [](QWidget* p) { return new QTableWidget(2, 2, p); }},
    };
    for (const Caso& caso : casos) {
        Janela j;
        QWidget* w = caso.cria(&j.dlg);
        j.dlg.layout()->addWidget(w);
        j.Mostra();
        j.campo->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(w->hasFocus()) << caso.nome;
        const QImage sem = Foto(w, std::string(caso.nome) + "_sem_foco");
        w->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w->hasFocus()) << caso.nome;
        const QImage com = Foto(w, std::string(caso.nome) + "_com_foco");
        // More than a caret or a few pixels of the style's own state: a frame.
        EXPECT_GT(PixelsDiferentes(sem, com), 2 * (w->width() + w->height()) / 3) << caso.nome;
        // Enter moving on to the next control marks the same way.
        j.campo->setFocus();
        j.dlg.focusNextChild();
        QApplication::processEvents();
        if (w->hasFocus()) {
            EXPECT_GT(PixelsDiferentes(sem, Foto(w, std::string(caso.nome) + "_enter")), 2 * (w->width() + w->height()) / 3)
                << caso.nome;
        }
    }
}

// Enter on a focused button presses it, as Space does, once however long it is held; Enter on a
// check box leaves it as it was; a screen that takes Enter on its button keeps its own meaning.
TEST(FocoVisivelTest, EnterPressesTheFocusedButtonUnlessTheScreenTakesIt) {
    AppDoFocoVisivel();
    Janela j;
    auto* botao = new QPushButton("&Confirmar", &j.dlg);
    botao->setAutoDefault(false);
    auto* ferramenta = new QToolButton(&j.dlg);
    ferramenta->setText("?");
    ferramenta->setFocusPolicy(Qt::StrongFocus);
    auto* marca = new QCheckBox("Ativo", &j.dlg);
    for (QWidget* w : std::initializer_list<QWidget*>{botao, ferramenta, marca}) j.dlg.layout()->addWidget(w);
    int cliques = 0, ferramentas = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    QObject::connect(ferramenta, &QToolButton::clicked, [&] { ++ferramentas; });
    j.Mostra();

    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Return);
    EXPECT_EQ(cliques, 1);
    QTest::keyClick(botao, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(cliques, 2);
    // Ctrl+Enter is not the clerk's Enter.
    QTest::keyClick(botao, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(cliques, 2);
    // A held Enter: the repeats do not press again.
    QKeyEvent primeira(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", false);
    QKeyEvent repetida(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(botao, &primeira);
    QApplication::sendEvent(botao, &repetida);
    EXPECT_EQ(cliques, 3);
    QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", false);
    QApplication::sendEvent(botao, &solta);

    ferramenta->setFocus();
    QTest::keyClick(ferramenta, Qt::Key_Return);
    EXPECT_EQ(ferramentas, 1);

    marca->setFocus();
    QTest::keyClick(marca, Qt::Key_Return);
    EXPECT_FALSE(marca->isChecked());

    // A screen whose filter moves on from the button: the button is not pressed.
    struct Avanca : QObject {
        Formulario* dlg;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return) return false;
            dlg->focusNextChild();
            return true;
        }
    } avanca;
    avanca.dlg = &j.dlg;
    botao->installEventFilter(&avanca);
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Return);
    EXPECT_EQ(cliques, 3);
    EXPECT_TRUE(ferramenta->hasFocus());
}

// The routine a screen whose own Enter moves on asks first: it takes Enter on a push or tool button
// and presses it, once for a held Enter; a check box, a radio button, a disabled button and any other
// key are left to the screen.
TEST(FocoVisivelTest, EnterOnACommandButtonIsTakenAndPressesItOnce) {
    AppDoFocoVisivel();
    struct Caso {
        const char* nome;
        int controle;  // 0 push, 1 tool, 2 check box, 3 radio, 4 disabled push
        int tecla;
        Qt::KeyboardModifiers mod;
        bool repeticao;
        bool tomada;
        int cliques;
    };
    const Caso casos[] = {
        {"push, Return", 0, Qt::Key_Return, Qt::NoModifier, false, true, 1},
        {"push, keypad Enter", 0, Qt::Key_Enter, Qt::KeypadModifier, false, true, 1},
        {"push, held Enter's repeat", 0, Qt::Key_Return, Qt::NoModifier, true, true, 0},
        {"tool, Return", 1, Qt::Key_Return, Qt::NoModifier, false, true, 1},
        {"check box", 2, Qt::Key_Return, Qt::NoModifier, false, false, 0},
        {"radio", 3, Qt::Key_Return, Qt::NoModifier, false, false, 0},
        {"disabled push", 4, Qt::Key_Return, Qt::NoModifier, false, false, 0},
        {"push, Ctrl+Return", 0, Qt::Key_Return, Qt::ControlModifier, false, false, 0},
        {"push, Tab", 0, Qt::Key_Tab, Qt::NoModifier, false, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Janela j;
        QAbstractButton* b = nullptr;
        switch (c.controle) {
        case 1: b = new QToolButton(&j.dlg); break;
        case 2: b = new QCheckBox("Ativo", &j.dlg); break;
        case 3: b = new QRadioButton("Sim", &j.dlg); break;
        default: b = new QPushButton("&Gravar", &j.dlg); break;
        }
        b->setEnabled(c.controle != 4);
        j.dlg.layout()->addWidget(b);
        int cliques = 0;
        QObject::connect(b, &QAbstractButton::clicked, [&] { ++cliques; });
        j.Mostra();
        QKeyEvent k(QEvent::KeyPress, c.tecla, c.mod, c.tecla == Qt::Key_Tab ? "\t" : "\r", c.repeticao);
        EXPECT_EQ(plat::qt::EnterPressionaBotaoDeComando(b, &k), c.tomada);
        EXPECT_EQ(cliques, c.cliques);
        // The key let go: the next case's press is a press of its own.
        QKeyEvent solta(QEvent::KeyRelease, c.tecla, c.mod, QString(), false);
        QApplication::sendEvent(b, &solta);
        if (b->isCheckable()) {
            EXPECT_FALSE(b->isChecked());
        }
    }
}

} // namespace
