#pragma once
// The small buttons beside the fields of the forms, their keys, and where the focus goes after them.
#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace plat::qt {

// A small button beside a field (a look-up, another registry, help: the "+", "..." and "?" of the
// forms, and their speed buttons) is used by a click and by its own key, never reached by Enter or
// Tab: Enter from a record's first field visits each field once, ends on Ok and opens no window on
// the way. Its key is given by one of the two below.
inline void BotaoAoLado(QAbstractButton* b) { b->setFocusPolicy(Qt::NoFocus); }

namespace detalhe {
inline void MostraTecla(QAbstractButton* b, const QString& tecla) {
    b->setProperty("teclaAoLado", tecla);
    QString dica = b->toolTip();
    if (dica.isEmpty()) dica = QString(b->text()).remove(QLatin1Char('&'));
    b->setToolTip(dica + QStringLiteral(" (") + tecla + QLatin1Char(')'));
}
} // namespace detalhe

// A button beside a field whose key is a shortcut of its window (a child window's only while the
// focus is in it), shown in its hint: the key presses it while it is enabled and on view.
inline void BotaoAoLado(QAbstractButton* b, const QKeySequence& tecla) {
    BotaoAoLado(b);
    auto* atalho = new QShortcut(tecla, b);
    atalho->setObjectName(QStringLiteral("atalhoAoLado"));
    QObject::connect(atalho, &QShortcut::activated, b, [b] {
        if (b->isEnabled() && b->isVisible()) b->click();
    });
    detalhe::MostraTecla(b, tecla.toString(QKeySequence::NativeText));
}

// A button beside a field whose key the screen reads itself (F2 in its field, the screen's F9),
// named in its hint.
inline void BotaoAoLadoPelaTela(QAbstractButton* b, const QString& tecla) {
    BotaoAoLado(b);
    detalhe::MostraTecla(b, tecla);
}

// The key of a button beside a field, as its hint names it (empty when it has none).
inline QString TeclaAoLado(const QAbstractButton* b) { return b->property("teclaAoLado").toString(); }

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
