#pragma once
// Opening the registration screens: one instance each (CdSegm, CadCid, FCdClCli, CadCdPra,
// FCdPracTr), a child window of the main window (a window of its own without one), brought to the
// front when it exists. InstalaCadastros hands the customer screen's openings (F2 on a code, the
// include buttons, the product-groups button) and the other screens' city buttons to them and lists
// them in the main window's "Cadastros" menu.
class TMenuPrin;
class QWidget;

QWidget* AbreCdSegm();
QWidget* AbreCadCid();
QWidget* AbreFCdClCli();
QWidget* AbreCadCdPra();
QWidget* AbreFCdPracTr();

void InstalaCadastros(TMenuPrin* menu);
