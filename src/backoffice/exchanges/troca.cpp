/*
 * Gives new exchange records empty child lists so they can be walked at once, keeps the item
 * members that need TEntregac complete, and sums a header's total from its line values.
 */
#include "backoffice/exchanges/troca.h"

#include "backoffice/exchanges/entrega.h"

TTroca_item::TTroca_item()
    : lotes_(std::make_unique<TColTroca_item_complemento_lote>()),
      series_(std::make_unique<TColTroca_item_complemento_serie>()) {}
TTroca_item::~TTroca_item() = default;

void TTroca_item::SetEntrega(std::unique_ptr<TEntregac> entrega) { entrega_ = std::move(entrega); }

TTroca_cab::TTroca_cab() : itens_(std::make_unique<TColTroca_item>()) {}
TTroca_cab::~TTroca_cab() = default;

double TTroca_cab::GetTotal() const {
    double total = 0;
    // The list is null after SetItens was given a null pointer; the total is then 0.
    if (itens_)
        for (const auto& item : *itens_) total += item->Valor;
    return total;
}
