#pragma once
// The one application object of the NF-e screens' test program, made by the first test that asks
// for it (offscreen unless the caller chose a platform).
#include <QApplication>

inline QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "nfe_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
