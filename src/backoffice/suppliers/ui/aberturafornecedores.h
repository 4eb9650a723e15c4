#pragma once
// Opening the supplier register: one instance, a child window of the main window (a window of its
// own without one). InstalaFornecedores hands the register its neighbours (supplier types,
// customers, the customer search, the search configuration), lists it in the main window's
// "Cadastros" menu and gives the dispatcher its module "FCdForne".
class TMenuPrin;
class QWidget;

QWidget* AbreFCdForne();
void InstalaFornecedores(TMenuPrin* menu);
