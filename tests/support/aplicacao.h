#pragma once
// The one application object of a screens' test program: made by the first test that asks for it
// (or taken from whoever made it first), offscreen unless the caller chose a display, and kept to
// the end of the process (destroying it after QTest's own devices crashes).
#include <string>

#include <QApplication>
#include <QCoreApplication>

namespace mvtest {

inline QApplication& AplicacaoDeTeste(const char* programa) {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static std::string nome = programa;
    static char* argv[] = {nome.data(), nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace mvtest
