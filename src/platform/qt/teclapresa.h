#pragma once
// A key held down reaches the application as a train of presses, in whichever form the display
// server and the toolkit give it: presses flagged as repeats (isAutoRepeat), presses with no release
// between them (the server's detectable repeat, which the toolkit does not always flag), or
// release-and-press pairs stamped with the same time (the server's plain repeat, flagged only when
// the toolkit saw both halves together). The watcher sees every key of every window first and tells
// the held key's presses from the clerk's own, so that a key held a little long acts once.
#include <cstdint>

class QApplication;
class QKeyEvent;
class QWidget;

namespace plat::qt {

// Installs the watcher for every window of the application (once; a second call does nothing).
// Both programs call it at start, through their application object; the screens that rely on it
// call it too, so that it runs wherever they do.
void VigiaTeclasPresas(QApplication& app);

// The press is a repeat of a key held down, not a press of its own. Without the watcher, only the
// toolkit's flag tells.
bool TeclaRepetida(const QKeyEvent* k);

// The clerk's last input to the application was a press of Enter of its own (no click, no other
// key since): a window that opens asks it to know whether Enter opened it. False without the watcher.
bool UltimaEntradaFoiEnter();

// While it lives, the window (a message box) takes no key held down since before it opened: the
// repeats of a key that opened it, or that was held while it opened, neither answer nor move it.
// A key pressed after it opened acts as usual.
class IgnoraTeclasPresas {
public:
    explicit IgnoraTeclasPresas(QWidget* janela);
    ~IgnoraTeclasPresas();
    IgnoraTeclasPresas(const IgnoraTeclasPresas&) = delete;
    IgnoraTeclasPresas& operator=(const IgnoraTeclasPresas&) = delete;

private:
    QWidget* janela_;
};

} // namespace plat::qt
