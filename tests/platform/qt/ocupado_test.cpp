// The clerk's input while a window works on the event loop's thread: dropped for the windows on
// view when the work began, taken by a window the work opens itself, and taken again once the
// work is over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "platform/qt/ocupado.h"

namespace {

QApplication& AppOcupado() {
    static int argc = 1;
    static char nome[] = "platform_qt_test";
    static char* argv[] = {nome, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

void Digita(QLineEdit& campo, const char* texto) {
    QTest::keyClicks(&campo, texto);
    QTest::mouseClick(&campo, Qt::LeftButton);
}

} // namespace

TEST(EntradaOcupado, DroppedForTheWindowsOnViewTakenByTheWorksOwnAndAfterIt) {
    AppOcupado();
    QLineEdit tela;
    tela.show();
    {
        plat::qt::EntradaIgnoradaEnquantoOcupado ocupado;
        Digita(tela, "perdido");
        QLineEdit caixa;  // a box the work itself opens while it runs
        caixa.show();
        Digita(caixa, "resposta");
        EXPECT_EQ(caixa.text(), "resposta");
        {
            plat::qt::EntradaIgnoradaEnquantoOcupado dentro;  // work inside the work
            Digita(tela, "dentro");
        }
        Digita(tela, "ainda");
    }
    EXPECT_EQ(tela.text(), "");
    Digita(tela, "depois");
    EXPECT_EQ(tela.text(), "depois");
}
