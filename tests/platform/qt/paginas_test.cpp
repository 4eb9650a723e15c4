// A tabbed screen's page changes only past the check of the field being left: the wheel over the
// tab bar, Ctrl+Tab and its kin, a click on a tab and a tab's mnemonic, sent as the display sends
// them; a refusal keeps page and focus, and the tab bar and the body always show the same page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/qt/paginas.h"

namespace {

QApplication& App() {
    static QApplication* app = [] {
        static int argc = 1;
        static char nome[] = "platform_qt_paginas_test";
        static char* argv[] = {nome, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A field that may not be left empty: its check runs whenever it loses the focus (to another
// control of its window) and puts the focus back on it.
class Obrigatorio : public QObject {
public:
    explicit Obrigatorio(QLineEdit* campo) : campo_(campo) { campo->installEventFilter(this); }
    int recusas = 0;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::FocusOut && obj == campo_ && campo_->text().isEmpty() &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason) {
            ++recusas;
            campo_->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QLineEdit* campo_;
};

struct Tela {
    QWidget janela;
    QTabWidget* abas = new QTabWidget(&janela);
    QLineEdit* numero = new QLineEdit();
    QLineEdit* nome = new QLineEdit();
    QLineEdit* status = new QLineEdit();
    QLineEdit* oculto = new QLineEdit();
    Obrigatorio regra{numero};

    Tela() {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(abas);
        auto pagina = [this](const char* titulo, std::vector<QWidget*> campos) {
            auto* p = new QWidget();
            auto* pl = new QVBoxLayout(p);
            for (QWidget* c : campos) pl->addWidget(c);
            abas->addTab(p, QString::fromUtf8(titulo));
        };
        pagina("&Dados Iniciais", {nome, numero});
        pagina("Co&mplementares", {status});
        pagina("&Oculta", {oculto});
        abas->setTabVisible(2, false);
        plat::qt::GuardaPaginas(abas);
        janela.resize(600, 300);
        janela.show();
        QApplication::setActiveWindow(&janela);
        numero->setFocus();
        QApplication::processEvents();
    }
    QTabBar* Barra() const { return abas->tabBar(); }
    // One notch of the wheel over the tab bar, as the display sends it (to the window, at the
    // pointer's place).
    void Roda(int angulo) {
        const QPoint noTab = Barra()->tabRect(abas->currentIndex()).center();
        const QPointF local = Barra()->mapTo(&janela, noTab);
        QWheelEvent r(local, janela.mapToGlobal(local), QPoint(), QPoint(0, angulo), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(janela.windowHandle(), &r);
    }
    void ClicaNaAba(int i) {
        QTest::mouseClick(janela.windowHandle(), Qt::LeftButton, {},
                          Barra()->mapTo(&janela, Barra()->tabRect(i).center()));
    }
    bool EmDia() const {
        return plat::qt::PaginasEmDia(abas) &&
               abas->findChild<QStackedWidget*>()->currentWidget() == abas->widget(Barra()->currentIndex());
    }
};

enum class Troca { RodaAbaixo, CtrlTab, CtrlShiftTab, CtrlPgDn, CtrlPgUp, Clique, DuploClique, Mnemonico };

const std::vector<Troca> kTrocas = {Troca::RodaAbaixo, Troca::CtrlTab,     Troca::CtrlShiftTab, Troca::CtrlPgDn,
                                    Troca::CtrlPgUp,   Troca::Clique,      Troca::DuploClique,  Troca::Mnemonico};

void Faz(Tela& t, Troca troca) {
    QWidget* foco = QApplication::focusWidget();
    switch (troca) {
    case Troca::RodaAbaixo: t.Roda(-120); break;
    case Troca::CtrlTab: QTest::keyClick(foco, Qt::Key_Tab, Qt::ControlModifier); break;
    case Troca::CtrlShiftTab: QTest::keyClick(foco, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); break;
    case Troca::CtrlPgDn: QTest::keyClick(foco, Qt::Key_PageDown, Qt::ControlModifier); break;
    case Troca::CtrlPgUp: QTest::keyClick(foco, Qt::Key_PageUp, Qt::ControlModifier); break;
    case Troca::Clique: t.ClicaNaAba(1); break;
    case Troca::DuploClique:
        QTest::mouseDClick(t.janela.windowHandle(), Qt::LeftButton, {},
                           t.Barra()->mapTo(&t.janela, t.Barra()->tabRect(1).center()));
        break;
    case Troca::Mnemonico: QTest::keyClick(foco, Qt::Key_M, Qt::AltModifier); break;
    }
    QApplication::processEvents();
}

// Whatever asks for another page, the empty number is checked first, refused once, and the page
// and the focus stay: the typing goes into the number.
TEST(GuardaPaginas, ARefusalKeepsThePageAndTheFocusAndTheTypingGoesIntoTheField) {
    App();
    for (const Troca troca : kTrocas) {
        SCOPED_TRACE(static_cast<int>(troca));
        Tela t;
        Faz(t, troca);
        EXPECT_EQ(t.regra.recusas, 1);
        EXPECT_EQ(t.abas->currentIndex(), 0);
        EXPECT_TRUE(t.EmDia());
        ASSERT_EQ(QApplication::focusWidget(), t.numero);
        QTest::keyClicks(QApplication::focusWidget(), "55");
        EXPECT_EQ(t.numero->text(), "55");
        EXPECT_EQ(t.status->text(), "");
    }
}

// With the number given, the same ways go to "Complementares" (never to the hidden tab), the
// focus on its field, tab bar and body together.
TEST(GuardaPaginas, AnAcceptedFieldLetsThePageChangeToAVisibleTabAndTheFocusGoesIntoIt) {
    App();
    for (const Troca troca : kTrocas) {
        SCOPED_TRACE(static_cast<int>(troca));
        Tela t;
        t.numero->setText("10");
        Faz(t, troca);
        EXPECT_EQ(t.regra.recusas, 0);
        EXPECT_EQ(t.abas->currentIndex(), 1);
        EXPECT_TRUE(t.EmDia());
        ASSERT_EQ(QApplication::focusWidget(), t.status);
        QTest::keyClicks(QApplication::focusWidget(), "A");
        EXPECT_EQ(t.status->text(), "A");
        // Past the last tab on view the wheel goes nowhere: the hidden one is never shown.
        t.Roda(-120);
        EXPECT_EQ(t.abas->currentIndex(), 1);
        EXPECT_TRUE(t.EmDia());
        // A notch up goes back.
        t.Roda(120);
        EXPECT_EQ(t.abas->currentIndex(), 0);
        EXPECT_TRUE(t.EmDia());
    }
}

// A notch of a fine wheel (a touch pad) counts once its turns add up to a notch.
TEST(GuardaPaginas, AFineWheelChangesPageOnceItsTurnsAddUpToANotch) {
    App();
    Tela t;
    t.numero->setText("10");
    for (int i = 0; i < 3; ++i) t.Roda(-40);
    EXPECT_EQ(t.abas->currentIndex(), 1);
    t.Roda(-40);
    EXPECT_EQ(t.abas->currentIndex(), 1);
    EXPECT_TRUE(t.EmDia());
}

// A check that keeps its page while the screen's own code is switching the body away from it
// leaves the tab bar and the body on the same page.
TEST(GuardaPaginas, APageChangeMadeInsideAnotherLeavesHeaderAndBodyTogether) {
    App();
    Tela t;
    t.numero->setText("10");
    t.abas->setCurrentIndex(1);
    t.status->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), t.status);
    struct Mantem : QObject {
        QTabWidget* abas;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusOut) abas->setCurrentIndex(1);
            return false;
        }
    } mantem;
    mantem.abas = t.abas;
    t.status->installEventFilter(&mantem);
    t.abas->setCurrentIndex(0);
    t.status->removeEventFilter(&mantem);
    EXPECT_TRUE(t.EmDia()) << t.abas->currentIndex();
}

} // namespace
