#pragma once
// The core program's modules: registers each module's screen with the dispatcher, adds the menu
// entries and wires the neighbouring windows the screens open. The program calls it once at
// start-up, after the session and the main window exist; the screen-size check calls it too.
#include <string>

class TMenuPrin;

void InstalaModulosMirvanoCore(TMenuPrin& menu);

// The start with --menu: the main window, maximised, and over it the module the command line
// names, opened as its menu entry opens it (the user's access read first; a refusal is said in a
// box and the main window stays). A name this program has no screen for ends the start: it is said
// in a box and on the terminal, nothing is shown, and the answer is 2 (else 0).
int MostraMenuPrincipal(TMenuPrin& menu, const std::string& modulo);
