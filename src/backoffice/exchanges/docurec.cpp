/*
 * Keeps the parts of the receivable record that need the complete TCliente and TCartcon types,
 * which the header only forward-declares.
 */
#include "backoffice/exchanges/docurec.h"

#include <algorithm>

#include "records/financeiro.h"
#include "records/vendas.h"

TDocurec::TDocurec() = default;
TDocurec::~TDocurec() = default;

TCliente* TDocurec::GetCliente() {
    if (!cliente_) cliente_ = std::make_unique<TCliente>();
    return cliente_.get();
}

void TDocurec::SetCliente(std::unique_ptr<TCliente> cliente) {
    cliente_ = std::move(cliente);
    Alterou("Cliente");
}

void TDocurec::SetConvenio(std::unique_ptr<TCartcon> convenio) {
    convenio_ = std::move(convenio);
    Alterou("Convenio");
}

void TDocurec::Alterou(const char* campo) {
    // A column set several times is listed once, at its first change.
    if (std::find(alterados_.begin(), alterados_.end(), campo) == alterados_.end()) alterados_.emplace_back(campo);
}
