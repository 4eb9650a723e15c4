/*
 * Checks the three-digit character code in both directions and the taxed total of the rate list.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "pos-model/aliquota.h"
#include "pos-model/codigos.h"

TEST(CodigoTresDigitos, CodificaDoUltimoParaOPrimeiro) {
    // 'A' is 65 and 'B' is 66; the last character is written first, giving 066 then 065.
    EXPECT_EQ(CodificaTresDigitos("AB", 2), "066065");
    EXPECT_EQ(DecodificaTresDigitos("066065", 2), "AB");
    // Below ten characters the text is padded with blanks first, so a count past the text
    // reaches them.
    EXPECT_EQ(CodificaTresDigitos("AB", 3), "032066065");
    // No count is passed: nine digits make three groups, read back in reverse.
    EXPECT_EQ(DecodificaValorArmazenado("099098097"), "abc");
}

TEST(CodigoTresDigitos, IdaEVoltaDeTodosOsCaracteres) {
    std::string todos;
    for (int c = 0; c < 256; ++c) todos += static_cast<char>(c);
    const std::string codigo = CodificaTresDigitos(todos, 256);
    // 256 characters at three digits each; reversal puts 255 first and 000 last.
    ASSERT_EQ(codigo.size(), 768u);
    EXPECT_EQ(codigo.substr(0, 3), "255");
    EXPECT_EQ(codigo.substr(765), "000");
    EXPECT_EQ(DecodificaValorArmazenado(codigo), todos);
    for (int c = 1; c < 256; ++c) {
        const std::string um(1, static_cast<char>(c));
        EXPECT_EQ(DecodificaTresDigitos(CodificaTresDigitos(um, 1), 1), um) << c;
    }
}

TEST(CodigoTresDigitos, GrupoQueNaoENumeroLevantaErroDeConversao) {
    EXPECT_THROW(DecodificaTresDigitos("06A065", 2), plat::EConvertError);
}

TEST(ColAliquota, TotalTributadoIgnoraATASOPNF) {
    TColAliquota lista;
    auto add = [&](const char* codigo, double valor) {
        TAliquota* a = lista.Add();
        a->Codigo = codigo;
        a->Valor = valor;
    };
    add("T1700", 100.00);
    add("AT", 5.00);
    add("OPNF", 7.00);
    add("AS", 3.00);
    add("T0700", 0.5);
    // 100.00 + 0.5; the AT, OPNF and AS amounts stay out.
    EXPECT_DOUBLE_EQ(lista.GetTotalTributado(), 100.5);
    // Five entries have indexes 0 to 4, so 5 is the first invalid one.
    EXPECT_THROW(lista.GetItem(5), plat::EListError);
}
