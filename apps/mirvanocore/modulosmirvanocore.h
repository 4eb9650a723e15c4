#pragma once
// The core program's modules: registers each module's screen with the dispatcher, adds the menu
// entries and wires the neighbouring windows the screens open. The program calls it once at
// start-up, after the session and the main window exist; the screen-size check calls it too.
class TMenuPrin;

void InstalaModulosMirvanoCore(TMenuPrin& menu);
