#pragma once
// What the exchange entry screen's tests share: the application its windows open in, made once,
// and the last message the recording service kept.
#include <string>

#include <QApplication>

#include "platform/messages/messages.h"

namespace mvtest {

inline QApplication& AppLancamentoTrocas() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_exchanges_entry_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline std::string Mensagem(plat::ScopedRecordingMessages& m) {
    return m->shown.empty() ? "<nada>" : m->shown.back().text;
}

} // namespace mvtest
