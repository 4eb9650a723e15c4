#pragma once
// A window never leaves the display: one that opens, moves or grows past the display's free area
// (a panel shown inside it makes it taller) is brought back inside it, smaller when its content can
// be, so its buttons stay where the clerk can click them. A window of its own the program shows
// without placing it opens centred over the window it belongs to, else over the display (Qt places
// the dialogs so), never where a window manager would leave it (the display's corner).
#include <QMargins>

class QApplication;
class QWidget;

namespace plat::qt {

// Installs it for every window of the application (once; a second call does nothing). Both programs
// call it at start, through their application object.
void JanelasNaTela(QApplication& app);

// The rule for one window, as the installed filter runs it: true when it had to move or resize it.
// A window the window manager has not framed yet counts with `prevista`, the frame it is about to
// get (the filter takes another framed window's; it checks again once the window is active).
bool TrazParaATela(QWidget& janela, const QMargins& prevista = {});

} // namespace plat::qt
