#pragma once
// The point-of-sale payment-form kinds, in their fixed order: a kind's position is its code in
// the registers (TIPOPAGAMENTO of register A2) and the kind by which the fiscal device names its
// payment totaliser (section [TOTALIZADORES] of the point-of-sale settings).
enum TTipoFormaPagamento : int {
    tfpDinheiro = 0,           // DINHEIRO
    tfpCheque = 1,             // CHEQUE
    tfpConvenio = 2,           // CONVENIO
    tfpCartao = 3,             // CARTAO
    tfpConvenioAdicional = 4,  // reported under the CONVENIO totaliser as well
    tfpReceber = 5,            // RECEBER (on account)
    tfpTicket = 6,             // TICKET
    tfpCredito = 7,            // CREDITO (customer credit)
    tfpSemTotalizador8 = 8,    // no totaliser
    tfpFinanceira = 9,         // FINANCEIRA
    tfpSemTotalizador10 = 10,  // no totaliser
};

inline constexpr int kQuantidadeTiposFormaPagamento = 11;
