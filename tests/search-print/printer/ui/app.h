/*
 * Gives the printer form tests their QApplication, obtained from AplicacaoDeTeste.
 */
#pragma once
#include "support/aplicacao.h"

namespace mvtest {
inline QApplication& App() { return AplicacaoDeTeste("search_print_printer_ui_test"); }
} // namespace mvtest
