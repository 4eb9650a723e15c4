#pragma once
// The control that has the focus shows it, however it got it: a click, Tab, Enter moving on
// through a form (`focusNextChild`) or the program placing it (`setFocus`). The style draws its
// own focus marks only after a Tab, so a screen walked by Enter showed none; the clerk then
// typed into, or pressed Enter on, a control they could not see.
//
// Push and tool buttons draw a frame in the selection colour inside their border (as the
// registry screens' buttons always have); check boxes and radio buttons a frame in that colour
// around their caption (their box when they have none) besides the style's own mark; list and
// combo boxes and the other item views their border in that colour, besides the style's mark on
// the current item. Line edits and number boxes already show it by their frame.
class QApplication;

namespace plat::qt {

// Installs it for every window of the application (once; a second call does nothing). Both
// programs call it at start, through their application object; screen tests call it on their
// own QApplication.
void MarcaFocoVisivel(QApplication& app);

} // namespace plat::qt
