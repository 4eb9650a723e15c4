#pragma once
// The chart-of-accounts and cash-account registers the supplier screen opens ("Inclui Conta
// Contábil" or F2 on the accounting account, "Inclui Conta Caixa" or F2 on the cash account).
// Their screens live with the accounts; the program installs the openings here. Until then an
// opening does nothing.
#include <functional>

class QWidget;

namespace abrecontas {
// Opens (or brings forward) the chart of accounts.
std::function<void()>& ContasContabeis();
// Opens (or brings forward) the cash accounts.
std::function<void()>& ContasCaixa();
} // namespace abrecontas
