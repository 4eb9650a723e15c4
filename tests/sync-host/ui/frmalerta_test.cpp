/*
 * Follows the notice window through its life: MostraAlerta creates it or reuses the open one, a
 * countdown from ten closes it, and closing frees it and clears the global FrmAlerta. Ticks are
 * made by calling the timer handler, so no test waits ten seconds. The form is freed only when
 * deferred deletes run, so checks that it is gone come after Processa, and a test has to close its
 * own notice or the next one would reuse it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/geometria.h"
#include "sync-host/ui/frmalerta.h"

namespace {

QApplication& App() {
    // Static because QApplication refers to them throughout its life.
    static int argc = 1;
    static char nome[] = "sync_host_ui_test";
    static char* argv[] = {nome, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Deferred deletes run (closing frees the notice).
void Processa() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST(TFrmAlerta, ClosesAfterTenTicksAndTheNextNoticeIsANewForm) {
    App();
    QWidget principal;
    QPointer<TFrmAlerta> a = TFrmAlerta::MostraAlerta(&principal, "Atenção!\rHouve um erro");
    ASSERT_TRUE(a);
    EXPECT_EQ(FrmAlerta, a.data());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->size(), QSize(226, 95));
    EXPECT_TRUE(a->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(a->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(a->windowTitle(), "Orvalen Mirvano WEB");
    EXPECT_EQ(a->Timer->interval(), 1000);
    EXPECT_TRUE(a->Timer->isActive());
    // Nine ticks leave the count at 1 and the notice on view; the tenth closes it.
    for (int i = 0; i < 9; ++i) a->TimerTimer();
    EXPECT_TRUE(a->isVisible());
    a->TimerTimer();
    Processa();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(FrmAlerta, nullptr);
    QPointer<TFrmAlerta> b = TFrmAlerta::MostraAlerta(&principal, "outra");
    EXPECT_EQ(b->LbMensagem->text(), "outra");
    b->Fecha();
    Processa();
}

TEST(TFrmAlerta, ASecondMessageReusesTheFormAndCountsTenAgain) {
    App();
    QWidget principal;
    QPointer<TFrmAlerta> a = TFrmAlerta::MostraAlerta(&principal, "primeira");
    for (int i = 0; i < 7; ++i) a->TimerTimer();
    // 10 less 7 ticks leaves 3; the second message puts the count back to 10.
    EXPECT_EQ(a->Contagem(), 3);
    EXPECT_EQ(TFrmAlerta::MostraAlerta(&principal, "segunda"), a.data());
    EXPECT_EQ(a->Contagem(), 10);
    EXPECT_EQ(a->LbMensagem->text(), "segunda");
    a->Fecha();
    Processa();
}

TEST(TFrmAlerta, EscFecharAndAbrirPainelCloseAtOnce) {
    App();
    QWidget principal;
    QPointer<TFrmAlerta> a = TFrmAlerta::MostraAlerta(&principal, "x");
    QTest::keyClick(a.data(), Qt::Key_Escape);
    Processa();
    EXPECT_TRUE(a.isNull());
    // Each way of closing gets a new form, because the one before was freed.
    a = TFrmAlerta::MostraAlerta(&principal, "x");
    QTest::mouseClick(a->BtFechar, Qt::LeftButton);
    Processa();
    EXPECT_TRUE(a.isNull());
    a = TFrmAlerta::MostraAlerta(&principal, "x");
    // The main window was never shown, so only the button can make it visible.
    EXPECT_FALSE(principal.isVisible());
    QTest::mouseClick(a->btAbrirMonitor, Qt::LeftButton);
    Processa();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(principal.isVisible());
}

TEST(TFrmAlerta, SitsAboveTheTaskbarAtTheRightOfTheScreen) {
    // Posicao works from rectangles alone, so no window or application is needed. Across, 1366 -
    // 226 = 1140, less a margin of 15, gives 1125 in both cases.
    QSize t(226, 95);
    // Taskbar of 40 pixels at the bottom of a 1366 x 768 screen.
    EXPECT_EQ(TFrmAlerta::Posicao(QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728), t, true), QPoint(1125, 768 - 95 - 60 - 5));
    // With an empty work area and false as the last argument, 50 takes the place of 60, so the top
    // is at 618 instead of 608.
    EXPECT_EQ(TFrmAlerta::Posicao(QRect(0, 0, 1366, 768), QRect(), t, false), QPoint(1125, 768 - 95 - 50 - 5));
}

// The notice shows its controls whole (the synchroniser's windows' geometry check).
TEST(TFrmAlerta, ShowsItsControlsWhole) {
    App();
    QWidget principal;
    QPointer<TFrmAlerta> a = TFrmAlerta::MostraAlerta(&principal, "Atenção!\rHouve um erro na sincronização");
    ASSERT_TRUE(a);
    // Lets the pending layout and show events run before the controls are measured.
    QCoreApplication::processEvents();
    for (const auto& f : mvtest::VerificaGeometria::Falhas(*a, "FrmAlerta")) ADD_FAILURE() << f;
    a->Fecha();
    Processa();
}
