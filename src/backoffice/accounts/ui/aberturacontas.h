#pragma once
// Opening the chart of accounts and the cash accounts: one instance each, a child window of the
// main window (a window of its own without one), brought to the front when it exists. The
// supplier screen's "Inclui Conta Contábil" / F2 in its reduced-account field and "Inclui Conta
// Caixa" / F2 in its cash-account field call these.
class QWidget;

QWidget* AbreTCadCtCtb();
QWidget* AbreTCadPContas();
