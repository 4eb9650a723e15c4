/*
 * Checks the functions behind the prescription fields, which work on plain texts and numbers and
 * need neither window nor database. A table runs typed texts through the check of each kind of
 * field; the other tests cover the near value, the conversion between field text and stored
 * number, the parts of a product text, provisional codes and the cells of the text printout.
 * Decimals use the comma throughout, and 99999 stands for an empty field in both the conversions
 * and the printout.
 */
#include <gtest/gtest.h>

#include "backoffice/prescriptions/valoresreceita.h"

namespace {

// esvazia says whether the refusal asks for the field to be emptied; it is compared only when ok
// is false, so passing rows can leave it out.
struct Caso {
    TCampoReceita campo;
    const char* texto;
    bool ok;
    const char* resultado;  // the text after a pass, or the message of a refusal
    bool esvazia = false;
};

} // namespace

TEST(ValoresReceita, ChecksRangesAndFormatsOfEachKind) {
    using C = TCampoReceita;
    // The rows sit on the edges: 99,99 passes and 100 does not, while the axis runs up to 999.
    // Spherical values get a sign and two decimals, except that zero has no sign; Dp gets two
    // decimals unsigned, the axis neither. For the axis "+" is refused as a character, whereas
    // "-5" gets through to the range check and fails there. BasePrisma takes any text.
    const Caso casos[] = {
        {C::Esferico, "1,5", true, "+1,50"},
        {C::Esferico, "-1,5", true, "-1,50"},
        {C::Esferico, "0", true, "0,00"},
        {C::Esferico, "99,99", true, "+99,99"},
        {C::Esferico, "-99,99", true, "-99,99"},
        {C::Esferico, "1,13", true, "+1,13"},
        {C::Esferico, "100", false, "Esférico não pode ser maior que 99,99."},
        {C::Esferico, "-100", false, "Esférico não pode ser menor que 99,99."},
        {C::Esferico, "1.5", false, "Devem ser informados apenas valores numéricos!", true},
        {C::Esferico, "+", false, "Valor inválido para dados da receita!", true},
        {C::Esferico, "1+", false, "Valor inválido para dados da receita!", true},
        {C::Esferico, "", true, ""},
        {C::Cilindrico, "-0,25", true, "-0,25"},
        {C::Cilindrico, "100", false, "Cilíndrico não pode ser maior que 99,99."},
        {C::Adicao, "2,5", true, "+2,50"},
        {C::Adicao, "-1", false, "O campo Ad deve ser maior que zero."},
        {C::Adicao, "100", false, "Ad não pode ser maior que 99,99."},
        {C::Eixo, "90", true, "90"},
        {C::Eixo, "7,5", true, "7,5"},
        {C::Eixo, "999", true, "999"},
        {C::Eixo, "-5", false, "O campo eixo deve ser maior que zero."},
        {C::Eixo, "1000", false, "Eixo não pode ser maior que 999."},
        {C::Eixo, "+5", false, "Devem ser informados apenas valores numéricos!"},
        {C::Eixo, "5-", false, "Valor inválido para dados da receita!"},
        {C::Eixo, "-", false, "Valor inválido para dados da receita!", true},
        {C::Dp, "6,2", true, "6,20"},
        {C::Dp, "100", false, "DP não pode ser maior que 99,99."},
        {C::Ap, "-1", false, "O campo AP deve ser maior que zero."},
        {C::Prisma, "99,999", false, "Prisma não pode ser maior que 99,99."},
        {C::BasePrisma, "abc", true, "abc"},
    };
    for (const Caso& c : casos) {
        const TChecagemValor r = ChecaValorReceita(c.campo, c.texto);
        EXPECT_EQ(r.ok, c.ok) << c.texto;
        // The last text column serves both outcomes, so the field to compare depends on what the
        // row expects.
        EXPECT_EQ(c.ok ? r.texto : r.mensagem, c.resultado) << c.texto;
        if (!c.ok) {
            EXPECT_EQ(r.esvazia, c.esvazia) << c.texto;
        }
    }
    // The character checks are "Alerta" boxes; range refusals are plain warnings.
    EXPECT_TRUE(ChecaValorReceita(C::Esferico, "1.5").alerta);
    EXPECT_FALSE(ChecaValorReceita(C::Esferico, "100").alerta);
    EXPECT_TRUE(ChecaValorReceita(C::Eixo, "-5").zeraUltimaTecla);
    // Text that passes the characters but is no number: the conversion error.
    EXPECT_TRUE(ChecaValorReceita(C::Esferico, "1,,2").erro);
}

TEST(ValoresReceita, NearSphericalFromFarAndAddition) {
    EXPECT_EQ(FSomaAdicao("-2,00", "+2,50"), "+0,50");
    // An empty far value counts as zero in the sum.
    EXPECT_EQ(FSomaAdicao("", "1"), "+1,00");
    EXPECT_EQ(FSomaAdicao("-3,00", "+2,00"), "-1,00");
    EXPECT_EQ(FSomaAdicao("-2,50", "2,50"), "0,00");
}

TEST(ValoresReceita, StoredValuesAndFieldTexts) {
    // Empty text and 99999 convert into each other, so a field left blank comes back blank, while
    // zero remains a value of its own.
    EXPECT_DOUBLE_EQ(ValorCampoReceita(""), 99999);
    EXPECT_DOUBLE_EQ(ValorCampoReceita("+1,50"), 1.5);
    EXPECT_EQ(TextoCampoReceita(TCampoReceita::Esferico, 99999), "");
    EXPECT_EQ(TextoCampoReceita(TCampoReceita::Esferico, 1.5), "+1,50");
    EXPECT_EQ(TextoCampoReceita(TCampoReceita::Cilindrico, -0.25), "-0,25");
    EXPECT_EQ(TextoCampoReceita(TCampoReceita::Eixo, 90), "90");
    EXPECT_EQ(TextoCampoReceita(TCampoReceita::Dp, 6.2), "6,20");
}

TEST(ValoresReceita, ProductTextsAndProvisionalCodes) {
    EXPECT_EQ(CodigoProdutoTexto("000123 - LENTE X -- 0102"), "000123");
    EXPECT_EQ(GradeProdutoTexto("000123 - LENTE X -- 0102"), "0102");
    // The grade is the four characters after the first " -- ", so a name with the same separator
    // shifts what is read.
    EXPECT_EQ(GradeProdutoTexto("000123 - LENTE -- X -- 0102 | AZUL"), "X --");
    EXPECT_EQ(CodigoItemLista("000123 - LENTE X -- 0102"), "000123");
    EXPECT_EQ(CodigoProvisorio({}), "-1");
    // Positive codes do not take part, so the count still starts at "-1".
    EXPECT_EQ(CodigoProvisorio({"15", "7"}), "-1");
    EXPECT_EQ(CodigoProvisorio({"-1", "-2"}), "-3");
    std::vector<std::string> codigos;
    // Each result is fed back in, which carries the count past "-9": the codes must be compared as
    // numbers for the last to be "-11".
    for (int i = 0; i < 11; ++i) codigos.push_back(CodigoProvisorio(codigos));
    EXPECT_EQ(codigos.back(), "-11");
}

TEST(ValoresReceita, TextPrintoutCells) {
    // Cells have a fixed width so that columns line up: sign, two digits, comma, two decimals.
    // Zero keeps a blank in the sign's place, and an empty value becomes six spaces.
    EXPECT_EQ(CelulaEsfericoCilindrico(-1.5), "-01,50");
    EXPECT_EQ(CelulaEsfericoCilindrico(2.25), "+02,25");
    EXPECT_EQ(CelulaEsfericoCilindrico(0), " 00,00");
    EXPECT_EQ(CelulaEsfericoCilindrico(99999), "      ");
    EXPECT_EQ(CelulaAdicao(2.5), "+ 02,50");
    EXPECT_EQ(CelulaEixo(90), "   090");
    EXPECT_EQ(CelulaSemSinal(6.2), " 06,20");
    EXPECT_EQ(CelulaEquilibrio(1, false), "Sim");
    // For a value of 0 the second argument decides between a written "Nao" and a blank cell.
    EXPECT_EQ(CelulaEquilibrio(0, true), "Nao");
    EXPECT_EQ(CelulaEquilibrio(0, false), "   ");
    // The 14 characters of text are followed by " |", and the cell is filled up to 120.
    EXPECT_EQ(CelulaProduto("000123 - LENTE").size(), 120u);
    EXPECT_EQ(CelulaProduto("000123 - LENTE").substr(0, 16), "000123 - LENTE |");
}
