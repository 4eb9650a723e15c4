#pragma once
// The rules of recording an exchange that need no window: whether its value becomes a credit or
// an abatement of the origin orders' receivables (asked through the caller's questions), the
// lines of the no-abatement dialog, the multi-payment check of an order, the authorisation-log
// history, and the refusal texts of changing or deleting a recorded exchange.
#include <functional>
#include <string>
#include <vector>

namespace plat::db { class Connection; }

namespace gravacaotroca {

// The clerk's side of the decision.
struct TPerguntas {
    // "Deseja gerar crédito na troca?" (Yes/No).
    std::function<bool()> ConfirmaCredito;
    // A message with up to four buttons: 0 to 3 for the button, 4 for Esc.
    std::function<int(const std::string& texto, const std::vector<std::string>& botoes)> Mostra;
    // The manager's release; false when not released.
    std::function<bool()> LiberaGerente;
};

struct TDecisao {
    bool Prossegue = true;  // false: a question was cancelled or a release refused
    bool GerouCredito = false;
    bool GerouAbatimento = false;
};

// geraCredito: 0 no, 1 always, 2 ask; abater: 0 no, 1 always, 2 ask; semOrigem: some line has no
// origin document.
TDecisao DecideGeracao(int geraCredito, int abater, bool semOrigem, const TPerguntas& perguntas);

// One line of the no-abatement list: receivable key, branch, customer, order kind, the order's
// part of the exchange and its open total.
struct TLinhaSemAbatimento {
    std::string CodPedido;
    std::string Filial;
    std::string CodCliente;
    std::string TipoPedido;
    double ValorTroca = 0;
    double TotalAberto = 0;
};
// Cuts a line at "/"; fewer than six parts: "Erro no formato da linha: " + the line. Numbers in
// either decimal notation ("10,5" or "10.5").
TLinhaSemAbatimento LeLinhaSemAbatimento(const std::string& linha);
// "Ref. Devolução de troca nº " + id + " do Pedido " + kind + " - " + number + " de " + name + ";"
std::string HistoricoDevolucaoCaixa(const std::string& idTroca, const std::string& tipoPedido,
                                    const std::string& codPedido, const std::string& nomeCliente);

// True when the order was closed with more than one kind of payment (ENCEFAT).
bool PedidoComMaisDeUmaFormaPagamento(plat::db::Connection& conexao, const std::string& codPedido);

// "REALIZADO DEVOLUCAO;\rPRODUTO(S): " + " code - description." per line.
std::string HistoricoLogDevolucao(const std::vector<std::pair<std::string, std::string>>& produtos);

// The refusal texts of a recorded exchange that may not be changed or deleted.
// prefixo: "Operação de " + mode name in lower case + " não pode ser executada." + "\r".
std::string PrefixoOperacao(const std::string& nomeModo);
// Issued documents (kind-number pairs, repeated ones counted once).
std::string MensagemDocumentosEmitidos(const std::string& prefixo, const std::vector<std::string>& documentos);
std::string MensagemMovimentacoesCredito(const std::string& prefixo, int quantidade, const std::string& documentos);

} // namespace gravacaotroca
