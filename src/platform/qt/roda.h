#pragma once
// The mouse wheel over a list box or a number box changes it only once the clerk gave it the focus
// (a click, Tab, Enter); over any other one the wheel scrolls what holds it, as over a label, so a
// screen scrolled past a combo never changes its choice unseen.
class QApplication;

namespace plat::qt {

// Installs it for every window of the application (once; a second call does nothing). Both programs
// call it at start, through their application object.
void RodaSoComFoco(QApplication& app);

} // namespace plat::qt
