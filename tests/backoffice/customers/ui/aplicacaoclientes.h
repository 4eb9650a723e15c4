// The application the customer screen's test program opens its windows in: one per process,
// whichever of the program's files made it first, offscreen unless the caller chose a display.
#pragma once

#include "support/aplicacao.h"

namespace mvtest {

inline QApplication& AppClientes() { return mvtest::AplicacaoDeTeste("ui_customers_ui_test"); }

} // namespace mvtest
