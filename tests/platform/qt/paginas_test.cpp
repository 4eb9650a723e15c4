// A tabbed screen's page changes only past the check of the field being left: the wheel over the
// tab bar, Ctrl+Tab and its kin, a click on a tab and a tab's mnemonic, sent as the display sends
// them; a refusal keeps page and focus, and the tab bar and the body always show the same page.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/qt/edits.h"
#include "platform/qt/paginas.h"

namespace {

QApplication& AppDasPaginas() {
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
    QLineEdit* geral = new QLineEdit();
    QLineEdit* numero = new QLineEdit();
    QLineEdit* nome = new QLineEdit();
    QLineEdit* bloqueado = new QLineEdit();
    QLineEdit* status = new QLineEdit();
    QLineEdit* oculto = new QLineEdit();
    Obrigatorio regra{numero};

    explicit Tela(bool propria = true) {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(abas);
        auto pagina = [this](const char* titulo, std::vector<QWidget*> campos) {
            auto* p = new QWidget();
            auto* pl = new QVBoxLayout(p);
            for (QWidget* c : campos) pl->addWidget(c);
            abas->addTab(p, QString::fromUtf8(titulo));
        };
        // The clerk starts on the second page: one enabled page on each side of it, a disabled
        // one in between on the right, a hidden one past the end.
        pagina("&Geral", {geral});
        pagina("&Dados Iniciais", {nome, numero});
        pagina("&Bloqueada", {bloqueado});
        pagina("Co&mplementares", {status});
        pagina("&Oculta", {oculto});
        abas->setTabEnabled(kBloqueada, false);
        abas->setTabVisible(4, false);
        abas->setCurrentIndex(kInicio);
        plat::qt::GuardaPaginas(abas);
        if (!propria) return;
        janela.resize(600, 300);
        janela.show();
        QApplication::setActiveWindow(&janela);
        numero->setFocus();
        QApplication::processEvents();
    }
    static constexpr int kAntes = 0, kInicio = 1, kBloqueada = 2, kDepois = 3;
    QTabBar* Barra() const { return abas->tabBar(); }
    QWidget* Janela() { return janela.window(); }
    // One notch of the wheel over the tab bar, as the display sends it (to the window, at the
    // pointer's place).
    void Roda(int angulo) {
        const QPoint noTab = Barra()->tabRect(abas->currentIndex()).center();
        const QPointF local = Barra()->mapTo(Janela(), noTab);
        QWheelEvent r(local, Janela()->mapToGlobal(local), QPoint(), QPoint(0, angulo), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Janela()->windowHandle(), &r);
    }
    void ClicaNaAba(int i) {
        QTest::mouseClick(Janela()->windowHandle(), Qt::LeftButton, {}, Barra()->mapTo(Janela(), Barra()->tabRect(i).center()));
    }
    bool EmDia() const {
        return plat::qt::PaginasEmDia(abas) &&
               abas->findChild<QStackedWidget*>()->currentWidget() == abas->widget(Barra()->currentIndex());
    }
};

enum class Troca { RodaAbaixo, RodaAcima, CtrlTab, CtrlShiftTab, CtrlPgDn, CtrlPgUp, Clique, DuploClique, Mnemonico };

const std::vector<Troca> kTrocas = {Troca::RodaAbaixo, Troca::RodaAcima, Troca::CtrlTab,     Troca::CtrlShiftTab,
                                    Troca::CtrlPgDn,   Troca::CtrlPgUp,  Troca::Clique,      Troca::DuploClique,
                                    Troca::Mnemonico};

// The page each way leads to from the second one: forward past the disabled tab, back to the first.
int Destino(Troca troca) {
    switch (troca) {
    case Troca::RodaAcima:
    case Troca::CtrlShiftTab:
    case Troca::CtrlPgUp: return Tela::kAntes;
    default: return Tela::kDepois;
    }
}

void Faz(Tela& t, Troca troca) {
    QWidget* foco = QApplication::focusWidget();
    switch (troca) {
    case Troca::RodaAbaixo: t.Roda(-120); break;
    case Troca::RodaAcima: t.Roda(120); break;
    case Troca::CtrlTab: QTest::keyClick(foco, Qt::Key_Tab, Qt::ControlModifier); break;
    case Troca::CtrlShiftTab: QTest::keyClick(foco, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); break;
    case Troca::CtrlPgDn: QTest::keyClick(foco, Qt::Key_PageDown, Qt::ControlModifier); break;
    case Troca::CtrlPgUp: QTest::keyClick(foco, Qt::Key_PageUp, Qt::ControlModifier); break;
    case Troca::Clique: t.ClicaNaAba(Tela::kDepois); break;
    case Troca::DuploClique:
        QTest::mouseDClick(t.Janela()->windowHandle(), Qt::LeftButton, {},
                           t.Barra()->mapTo(t.Janela(), t.Barra()->tabRect(Tela::kDepois).center()));
        break;
    case Troca::Mnemonico: QTest::keyClick(foco, Qt::Key_M, Qt::AltModifier); break;
    }
    QApplication::processEvents();
}

// Whatever asks for another page, the empty number is checked first, refused once, and the page
// and the focus stay: the typing goes into the number.
TEST(GuardaPaginas, ARefusalKeepsThePageAndTheFocusAndTheTypingGoesIntoTheField) {
    AppDasPaginas();
    for (const Troca troca : kTrocas) {
        SCOPED_TRACE(static_cast<int>(troca));
        Tela t;
        Faz(t, troca);
        EXPECT_EQ(t.regra.recusas, 1);
        EXPECT_EQ(t.abas->currentIndex(), Tela::kInicio);
        EXPECT_TRUE(t.EmDia());
        ASSERT_EQ(QApplication::focusWidget(), t.numero);
        QTest::keyClicks(QApplication::focusWidget(), "55");
        EXPECT_EQ(t.numero->text(), "55");
        EXPECT_EQ(t.status->text(), "");
    }
}

// With the number given, the same ways go to the enabled page they lead to (never to the hidden or
// the disabled tab), the focus on its field, tab bar and body together; the ends do not wrap round.
TEST(GuardaPaginas, AnAcceptedFieldLetsThePageChangeToAVisibleTabAndTheFocusGoesIntoIt) {
    AppDasPaginas();
    for (const Troca troca : kTrocas) {
        SCOPED_TRACE(static_cast<int>(troca));
        Tela t;
        t.numero->setText("10");
        Faz(t, troca);
        EXPECT_EQ(t.regra.recusas, 0);
        const int destino = Destino(troca);
        EXPECT_EQ(t.abas->currentIndex(), destino);
        EXPECT_TRUE(t.EmDia());
        QLineEdit* campo = destino == Tela::kAntes ? t.geral : t.status;
        ASSERT_EQ(QApplication::focusWidget(), campo);
        QTest::keyClicks(QApplication::focusWidget(), "A");
        EXPECT_EQ(campo->text(), "A");
        // At the end the same way goes nowhere: no wrap round, the hidden tab never shown.
        Faz(t, troca);
        EXPECT_EQ(t.abas->currentIndex(), destino);
        EXPECT_TRUE(t.EmDia());
    }
}

// The disabled tab takes neither a click nor its mnemonic, and no check runs for it.
TEST(GuardaPaginas, ADisabledTabIsNeverShown) {
    AppDasPaginas();
    Tela t;
    t.ClicaNaAba(Tela::kBloqueada);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(t.abas->currentIndex(), Tela::kInicio);
    EXPECT_EQ(t.regra.recusas, 0);
    EXPECT_EQ(QApplication::focusWidget(), t.numero);
}

// Inside the main window's area of child windows, Ctrl+Tab and Ctrl+Shift+Tab change the page of
// the screen that has the focus, never the window; on a page with none further they do nothing.
TEST(GuardaPaginas, InsideAChildWindowCtrlTabChangesThePageNeverTheWindow) {
    AppDasPaginas();
    QMainWindow principal;
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    auto* outra = new QLineEdit();
    area->addSubWindow(outra);
    auto* tela = new Tela(false);
    area->addSubWindow(&tela->janela);
    principal.resize(1000, 700);
    principal.show();
    QApplication::setActiveWindow(&principal);
    area->setActiveSubWindow(area->subWindowList().last());
    tela->numero->setText("10");
    tela->numero->setFocus();
    QApplication::processEvents();
    QMdiSubWindow* ativa = area->activeSubWindow();
    ASSERT_EQ(ativa->widget(), &tela->janela);
    for (const auto& [tecla, mods, destino] :
         {std::tuple{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier), Tela::kDepois},
          std::tuple{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier), Tela::kDepois},
          std::tuple{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier), Tela::kInicio}}) {
        QTest::keyClick(QApplication::focusWidget(), tecla, mods);
        QApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), ativa);
        EXPECT_EQ(tela->abas->currentIndex(), destino);
    }
    EXPECT_EQ(QApplication::focusWidget(), tela->numero);
    delete tela;
}

// The check a page change runs knows it: a search or another window an empty code would open on
// the way out stays shut.
TEST(GuardaPaginas, TheCheckOfAPageChangeKnowsItLeavesForAnotherPage) {
    AppDasPaginas();
    Tela t;
    t.numero->setText("10");
    std::vector<bool> visto;
    plat::qt::GuardaPaginas(t.abas, [&] {
        visto.push_back(plat::qt::SaindoParaOutraPagina());
        return plat::qt::SaiParaAbas(t.abas);
    });
    Faz(t, Troca::CtrlTab);
    EXPECT_EQ(visto, std::vector<bool>{true});
    EXPECT_FALSE(plat::qt::SaindoParaOutraPagina());
}

// A notch of a fine wheel (a touch pad) counts once its turns add up to a notch.
TEST(GuardaPaginas, AFineWheelChangesPageOnceItsTurnsAddUpToANotch) {
    AppDasPaginas();
    Tela t;
    t.numero->setText("10");
    for (int i = 0; i < 3; ++i) t.Roda(-40);
    EXPECT_EQ(t.abas->currentIndex(), Tela::kDepois);
    t.Roda(-40);
    EXPECT_EQ(t.abas->currentIndex(), Tela::kDepois);
    EXPECT_TRUE(t.EmDia());
}

// A check that keeps its page while the screen's own code is switching the body away from it
// leaves the tab bar and the body on the same page.
TEST(GuardaPaginas, APageChangeMadeInsideAnotherLeavesHeaderAndBodyTogether) {
    AppDasPaginas();
    Tela t;
    t.numero->setText("10");
    t.abas->setCurrentIndex(Tela::kDepois);
    t.status->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), t.status);
    struct Mantem : QObject {
        QTabWidget* abas;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusOut) abas->setCurrentIndex(Tela::kDepois);
            return false;
        }
    } mantem;
    mantem.abas = t.abas;
    t.status->installEventFilter(&mantem);
    t.abas->setCurrentIndex(Tela::kInicio);
    t.status->removeEventFilter(&mantem);
    EXPECT_TRUE(t.EmDia()) << t.abas->currentIndex();
}

// A screen whose check leaves the focus on the page it checked (the registries move it on to the
// next field): back on the first page by any way, the field the focus comes back to is entered as
// Tab enters it, so a digit typed next replaces the stored number whole, never its first digit.
TEST(GuardaPaginas, AFieldEnteredByAPageChangeIsEnteredAsTabEntersIt) {
    AppDasPaginas();
    for (const Troca troca : {Troca::RodaAcima, Troca::CtrlShiftTab, Troca::CtrlPgUp, Troca::Clique, Troca::Mnemonico}) {
        SCOPED_TRACE(static_cast<int>(troca));
        QWidget janela;
        auto* abas = new QTabWidget(&janela);
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(abas);
        auto* primeira = new QWidget();
        auto* cnpj = new plat::qt::MaskedEdit("99.999.999/9999-99;0;_", primeira);
        (new QVBoxLayout(primeira))->addWidget(cnpj);
        auto* segunda = new QWidget();
        auto* nota = new QLineEdit(segunda);
        (new QVBoxLayout(segunda))->addWidget(nota);
        abas->addTab(primeira, "&Geral");
        abas->addTab(segunda, "&Notas");
        plat::qt::GuardaPaginas(abas, [] { return true; });
        cnpj->SetValue("11444777000161");
        nota->setText("NOTA");
        janela.resize(400, 200);
        janela.show();
        QApplication::setActiveWindow(&janela);
        cnpj->setFocus();
        QApplication::processEvents();
        QTest::keyClick(cnpj, Qt::Key_Tab, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_EQ(abas->currentIndex(), 1);
        ASSERT_EQ(QApplication::focusWidget(), nota);
        QTest::keyClicks(nota, "X");
        EXPECT_EQ(nota->text(), "X");
        QWidget* foco = QApplication::focusWidget();
        switch (troca) {
        case Troca::Clique:
            QTest::mouseClick(janela.windowHandle(), Qt::LeftButton, {},
                              abas->tabBar()->mapTo(&janela, abas->tabBar()->tabRect(0).center()));
            break;
        case Troca::Mnemonico: QTest::keyClick(foco, Qt::Key_G, Qt::AltModifier); break;
        case Troca::RodaAcima: {
            const QPointF local = abas->tabBar()->mapTo(&janela, abas->tabBar()->tabRect(1).center());
            QWheelEvent r(local, janela.mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(janela.windowHandle(), &r);
            break;
        }
        case Troca::CtrlShiftTab: QTest::keyClick(foco, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); break;
        default: QTest::keyClick(foco, Qt::Key_PageUp, Qt::ControlModifier); break;
        }
        QApplication::processEvents();
        ASSERT_EQ(abas->currentIndex(), 0);
        ASSERT_EQ(QApplication::focusWidget(), cnpj);
        QTest::keyClicks(cnpj, "5");
        EXPECT_EQ(cnpj->Value(), "5");
    }
}

} // namespace
