/*
 * Registers the dialog in FConfigVendas for as long as it lives and passes show, close and
 * filtered events straight on to QDialog.
 */
#include "ui/selections/ui/configvendas.h"

#include <QCloseEvent>

TFConfigVendas* FConfigVendas = nullptr;

// TabVarCorel is dereferenced here and starts out null, so it must point to a table before the
// dialog is created.
TFConfigVendas::TFConfigVendas(QWidget* parent) : QDialog(parent), tab_(*TabVarCorel) { FConfigVendas = this; }
TFConfigVendas::~TFConfigVendas() {
    // A newer dialog may have taken the pointer; then it stays.
    if (FConfigVendas == this) FConfigVendas = nullptr;
}
void TFConfigVendas::FormActivate() {}
void TFConfigVendas::BtAdicionaClick() {}
void TFConfigVendas::BtDevolveClick() {}
void TFConfigVendas::BtMoveBaixoClick() {}
void TFConfigVendas::BtMoveCimaClick() {}
void TFConfigVendas::CheckPadClick() {}
void TFConfigVendas::BtOKClick() {}
std::string TFConfigVendas::TabelaDe(const QListWidgetItem*) { return {}; }
std::string TFConfigVendas::CampoDe(const QListWidgetItem*) { return {}; }
void TFConfigVendas::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
void TFConfigVendas::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }
bool TFConfigVendas::eventFilter(QObject* o, QEvent* e) { return QDialog::eventFilter(o, e); }
void TFConfigVendas::Move(int) {}
void TFConfigVendas::DesmarcaPadrao() {}
