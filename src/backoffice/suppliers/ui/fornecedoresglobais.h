#pragma once
// The process-wide switches the supplier register reads (all off unless a program turns them on)
// and what it needs of an open carrier screen, which the carrier screen installs while it is open.
#include <functional>
#include <string>

// Cash integration (the supplier's cash account) is the settlement's switch.
#include "backoffice/receivables/chavesliquidacao.h"
// Purchase orders: the purchase-order panel and page of the history.
extern bool UsaOrdemCompra;
// The carrier screen asks this screen to register its carrier as a supplier (cleared after use).
extern bool UsaTransportadoraFornecedor;

// The open carrier's fields the inclusion copies.
struct TDadosTransportadora {
    std::string codigo, nome, endereco, bairro, estado, codCidade, cep, fone, fax, cgccpf, inscEst, contato, pessoa;
};
// Fills the open carrier's fields; false while no carrier screen is open.
std::function<bool(TDadosTransportadora&)>& TransportadoraAberta();
// Points the open carrier at the new supplier (code, name); the carrier screen writes and shows it.
std::function<void(const std::string&, const std::string&)>& VinculaTransportadora();
