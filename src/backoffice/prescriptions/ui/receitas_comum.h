#pragma once
// Helpers the prescription screens' source files share (internal to the screens' files).
#include <string>

#include <QLineEdit>

#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"

namespace receitas {

inline void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

// A field's text as typed.
inline std::string Txt(const QLineEdit* e) { return plat::qt::FromQString(e->text()); }

} // namespace receitas
