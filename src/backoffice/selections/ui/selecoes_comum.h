#pragma once
// Helpers the selection screens' source files share (internal to the screens' files).
#include <string>

#include "platform/messages/messages.h"

namespace selecoes_ui {

inline void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

} // namespace selecoes_ui
