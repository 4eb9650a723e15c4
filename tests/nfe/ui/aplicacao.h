#pragma once
// The one application object of the NF-e screens' test program, made by the first test that asks
// for it (offscreen unless the caller chose a platform).
#include "support/aplicacao.h"

inline QApplication& App() { return mvtest::AplicacaoDeTeste("nfe_ui_test"); }
