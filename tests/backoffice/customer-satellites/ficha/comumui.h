#pragma once
// The screens' tests: the offscreen application, created once and never destroyed.
#include <QApplication>

#include "comum.h"

namespace mvtest {

inline QApplication& AppFicha() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_customer_satellites_ficha_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace mvtest
