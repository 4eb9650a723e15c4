#pragma once
#include <QApplication>

namespace mvtest {
inline QApplication& App() {
    // Screens are tested without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "search_print_printer_ui_test";
    static char* argv[] = {nome, nullptr};
    // Kept to the end of the process: destroying it after QTest's own devices crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
} // namespace mvtest
