/*
 * Checks how TSintegra reads SINTEGRA.TXT: which lines it takes, how columns become fields, and
 * what stays loaded when a line fails to convert. The helpers lay out fixed-width lines, the
 * fixture writes them to its PastaExe folder, and carregar then fills one list per record type.
 * The order of the lines matters, since a 60R line takes its serial number from the 60A line read
 * before it.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "statutory/sintegra.h"
#include "pos-model/pastaexe.h"

namespace {

// A register-60 line: the type, then the fields at their positions (1-based), blanks between.
std::string Linha(const std::string& tipo, std::initializer_list<std::pair<int, std::string>> campos, int largura = 126) {
    std::string l(static_cast<std::size_t>(largura), ' ');
    l.replace(0, tipo.size(), tipo);
    // Positions count from 1, so position 4 is offset 3, right after the three-letter type. A text
    // overwrites only as many characters as it has, and a shorter one leaves blanks behind it.
    for (const auto& [pos, texto] : campos) l.replace(static_cast<std::size_t>(pos - 1), texto.size(), texto);
    return l;
}

// The value has two implied decimals: the default fills columns 36 to 47 and must read as 123.45.
std::string L60A(const std::string& serie, const std::string& valor = "000000012345") {
    return Linha("60A", {{4, "20240305"}, {12, serie}, {32, "1800"}, {36, valor}});
}

// This line type carries no serial number. The quantity has three implied decimals and the amounts
// two, so 0000000002000 reads as 2 and 0000000000001050 as 10.5.
std::string L60R(const std::string& produto) {
    return Linha("60R", {{4, "032024"}, {10, produto}, {24, "0000000002000"}, {37, "0000000000001050"},
                         {53, "0000000000001000"}, {69, "1700"}});
}

class Sintegra : public ::testing::Test {
protected:
    PastaExe pasta;
    void Grava(const std::vector<std::string>& linhas) {
        std::string texto;
        for (const auto& l : linhas) texto += l + "\n";
        pasta.Grava("SINTEGRA.TXT", texto);
    }
};

TEST_F(Sintegra, SemArquivoDevolveFalso) {
    // Nothing has been written to the folder yet, and a missing file is an answer of false, not an
    // exception.
    TSintegra s;
    EXPECT_FALSE(s.carregar());
    EXPECT_EQ(s.Lista60A.Count(), 0);
}

TEST_F(Sintegra, CamposPorPosicao) {
    // The 60A line stands before the 60R line because the serial number expected in the 60R record
    // comes from it.
    Grava({Linha("60M", {{4, "20240305"}, {12, "BE091010100011223344"}, {32, "001"}, {35, "2D"}, {37, "000120"},
                         {43, "000185"}, {49, "000042"}, {55, "003"}, {58, "0000000000150050"},
                         {74, "0000000123456789"}}),
           L60A("BE091010100011223344"),
           Linha("60D", {{4, "20240305"}, {12, "BE091010100011223344"}, {32, "  7891234     "}, {46, "0000000012345"},
                         {59, "0000000000012345"}, {75, "0000000000010000"}, {91, "1800"}, {95, "0000000001800"}}),
           Linha("60I", {{4, "20240305"}, {12, "BE091010100011223344"}, {32, "2D"}, {34, "000185"}, {40, "003"},
                         {43, "ABC           "}, {57, "0000000001500"}, {70, "0000000000300"}, {83, "000000000300"},
                         {95, "1800"}, {99, "000000000054"}}),
           L60R("  7891234")});
    TSintegra s;
    ASSERT_TRUE(s.carregar());
    ASSERT_EQ(s.Lista60M.Count(), 1);
    const TRegistro60M* m = s.registro60M(0);
    EXPECT_EQ(m->DataEmissao, plat::EncodeDate(2024, 3, 5));
    EXPECT_EQ(m->NumSerie, "BE091010100011223344");
    EXPECT_EQ(m->CupomInicial, "000120");
    EXPECT_EQ(m->CupomFinal, "000185");
    EXPECT_EQ(m->Reducaoz, "000042");
    EXPECT_EQ(m->ReinicioOperacao, "003");
    EXPECT_DOUBLE_EQ(m->VendaBruta, 1500.50);
    EXPECT_DOUBLE_EQ(m->TotalizadorGeral, 1234567.89);

    const TRegistro60A* a = s.registro60A(0);
    EXPECT_EQ(a->AliqIcm, "1800");
    EXPECT_DOUBLE_EQ(a->ValorTotal, 123.45);

    const TRegistro60D* d = s.registro60D(0);
    EXPECT_EQ(d->CodProd, "7891234");
    // The same digits, 12345, give 12.345 here and 123.45 in the total below: the quantity has
    // three implied decimals, the total two.
    EXPECT_DOUBLE_EQ(d->Quantidade, 12.345);
    EXPECT_DOUBLE_EQ(d->ValorTotal, 123.45);
    EXPECT_DOUBLE_EQ(d->BaseCalc, 100);
    EXPECT_EQ(d->AliqIcm, "1800");
    EXPECT_DOUBLE_EQ(d->ValorIcm, 18);

    const TRegistro60I* i = s.registro60I(0);
    EXPECT_EQ(i->Modelo, "2D");
    EXPECT_EQ(i->Cupom, "000185");
    EXPECT_EQ(i->Item, "003");
    EXPECT_EQ(i->CodProd, "ABC");
    EXPECT_DOUBLE_EQ(i->Quantidade, 1.5);
    EXPECT_DOUBLE_EQ(i->ValorTotal, 3);
    EXPECT_DOUBLE_EQ(i->BaseCalc, 3);
    EXPECT_EQ(i->AliqIcm, "1800");
    EXPECT_DOUBLE_EQ(i->ValorIcm, 0.54);

    const TRegistro60R* r = s.registro60R(0);
    EXPECT_EQ(r->Mes_Ano, "032024");
    EXPECT_EQ(r->NumSerie, "BE091010100011223344");
    EXPECT_EQ(r->CodProd, "7891234");
    EXPECT_DOUBLE_EQ(r->Quantidade, 2);
    EXPECT_DOUBLE_EQ(r->ValorProd, 10.5);
    EXPECT_DOUBLE_EQ(r->BaseCalc, 10);
    EXPECT_EQ(r->AliqIcm, "1700");
}

TEST_F(Sintegra, SerieDo60RVemDoUltimo60A) {
    const std::string serie1 = "SERIE1              ";
    const std::string serie2 = "SERIE2              ";
    // The first 60R has no 60A before it and keeps an empty serial; the second follows two and
    // takes the nearer one.
    Grava({L60R("1"), L60A(serie1), L60A(serie2), L60R("2")});
    TSintegra s;
    ASSERT_TRUE(s.carregar());
    ASSERT_EQ(s.Lista60R.Count(), 2);
    EXPECT_EQ(s.registro60R(0)->NumSerie, "");
    EXPECT_EQ(s.registro60R(1)->NumSerie, serie2);  // as read, blanks kept
    EXPECT_EQ(s.NumSerie, serie2);
}

TEST_F(Sintegra, OutrasLinhasSaoIgnoradas) {
    // The first line is a valid 60A line but for its lowercase type. The good line comes last, so
    // a count of 1 also shows that the blank line does not end the reading.
    Grava({"60a" + L60A("X").substr(3), Linha("61", {{4, "20240305"}}), "", "10 cabeçalho", L60A("X")});
    TSintegra s;
    ASSERT_TRUE(s.carregar());
    EXPECT_EQ(s.Lista60A.Count(), 1);
    EXPECT_EQ(s.Lista60D.Count() + s.Lista60I.Count() + s.Lista60M.Count() + s.Lista60R.Count(), 0);
}

TEST_F(Sintegra, FalhaDeConversaoParaEGuardaOQueLeu) {
    struct Caso {
        const char* nome;
        std::string linhaRuim;
    };
    // Blanks in a value are not taken as zero, month 13 does not exist, a letter spoils the
    // quantity, and the short line ends right after its date.
    const Caso casos[] = {
        {"valor 60A em branco", L60A("B", "            ")},
        {"data invalida", Linha("60A", {{4, "20241335"}, {36, "000000000100"}})},
        {"quantidade nao numerica", Linha("60D", {{4, "20240305"}, {46, "00000000A2345"}})},
        {"linha curta", "60D20240305"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The 60A count of 1 shows both that the failing record is not added and that the line
        // after it is not reached.
        Grava({L60A("A"), L60R("1"), c.linhaRuim, L60A("C")});
        TSintegra s;
        EXPECT_THROW(s.carregar(), plat::EConvertError);
        EXPECT_EQ(s.Lista60A.Count(), 1);
        EXPECT_EQ(s.Lista60R.Count(), 1);
        EXPECT_EQ(s.Lista60D.Count(), 0);
    }
}

TEST_F(Sintegra, FinsDeLinhaDeTodoTipo) {
    pasta.Grava("SINTEGRA.TXT", "");
    // Written as raw bytes to mix the endings: CR LF, a lone CR, a lone LF and, after the last
    // line, none.
    plat::WriteFileBytes(pasta.Caminho("SINTEGRA.TXT"), L60A("A") + "\r\n" + L60A("B") + "\r" + L60A("C") + "\n" + L60A("D"));
    TSintegra s;
    ASSERT_TRUE(s.carregar());
    ASSERT_EQ(s.Lista60A.Count(), 4);
    EXPECT_EQ(plat::Trim(s.registro60A(3)->NumSerie), "D");
}

} // namespace
