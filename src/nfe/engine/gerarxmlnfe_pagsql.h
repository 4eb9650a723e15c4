#pragma once
// The payment query texts of the pag group that are not picked by payment code.
#include <string>

struct TBuscaPagamentos;

namespace nfepagamento {

std::string SQLDinheiroPedido(const TBuscaPagamentos& b);
std::string SQLChequePedido();
std::string SQLDepositoPedido();
std::string SQLOutrasFormasPedido(const TBuscaPagamentos& b);
std::string SQLCarteiraPixPedido(const TBuscaPagamentos& b);
std::string SQLConvenioLojaPedido();
// The service-order receivables of one order, on sight and on time.
std::string SQLAVistaOS(const TBuscaPagamentos& b);
std::string SQLAPrazoOS(const TBuscaPagamentos& b);

std::string SQLDinheiroVarios(const TBuscaPagamentos& b);
std::string SQLChequeVarios();
std::string SQLDepositoVarios();
std::string SQLOutrasFormasVarios(const TBuscaPagamentos& b);
std::string SQLCarteiraPixVarios(const TBuscaPagamentos& b);
std::string SQLConvenioLojaVarios();
std::string SQLCreditoNotaVarios(const TBuscaPagamentos& b);
std::string SQLCreditoPedidosVarios();

// The invoices that hold the orders of an invoice, and the source order of an order.
std::string SQLNotasDosPedidos();
std::string SQLPedidoOrigem();

} // namespace nfepagamento
