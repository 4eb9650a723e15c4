#pragma once
// The pages of a tabbed screen change only past the check of the field being left. Every way the
// clerk changes page (a click or double click on a tab, the wheel over the tab bar, Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgUp, Ctrl+PgDn, a tab's mnemonic) first leaves the field that has the focus
// on the page on view, running its exit check; a refusal leaves the page and the focus where the
// check put them, so what is typed next goes into the refused field. The new page is the one the
// clerk asked for among the tabs on view and enabled (never a hidden or disabled one, never round
// past the ends), the tab bar and the page body change together, and the focus goes on into the new
// page. Ctrl+Tab and Ctrl+Shift+Tab change the page of the screen that has the focus, never the
// main window's child window.
#include <functional>

class QTabWidget;
class QWidget;

namespace plat::qt {

// Runs the exit check of the field the focus is leaving for another page: true when the clerk may
// go on (nothing to check, or the check let the field go).
using SaidaDaPagina = std::function<bool()>;

// Guards the pages of `abas` while it lives; a second call replaces the first's check. Without a
// check of the screen's own, the field is left as `SaiParaAbas` leaves it.
void GuardaPaginas(QTabWidget* abas, SaidaDaPagina saida = {});

// True while a page change runs the check of the field it leaves: the check runs, but no search or
// other window opens on the way out (an empty code is left empty).
bool SaindoParaOutraPagina();

// The field that has the focus inside the page on view of `abas` (the one a page change hides), or
// null. A window not active yet (a box just closed) counts its own focus.
QWidget* CampoDaPagina(const QTabWidget* abas);

// Leaves that field for the tab bar, as a focus change leaves it (its focus-out handlers run):
// true when the focus stayed away from it. A check that refuses puts the focus back on its field
// (or elsewhere), which answers false.
bool SaiParaAbas(QTabWidget* abas);

// The tab bar shows the page the body shows.
bool PaginasEmDia(const QTabWidget* abas);

} // namespace plat::qt
