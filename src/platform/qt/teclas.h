#pragma once
// Keys the screens read alike.
#include <QAbstractButton>
#include <QKeyEvent>

namespace plat::qt {

// Tab leaving a field forwards: it runs the check Enter runs there. Shift+Tab goes back unchecked,
// as Up does; Ctrl+Tab and Alt+Tab belong to the windows.
inline bool TabAdiante(const QKeyEvent* k) {
    return k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Enter on a focused button presses it, as Space does (Qt's convention): a form whose Enter moves
// to the next control still lets the keyboard confirm. True when a button was pressed.
inline bool EnterPressionaBotao(QObject* focado) {
    auto* b = qobject_cast<QAbstractButton*>(focado);
    if (!b || !b->isEnabled() || !b->isVisible()) return false;
    b->click();
    return true;
}

} // namespace plat::qt
