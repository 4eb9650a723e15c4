#pragma once
// A key that closes a window dropping down from a screen (a context menu, the list of a box, a
// completer, a calendar) does only that: the screen beneath never sees it. Two ways would bring it
// there. A screen reads its keys (Enter moving on, Esc cancelling, its function keys) through one
// filter put on its controls, and the windows that drop down from them are children of the screen
// as well: the filter goes on the controls alone. And a list closes already at the shortcut check
// that precedes the key press (Enter and Esc), or a menu at the press itself, so the press, or its
// release, then reaches the control that has the focus beneath: the application leaves both out.
// A filter a screen puts on such a list by name (to give a key in it the meaning its rules name)
// stays its own; what a screen does when its list closes it does on the closing (listasuspensa.h).
class QApplication;
class QObject;
class QWidget;

namespace plat::qt {

// Puts `filtro` on every control inside `tela`, never on a window that drops down from one of them,
// and installs TeclaDaSuspensaSoNela and SoltaVoltaOndeFoiPressionada for the application.
void FiltraControlesDaTela(QWidget* tela, QObject* filtro);

// `w` lies inside a window that drops down (a menu, a list, a completer, a calendar, a tooltip).
bool EmJanelaSuspensa(const QWidget* w);

// The press, and the release, of a key that a dropping-down window took reach nothing beneath it
// once that window closed, nor do its repeats while it is held (TeclaRepetida tells them), until the
// clerk presses it anew. Enter on a menu with no item highlighted closes it choosing nothing; Alt+F4,
// however the display sends it (Alt, then F4), and the window manager's close of any window, close
// only the window dropping down while one is open. Acting outside the windows dropping down closes
// them choosing nothing, whatever keys moved a highlight before: a click is then the clerk's click
// on the control beneath (the focus goes there and it gets the press and its release, on every
// display alike), the wheel only closes them, and Tab out of a list goes on as Tab goes on from the
// control it dropped from. Installed once for the application (a second call does nothing); the
// programs' application object and the main window install it.
void TeclaDaSuspensaSoNela(QApplication& app);

// `janela`, a window dropping down, is closing because the clerk acted outside it (a click, the
// wheel, Tab out of a list): true while it closes (from its Hide event).
bool SuspensaFechadaDeFora(const QWidget* janela);

// A key pressed in a screen and let go in a window that opened meanwhile (the box its check showed,
// a search or a list its Enter opened) is let go in the screen too, once that window closed: a
// screen's last key is forgotten on its release, and the Enter whose release a box took is not the
// clerk's Enter in the field the focus comes back to (a check that runs on Enter alone would run
// again on a click). Installed once for the application (a second call does nothing); the
// programs' application object, the main window and the screens' key filters install it.
void SoltaVoltaOndeFoiPressionada(QApplication& app);

} // namespace plat::qt
