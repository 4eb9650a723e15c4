#pragma once
// The application the receivables screens' test program opens its windows in, made once.
#include <QApplication>

namespace mvtest {

inline QApplication& AppRecebiveis() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_receivables_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace mvtest
