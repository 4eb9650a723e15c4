#pragma once
// Keys the screens read alike.
#include <QKeyEvent>

namespace plat::qt {

// Tab leaving a field forwards: it runs the check Enter runs there. Shift+Tab goes back unchecked,
// as Up does; Ctrl+Tab and Alt+Tab belong to the windows.
inline bool TabAdiante(const QKeyEvent* k) {
    return k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace plat::qt
