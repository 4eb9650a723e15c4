#pragma once
// Opening the small registries: one instance each, a child window of the main window (a window of
// its own without one), brought to the front when it exists. InstalaRegistros hands the customer
// screen's openings (F2 on a code, the include buttons) to these screens and lists them in the
// main window's "Cadastros" menu.
class TMenuPrin;
class QWidget;

QWidget* AbreFCadTrans();
QWidget* AbreFCdOpCel();
QWidget* AbreFCadPaises();
QWidget* AbreFCdFabri();

void InstalaRegistros(TMenuPrin* menu);
