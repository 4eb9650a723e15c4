// The application the customer screen's test program opens its windows in: one per process,
// whichever of the program's files made it first, offscreen unless the caller chose a display.
#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace mvtest {

inline QApplication& AppClientes() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_customers_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace mvtest
