/*
 * Translates words to stored codes by walking small fixed tables, and payment kinds to and from
 * their numeric position by a checked cast. Unknown words give a marker value, whereas an unknown
 * position raises.
 */
#include "pos-records/finance/codigoscartao.h"

#include <utility>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

int TModeloCartaoHelper::getCodigo(std::string_view texto) {
    // The codes are not positions: 6 is unused, and DEBITO is 0, so callers must test for -1 and
    // not for zero.
    static const std::pair<const char*, int> kModelos[] = {
        {"CREDITO", 1},         {"DEBITO", 0},        {"VALE_ALIMENTACAO", 2}, {"VALE_REFEICAO", 3},
        {"VALE_PRESENTE", 4},   {"VALE_COMBUSTIVEL", 5}, {"CARTEIRA_DIGITAL", 7},
    };
    for (const auto& [palavra, codigo] : kModelos)
        if (plat::SameText(texto, palavra)) return codigo;
    return -1;
}

std::string TTipoBandeiraHelper::getCodigo(std::string_view texto) {
    static const std::pair<const char*, const char*> kBandeiras[] = {
        {"VISA", "01"},  {"MASTERCARD", "02"}, {"AMERICAN_EXPRESS", "03"}, {"SOROCRED", "04"}, {"DINERS_CLUB", "05"},
        {"ELO", "06"},   {"HIPERCARD", "07"},  {"AURA", "08"},             {"CABAL", "09"},    {"OUTROS", "99"},
    };
    // The whole word has to match: "visa" gives "01", but "VISA CREDITO" gives an empty text.
    for (const auto& [palavra, codigo] : kBandeiras)
        if (plat::SameText(texto, palavra)) return codigo;
    return {};
}

int TTipoFormaPagamentoUtil::getCodigo(TTipoFormaPagamento tipo) { return static_cast<int>(tipo); }

TTipoFormaPagamento TTipoFormaPagamentoUtil::getTipo(int codigo) {
    // Checked before the cast, which would accept any number; 10 passes and 11 raises.
    if (codigo < 0 || codigo >= kQuantidadeTiposFormaPagamento)
        throw plat::Exception("Código de forma de pagamento inválido: " + plat::IntToStr(codigo));
    return static_cast<TTipoFormaPagamento>(codigo);
}
