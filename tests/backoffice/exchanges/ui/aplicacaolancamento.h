#pragma once
// What the exchange entry screen's tests share: the application its windows open in, made once,
// and the last message the recording service kept.
#include <string>

#include "support/aplicacao.h"

#include "platform/messages/messages.h"

namespace mvtest {

inline QApplication& AppLancamentoTrocas() { return mvtest::AplicacaoDeTeste("ui_exchanges_entry_ui_test"); }

inline std::string Mensagem(plat::ScopedRecordingMessages& m) {
    return m->shown.empty() ? "<nada>" : m->shown.back().text;
}

} // namespace mvtest
