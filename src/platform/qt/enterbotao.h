#pragma once
// Enter on a focused push or tool button presses it, as Space does, on every screen: a screen
// whose Enter moves from field to field hands the focus to a button ("Confirmar" past the last
// row of a grid), and the clerk goes on by Enter. A screen that gives Enter on a button a meaning
// of its own keeps it: the button is pressed only when neither the button nor the screen's
// filters on it took the key. Enter on a check box or radio button keeps moving on.
class QApplication;
class QKeyEvent;
class QObject;

namespace plat::qt {

// Installs it for every window of the application (once; a second call does nothing). Both
// programs call it at start, through their application object; screen tests call it on their
// own QApplication.
void EnterPressionaBotaoFocado(QApplication& app);

// For a screen whose own Enter moves from control to control: asked first, it presses the push or
// tool button the key reached (a check box or radio button keeps moving on), once for a held Enter.
// True when the key was Enter on such a button, pressed or a repeat: the screen takes it and does
// not move on.
bool EnterPressionaBotaoDeComando(QObject* alvo, const QKeyEvent* k);

} // namespace plat::qt
