#pragma once
// The keyboard is always on a control of the active window. A mode that ends disables or hides the
// control that had the focus (the toolkit then moves it on, or clears it when the control's parent
// went too), and a window that closes leaves the one that opened it without a focus of its own, or
// leaves no window active at all until the window manager gives the activation back: the
// screen's keys (its mnemonics inside the main window, Enter, its function keys) then reach
// nothing until a click.
//
// Whenever the focus moves (a window that closes takes it along), the watcher looks again once the
// work at hand is done: with no control of the active window's screen (the active child window's
// screen inside the main window) holding the focus, it goes back to the control that screen had
// last, else to the screen's first button on view and enabled (its idle state's first), else its
// first control. A screen that puts the focus somewhere itself (the one its rules name) is left as
// it put it. Which window becomes active after one closes stays the window manager's (and, for a
// message box, the message service's).
class QApplication;

namespace plat::qt {

// Installs it for every window of the application (once; a second call does nothing). The
// programs' application object and the main window install it.
void FocoSempreNumControle(QApplication& app);

} // namespace plat::qt
