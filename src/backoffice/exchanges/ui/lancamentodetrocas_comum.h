#pragma once
// Helpers the exchange entry screen's source files share (internal to the screen's files).
#include <string>

#include "backoffice/exchanges/troca.h"
#include "platform/text/text.h"

namespace lancamentodetrocas {

// The amounts' display mask of the exchange settings, the usual one where none is set.
inline std::string Mascara(const TParamtrocas* p) {
    const std::string m = p ? plat::Trim(p->Mascaravalor) : std::string();
    return m.empty() ? std::string("#,##0.00") : m;
}

} // namespace lancamentodetrocas
