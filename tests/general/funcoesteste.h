// The routines object the general routines' tests call: it keeps no state, so one serves them all.
#pragma once

#include "general/funcoesmirvano.h"

namespace geralteste {

inline const TFuncoesMirvano f;

} // namespace geralteste
