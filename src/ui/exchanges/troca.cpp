/*
 * Creates exchange headers and items with their owned collections already in place, and adds up a
 * header's total from the values of its items.
 */
#include "ui/exchanges/troca.h"

TTroca_item::TTroca_item()
    : lotes_(std::make_unique<TColTroca_item_complemento_lote>()),
      series_(std::make_unique<TColTroca_item_complemento_serie>()) {}
TTroca_item::~TTroca_item() = default;

TTroca_cab::TTroca_cab() : itens_(std::make_unique<TColTroca_item>()) {}
TTroca_cab::~TTroca_cab() = default;

double TTroca_cab::GetTotal() const {
    double total = 0;
    // Summed afresh on each call, 0 without items; values of 10.5 and 4.5 give 15.
    if (itens_)
        for (const auto& item : *itens_) total += item->Valor;
    return total;
}
