#pragma once
// Keys that belong to a screen: who answers a shortcut on it, and a window whose menu bar leaves
// a child screen's keys to the screen.
#include <QKeySequence>
#include <functional>
#include <vector>

class QApplication;
class QMenuBar;
class QObject;
class QWidget;

namespace plat::qt {

// What on `tela` answers `tecla` as a shortcut, on view in the screen, disabled ones too (a greyed
// "&Sair" still owns Alt+S there): buttons (their mnemonic or shortcut), labels with a buddy, group
// boxes, the tabs of tab bars, actions and shortcuts.
std::vector<QObject*> DonosDaTecla(QWidget* tela, const QKeySequence& tecla);

// Runs what `dono` does when its shortcut is pressed alone (a button is pressed, a label's buddy or
// a group box takes the focus, a tab comes in front, an action or shortcut is triggered); nothing
// when it is disabled. True when something ran.
bool AcionaDono(QObject* dono, const QKeySequence& tecla);

// A key pressed in a screen acts on that screen first: a mnemonic or shortcut of the menu bar of
// the window that holds the screens (the main window's "&Sair") does nothing while the screen with
// the focus (`telaComFoco`, nullptr when none) owns the same key, and the screen's own runs instead,
// as it would without the menu. Lives as long as the menu bar.
void TeclasDaTelaPrimeiro(QMenuBar* barra, std::function<QWidget*()> telaComFoco);

// A function key pressed with Ctrl, Alt or Meta does nothing: the screens read their F-keys without
// looking at the modifiers (Ctrl+F4 would start "Exclusão"), and a child window's own Ctrl+F4 would
// close it, typing and all, without the question its screen's exit asks. Installed once for the
// application (a second call does nothing); the programs' application object and the main window
// install it.
void TeclasDeFuncaoSoSemModificador(QApplication& app);

// A key pressed with Ctrl, Alt or Meta is never text in a field: the display sends the letter of
// Alt+I along with the key, and a field takes it as typing when no enabled control on view owns the
// mnemonic (a greyed "&Inclusão", a button on a page not on view). The key still goes its way
// without its text (a screen's own Alt keys, a field's Ctrl+C), so a mnemonic whose control is off
// does nothing at all. Installed once for the application (a second call does nothing); the
// programs' application object and the main window install it.
void TeclaComModificadorNuncaETexto(QApplication& app);

} // namespace plat::qt
