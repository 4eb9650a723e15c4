#pragma once
// What the sale model asks of the layers above it (the fiscal device, the controller, the data
// module and the item-printing thread). Each layer installs its answer when it is created; an
// answer nobody installed gives the neutral value noted beside it.
#include <functional>
#include <string>

#include "platform/datetime/datetime.h"

struct TGanchosPdv {
    // The device's movement date, "dd/mm/yy" (empty: today).
    std::function<std::string()> DataMovimento;
    // The controller's current item index in the coupon's product list (none: nothing to wake).
    std::function<int()> IndiceItemAtual;
    // Wakes the item-printing thread (a condition variable it waits on).
    std::function<void()> DespertaImpressaoItens;
    // Whether card transactions are pending in the database (none: false).
    std::function<bool()> ExistemCartoesPendentes;
};

TGanchosPdv& GanchosPdv();

// The movement date as a date: the installed device's text read with the platform's
// conversion; today without a device or when the text is not a date.
TDateTime DataMovimentoPdv();
