/*
 * Holds the decisions and texts used when an exchange is recorded, changed or deleted, without
 * keeping any state between calls. The credit or abatement decision runs on the caller's
 * callbacks, so it can be followed with fixed answers and no screen. The remaining functions turn
 * plain values into a parsed line or a message, except for one read-only query on an order's
 * payments.
 */
#include "backoffice/exchanges/gravacaotroca.h"

#include <algorithm>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace gravacaotroca {

// Credit set to 1 wins outright: with g = 1 and a = 1 only the credit is flagged. An abatement set
// to 1 needs no question, and it is flagged even when s is true.
TDecisao DecideGeracao(int g, int a, bool s, const TPerguntas& p) {
    TDecisao d;
    // Both flags are cleared on every stop, so a credit or abatement chosen earlier cannot leak
    // out of a cancelled decision.
    auto para = [&] {
        d.Prossegue = false;
        d.GerouCredito = d.GerouAbatimento = false;
        return d;
    };
    // Starting at 0, the same value as the first button, lets g = 0 with a = 1 pass the later test
    // although nothing was asked.
    int resposta = 0;  // the last answer of a message with free buttons
    if (g == 1) {
        d.GerouCredito = true;
    } else if (g == 2 && (a == 0 || s)) {
        // Declining the credit is not a stop: the exchange goes on without it. Only a refused
        // manager's release ends the decision.
        if (p.ConfirmaCredito()) {
            if (!p.LiberaGerente()) return para();
            d.GerouCredito = true;
        }
    }
    if (g == 0 && a == 2 && !s) {
        resposta = p.Mostra("Deseja gerar Abatimento do Financeiro na troca?", {"&Sim", "&Não", "&Cancelar"});
        // Cancel (2) and Esc (4) stop. "Não" (1) continues, but fails the next test and leaves
        // both flags false.
        if (resposta == 2 || resposta == 4) return para();
        d.GerouAbatimento = resposta == 0;
    }
    if (g > 0 || (a > 0 && resposta == 0)) {
        if (g == 1) {
            d.GerouCredito = true;
        } else if (a == 1) {
            d.GerouAbatimento = true;
        } else if (g == 2 && a == 2 && !s) {
            // Of these choices only the credit needs the manager. Cancel (3) and Esc (4) both land
            // in the default case.
            resposta = p.Mostra("Deseja gerar Abatimento do Financeiro ou Crédito nesta troca?",
                                {"Cré&dito", "&Abatimento", "&Não Gerar", "&Cancelar"});
            switch (resposta) {
            case 0:
                if (!p.LiberaGerente()) return para();
                d.GerouCredito = true;
                break;
            case 1: d.GerouAbatimento = true; break;
            case 2: break;
            default: return para();
            }
        }
    }
    return d;
}

namespace {

// A text without a comma has its dots read as decimal points: "10.5" gives 10.5, and "1.234" gives
// 1.234, not 1234. Once there is a comma, dots are thousands separators, so "1.234,50" gives
// 1234.5.
double Numero(std::string texto) {
    texto = plat::Trim(texto);
    if (texto.find(',') == std::string::npos) std::replace(texto.begin(), texto.end(), '.', ',');
    plat::FormatSettings f;
    f.decimalSeparator = ',';
    f.thousandSeparator = '.';
    return plat::StrToFloat(texto, f);
}

} // namespace

TLinhaSemAbatimento LeLinhaSemAbatimento(const std::string& linhaBruta) {
    const std::string linha = plat::Trim(linhaBruta);
    std::vector<std::string> partes;
    std::string::size_type inicio = 0;
    for (;;) {
        const auto fim = linha.find('/', inicio);
        partes.push_back(linha.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    // Empty parts between two slashes count towards the six, and parts after the sixth are
    // ignored.
    if (partes.size() < 6) throw plat::Exception("Erro no formato da linha: " + linha);
    TLinhaSemAbatimento l;
    // Skips the first two characters and keeps up to ten: "XX0000012345" gives "0000012345". The
    // size test yields an empty order for a shorter part.
    l.CodPedido = plat::Trim(partes[0].size() > 2 ? partes[0].substr(2, 10) : std::string());
    l.Filial = partes[1];
    l.CodCliente = partes[2];
    l.TipoPedido = partes[3];
    l.ValorTroca = Numero(partes[4]);
    l.TotalAberto = Numero(partes[5]);
    return l;
}

std::string HistoricoDevolucaoCaixa(const std::string& idTroca, const std::string& tipoPedido,
                                    const std::string& codPedido, const std::string& nomeCliente) {
    return "Ref. Devolução de troca nº " + idTroca + " do Pedido " + tipoPedido + " - " + codPedido + " de " +
           nomeCliente + ";";
}

// Each positive amount counts as 1. Cash 30 with card 70 gives 2 and passes the HAVING, while cash
// alone gives 1 and returns no row, so the presence of a row is the answer.
bool PedidoComMaisDeUmaFormaPagamento(plat::db::Connection& conexao, const std::string& codPedido) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CODPEDIDO, SUM((CASE WHEN VLRRECEBER > 0 THEN 1 ELSE 0 END) +"
             " (CASE WHEN VLRDINHEIRO > 0 THEN 1 ELSE 0 END) + (CASE WHEN VLRCARTAO > 0 THEN 1 ELSE 0 END) +"
             " (CASE WHEN VLRCONVENIO > 0 THEN 1 ELSE 0 END) + (CASE WHEN VLRBANCO > 0 THEN 1 ELSE 0 END))"
             " AS FORMASPAGAMENTOUTILIZADAS FROM ENCEFAT WHERE CODPEDIDO = :PCODPEDIDO GROUP BY CODPEDIDO"
             " HAVING SUM((CASE WHEN VLRRECEBER > 0 THEN 1 ELSE 0 END) +"
             " (CASE WHEN VLRDINHEIRO > 0 THEN 1 ELSE 0 END) + (CASE WHEN VLRCARTAO > 0 THEN 1 ELSE 0 END) +"
             " (CASE WHEN VLRCONVENIO > 0 THEN 1 ELSE 0 END) + (CASE WHEN VLRBANCO > 0 THEN 1 ELSE 0 END)) > 1");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.Open();
    return !q.Eof();
}

std::string HistoricoLogDevolucao(const std::vector<std::pair<std::string, std::string>>& produtos) {
    std::string h = "REALIZADO DEVOLUCAO;\rPRODUTO(S): ";
    for (const auto& [codigo, descricao] : produtos) h += " " + codigo + " - " + descricao + ".";
    return h;
}

std::string PrefixoOperacao(const std::string& nomeModo) {
    return "Operação de " + plat::AnsiLowerCase(nomeModo) + " não pode ser executada.\r";
}

// Repeated documents are dropped before the wording is chosen, so the same one listed twice still
// gets the singular text. First-seen order is kept, and an empty list returns the bare prefix.
std::string MensagemDocumentosEmitidos(const std::string& prefixo, const std::vector<std::string>& documentos) {
    std::vector<std::string> unicos;
    for (const auto& d : documentos)
        if (std::find(unicos.begin(), unicos.end(), d) == unicos.end()) unicos.push_back(d);
    std::string lista;
    for (const auto& d : unicos) lista += (lista.empty() ? "" : ",") + std::string("\"") + d + "\"";
    if (unicos.empty()) return prefixo;
    if (unicos.size() == 1) return prefixo + "Foi emitido o documento " + lista + " para essa troca.";
    return prefixo + "Foram emitidos os seguintes documentos para essa troca: \r" + lista + ".";
}

// The empty text is tested first, so quantidade does not matter then. The count comes from the
// caller and is not compared with the documents listed.
std::string MensagemMovimentacoesCredito(const std::string& prefixo, int quantidade, const std::string& documentos) {
    if (documentos.empty()) return prefixo + "Já existe movimentação do crédito que foi gerado nessa troca.";
    if (quantidade == 1) return prefixo + "Existe movimentação de crédito no documento " + documentos + " para essa troca.";
    return prefixo + "Existem as seguintes movimentações de crédito para essa troca:\r" + documentos + ".";
}

} // namespace gravacaotroca
