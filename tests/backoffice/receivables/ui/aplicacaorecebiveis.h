#pragma once
// The application the receivables screens' test program opens its windows in, made once.
#include "support/aplicacao.h"

namespace mvtest {

inline QApplication& AppRecebiveis() { return mvtest::AplicacaoDeTeste("ui_receivables_ui_test"); }

} // namespace mvtest
