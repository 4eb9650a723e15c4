#pragma once
// The small buttons beside the fields of the forms, and where the focus goes after them.
#include <QAbstractButton>
#include <QWidget>

namespace plat::qt {

// A small button beside a field (a look-up, another registry, help: the "+", "..." and "?" of the
// forms, and their speed buttons) is used by a click and by its own key, never reached by Enter or
// Tab: Enter from a record's first field visits each field once, ends on Ok and opens no window on
// the way.
inline void BotaoAoLado(QAbstractButton* b) { b->setFocusPolicy(Qt::NoFocus); }

// Where the focus goes after a look-up run by the button beside `campo`: the control after the
// field that the keyboard reaches (enabled, on view, in the same window), never back to an
// earlier field, whose Enter would walk the record again.
inline void FocaDepois(QWidget* campo) {
    QWidget* janela = campo->window();
    for (QWidget* w = campo->nextInFocusChain(); w && w != campo; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && w->window() == janela) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

} // namespace plat::qt
