// Enter on a focused button as the clerk presses it, then the repeat the display sends while Enter
// is still held, and its release: a button pressed by Enter acts once.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace mvtest {

inline void EnterSeguradoNoBotao(QAbstractButton* botao) {
    botao->setFocus(Qt::TabFocusReason);
    QTest::keyClick(botao, Qt::Key_Return);
    if (QWidget* foco = QApplication::focusWidget()) {
        QKeyEvent repete(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(foco, &repete);
        // The clerk lets Enter go: the next press is a press of its own.
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", false);
        QApplication::sendEvent(foco, &solta);
    }
}

}  // namespace mvtest
