#pragma once
// Translations between the words and kinds other parts of the system use and the codes the
// local database stores: card models, card brands (the NF-e tBand codes) and payment-form kinds.
// Class-level functions only.
#include <string>
#include <string_view>

#include "pos-records/finance/tipoformapagamento.h"

class TModeloCartaoHelper {
public:
    TModeloCartaoHelper() = delete;
    // The CARTCON.MODELOCARTAO code of a card-model word, compared without regard to case
    // ("CREDITO" 1, "DEBITO" 0 ... "CARTEIRA_DIGITAL" 7); an empty word and any word outside the
    // table give -1, the card's "no model".
    static int getCodigo(std::string_view texto);
};

class TTipoBandeiraHelper {
public:
    TTipoBandeiraHelper() = delete;
    // The two-digit brand code ("VISA" "01" ... "OUTROS" "99"), compared without regard to case;
    // a word outside the table gives an empty text.
    static std::string getCodigo(std::string_view texto);
};

class TTipoFormaPagamentoUtil {
public:
    TTipoFormaPagamentoUtil() = delete;
    // The kind's position, 0 to 10.
    static int getCodigo(TTipoFormaPagamento tipo);
    // The kind at that position; codes outside 0 to 10 raise.
    static TTipoFormaPagamento getTipo(int codigo);
};
