#pragma once
// The screens' tests: the offscreen application, created once and never destroyed.
#include "support/aplicacao.h"

#include "comum.h"

namespace mvtest {

inline QApplication& AppFicha() { return AplicacaoDeTeste("ui_customer_satellites_ficha_ui_test"); }

} // namespace mvtest
