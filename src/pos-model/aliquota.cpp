/*
 * Gives range-checked access to the collection's rates and adds up the taxed amounts.
 */
#include "pos-model/aliquota.h"

#include "platform/base/exception.h"
#include "platform/format/format.h"

// The collection keeps ownership; the pointer is invalid after Clear.
TAliquota* TColAliquota::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw plat::EListError("List index out of bounds (" + plat::IntToStr(index) + ")");
    return itens_[static_cast<std::size_t>(index)].get();
}

double TColAliquota::GetTotalTributado() const {
    double total = 0;
    for (const auto& a : itens_)
        if (a->Codigo != "AT" && a->Codigo != "AS" && a->Codigo != "OPNF") total += a->Valor;
    return total;
}
