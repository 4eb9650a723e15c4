#pragma once
// A key held down reaches the application as a train of presses: presses the toolkit flags as
// repeats (isAutoRepeat), or presses with no release between them (the server's detectable repeat,
// which the toolkit does not always flag). The watcher sees every key of every window first and tells
// the held key's presses from the clerk's own, so that a key held a little long acts once. A key
// pressed anew after its release is the clerk's, however soon it comes and wherever the release was
// delivered (a menu that closed on the press, a box): no timing decides it.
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

// Counts a press or release for the watcher before a filter that may hold it back from the widgets
// reads it (the filters of the application run in no fixed order): once per event, however often.
void AnotaTecla(const QKeyEvent* k);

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
