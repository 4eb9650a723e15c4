/*
 * Checks the fixed tables that turn card type words, card brand words and payment types into
 * codes. No database is involved: each helper is called directly and compared with the expected
 * code.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/exception.h"
#include "pos-records/finance/codigoscartao.h"

TEST(TModeloCartaoHelper, WordsGiveTheirCodesWhateverTheCase) {
    // Case is ignored but spaces are not: " CREDITO" gives -1, as do an empty or unknown word.
    const struct { const char* palavra; int codigo; } casos[] = {
        {"CREDITO", 1},          {"credito", 1},          {"Credito", 1},       {"DEBITO", 0},
        {"VALE_ALIMENTACAO", 2}, {"vale_refeicao", 3},    {"VALE_PRESENTE", 4}, {"VALE_COMBUSTIVEL", 5},
        {"CARTEIRA_DIGITAL", 7}, {"", -1},                {"PIX", -1},          {" CREDITO", -1},
    };
    for (const auto& c : casos) EXPECT_EQ(TModeloCartaoHelper::getCodigo(c.palavra), c.codigo) << c.palavra;
}

TEST(TTipoBandeiraHelper, BrandsGiveTwoDigitCodes) {
    // An unknown brand such as DISCOVER gives an empty string; 99 is returned for the word OUTROS
    // and is not a fallback.
    const struct { const char* palavra; const char* codigo; } casos[] = {
        {"VISA", "01"},  {"visa", "01"},      {"MASTERCARD", "02"}, {"American_Express", "03"}, {"SOROCRED", "04"},
        {"DINERS_CLUB", "05"}, {"ELO", "06"}, {"HIPERCARD", "07"},  {"AURA", "08"},  {"CABAL", "09"},
        {"OUTROS", "99"}, {"DISCOVER", ""},   {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(TTipoBandeiraHelper::getCodigo(c.palavra), c.codigo) << c.palavra;
}

TEST(TTipoFormaPagamentoUtil, CodeIsThePositionAndGoesBothWays) {
    EXPECT_EQ(TTipoFormaPagamentoUtil::getCodigo(tfpDinheiro), 0);
    EXPECT_EQ(TTipoFormaPagamentoUtil::getCodigo(tfpCartao), 3);
    EXPECT_EQ(TTipoFormaPagamentoUtil::getCodigo(tfpFinanceira), 9);
    // The cast relies on the enum running without gaps from 0. For example, tfpCartao becomes 3,
    // and 3 must come back as tfpCartao.
    for (int k = 0; k < kQuantidadeTiposFormaPagamento; ++k) {
        const auto tipo = static_cast<TTipoFormaPagamento>(k);
        EXPECT_EQ(TTipoFormaPagamentoUtil::getTipo(TTipoFormaPagamentoUtil::getCodigo(tipo)), tipo) << k;
    }
    // A number outside the enum raises an exception on both sides of the range instead of being
    // cast to a meaningless type.
    EXPECT_THROW(TTipoFormaPagamentoUtil::getTipo(11), plat::Exception);
    EXPECT_THROW(TTipoFormaPagamentoUtil::getTipo(-1), plat::Exception);
}
