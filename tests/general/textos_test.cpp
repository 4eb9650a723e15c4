/*
 * Pins down the text, number and date helpers called through f, largely with tables of calls and
 * expected results whose index is printed on a mismatch. Helpers that depend on their surroundings
 * get them first: the rounding settings and the printer are set globally and cleared again within
 * their test, and the date test fixes the clock and records messages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/pastaexe.h"
#include "general/funcoesmirvano.h"
#include "general/funcoesteste.h"

namespace {

class ImpressoraModo : public TJixImp {
public:
    explicit ImpressoraModo(std::string modo) : modo_(std::move(modo)) {}
    std::string getModoArredondamento() override { return modo_; }
    std::string getNumeroSerie() override { return ""; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }

private:
    std::string modo_;
};

using geralteste::f;

} // namespace

TEST(FuncoesTexto, PreenchimentoEAlinhamento) {
    struct Caso {
        std::string obtido, esperado;
    };
    // Padding works on the text as it stands, so -5 becomes 00-5 with the sign inside. Text that
    // is too long keeps its end in AlinhaDireita and FormataNumeroZeros (12345 gives 345), but
    // stays whole in ZerosEsquerda. LetraColuna has no zero digit: 676 = 25 x 26 + 26, hence YZ.
    // Four spaces become one, where a single pass would leave two, while each a in banana is
    // doubled just once.
    const std::vector<Caso> casos = {
        {f.ZerosEsquerda(" 12 ", 5), "00012"},
        {f.ZerosEsquerda("123456", 3), "123456"},
        {f.ZerosEsquerda("\t7", 2), "07"},
        {f.IntToStrZero(42, 6), "000042"},
        {f.IntToStrZero(-5, 4), "00-5"},
        {f.Espacos(3), "   "},
        {f.Espacos(-1), ""},
        {f.AlinhaDireita("AB", 4), "  AB"},
        {f.AlinhaDireita("ABCDEF", 3), "DEF"},
        {f.AlinhaDireita("", 2), "  "},
        {f.AlinhaDireita("AB", 0), "AB"},
        {f.AlinhaEsquerda("ABCDEF", 3, true), "ABC"},
        {f.AlinhaEsquerda("ABCDEF", 3, false), "ABCDEF"},
        {f.AlinhaEsquerda("AB", 4, false), "AB  "},
        {f.RepeteTexto("-=", 3), "-=-=-="},
        {f.RepeteTexto("x", 0), ""},
        {f.SoNumeros("12.345.678/0001-90"), "12345678000190"},
        {f.MascaraDecimais(3), "########0.000"},
        {f.FormataDecimais(2, 1234.5), "1234,50"},
        {f.FormataNumeroZeros(8, 2, 12.5), "00012,50"},
        {f.FormataNumeroZeros(5, 0, 42), "00042"},
        {f.FormataNumeroZeros(3, 0, 12345), "345"},
        {f.LetraColuna(1), "A"},
        {f.LetraColuna(26), "Z"},
        {f.LetraColuna(27), "AA"},
        {f.LetraColuna(28), "AB"},
        {f.LetraColuna(52), "AZ"},
        {f.LetraColuna(53), "BA"},
        {f.LetraColuna(676), "YZ"},
        {f.SubstituiTexto("A    B  C", "  ", " "), "A B C"},
        {f.SubstituiTexto("abc", "", "x"), "abc"},
        {f.SubstituiTexto("banana", "a", "aa"), "baanaanaa"},
    };
    for (std::size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(casos[i].obtido, casos[i].esperado) << "caso " << i;
    EXPECT_EQ(f.CodigoCaractere("Ç"), 199);
}

TEST(FuncoesTexto, ArredondamentoTruncamentoEComparacao) {
    struct Caso {
        double obtido, esperado;
    };
    // 0.125 and 2.5 are exact in binary, so these are true halves, and they go away from zero:
    // 0.13, -0.13 and 3. Trunca cuts towards zero, yet 1.99999999999999 gives 2, so a value that
    // misses the next step by a tiny binary error isn't pulled down by a whole cent.
    const std::vector<Caso> casos = {
        {f.Arredonda(2, 0.125), 0.13},
        {f.Arredonda(2, -0.125), -0.13},
        {f.Arredonda(0, 2.5), 3},
        {f.Trunca(2, 0.129), 0.12},
        {f.Trunca(2, -1.239), -1.23},
        {f.Trunca(2, 1.99999999999999), 2},
        {f.Trunca(0, 2.99), 2},
        {f.Trunca(3, 10), 10},
        {f.TextoParaValor(" 1.234,56 "), 1234.56},
        {f.TextoParaValor("  "), 0},
        {static_cast<double>(f.TextoParaInteiro(" 17 ")), 17},
        {static_cast<double>(f.TextoParaInteiro("x")), 0},
    };
    for (std::size_t i = 0; i < casos.size(); ++i) EXPECT_DOUBLE_EQ(casos[i].obtido, casos[i].esperado) << "caso " << i;
    EXPECT_THROW(f.TextoParaValor("abc"), plat::EConvertError);
    // 0.1 + 0.2 is not exactly 0.3 in binary, so the comparison needs a tolerance; a difference of
    // 0.01 is still seen.
    EXPECT_TRUE(f.Igual(0.1 + 0.2, 0.3));
    EXPECT_FALSE(f.Igual(0.3, 0.31));
    EXPECT_FALSE(f.Maior(1.0000000000001, 1));
    EXPECT_TRUE(f.Maior(1.001, 1));
    EXPECT_FALSE(f.Maior(1, 1.001));
    // The first argument is looked for in the second, with case observed. Empty text is found in
    // abc but not in empty text.
    EXPECT_TRUE(f.ContemTexto("", "abc"));
    EXPECT_FALSE(f.ContemTexto("", ""));
    EXPECT_FALSE(f.ContemTexto("B", "abc"));
    EXPECT_TRUE(f.ContemTexto("bc", "abc"));
    EXPECT_EQ(f.IIf(true, 1, "x").AsInteger(), 1);
    EXPECT_EQ(f.IIf(false, 1, "x").AsString(), "x");
}

TEST(FuncoesTexto, AjustesPelasConfiguracoesEPeloDispositivo) {
    PastaExe pasta;
    DefineParamsEcf(std::make_unique<TParamsEcf>());
    // Different numbers of places show which setting each routine follows: 1.23456 becomes 1.235
    // as a quantity and 1.23 as a unit value.
    ParamsEcf()->DecimaisQuant = 3;
    ParamsEcf()->DecimaisValor = 2;
    ParamsEcf()->TruncaArred = "A";
    EXPECT_DOUBLE_EQ(f.AjustaQuantidade(1.23456), 1.235);
    EXPECT_DOUBLE_EQ(f.AjustaValorUnitario(1.23456), 1.23);
    EXPECT_DOUBLE_EQ(f.AjustaValorUnitario(1.235), 1.24);
    ParamsEcf()->TruncaArred = "t";  // only the exact "T" truncates
    EXPECT_DOUBLE_EQ(f.AjustaValorUnitario(1.239), 1.24);
    ParamsEcf()->TruncaArred = "T";
    EXPECT_DOUBLE_EQ(f.AjustaQuantidade(1.23456), 1.234);
    EXPECT_DOUBLE_EQ(f.AjustaValorUnitario(1.239), 1.23);
    DefineParamsEcf(nullptr);

    // Here the mode comes from the printer and the places from the call, so the settings cleared
    // above aren't needed; with no printer set the routine raises.
    DefineImpressoraFiscal(std::make_unique<ImpressoraModo>("T"));
    EXPECT_DOUBLE_EQ(f.AjustaDecimaisImpressora(2, 2.999), 2.99);
    DefineImpressoraFiscal(std::make_unique<ImpressoraModo>("A"));
    EXPECT_DOUBLE_EQ(f.AjustaDecimaisImpressora(2, 2.999), 3.00);
    DefineImpressoraFiscal(nullptr);
    EXPECT_THROW(f.AjustaDecimaisImpressora(2, 1), plat::Exception);
}

TEST(FuncoesTexto, CompletaData) {
    // Parts left out of a date come from the clock, so it is fixed: 7 becomes 07/03/2026.
    // Two-digit years turn at 50, with 49 read as 2049 and 50 as 1950. A three-digit year is
    // returned unchanged but brings an alert.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 5, 12, 0, 0, 0));
    plat::ScopedRecordingMessages msgs;
    EXPECT_EQ(f.CompletaData("01/02/98"), "01/02/1998");
    EXPECT_EQ(f.CompletaData("01/02/24"), "01/02/2024");
    EXPECT_EQ(f.CompletaData("01/02/49"), "01/02/2049");
    EXPECT_EQ(f.CompletaData("01/02/50"), "01/02/1950");
    EXPECT_EQ(f.CompletaData("01/02/2024"), "01/02/2024");
    EXPECT_EQ(f.CompletaData("05/03/"), "05/03/2026");
    EXPECT_EQ(f.CompletaData("7"), "07/03/2026");
    EXPECT_EQ(f.CompletaData("  /  /"), "  /  /");
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(f.CompletaData("01/02/202"), "01/02/202");
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Atenção Data Suspeita:\r01/02/202");
    EXPECT_EQ(msgs->shown[0].title, "Alerta");
    EXPECT_THROW(f.CompletaData("01/02/xx"), plat::EConvertError);
}

TEST(FuncoesTexto, SequenciaAleatoriaTemOsDezNumeros) {
    // The numbers 1 to 10 stand in random order without separators, 9 + 2 = 11 characters. The
    // only 0 belongs to the 10, so that pair can be found and removed, leaving each digit from 1
    // to 9 once.
    for (int vez = 0; vez < 20; ++vez) {
        std::string s = f.GeraSequenciaAleatoria();
        ASSERT_EQ(s.size(), 11u);
        const auto p = s.find("10");
        ASSERT_NE(p, std::string::npos);
        s.erase(p, 2);
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, "123456789");
    }
}

TEST(FuncoesTexto, QuebraTexto) {
    EXPECT_EQ(f.QuebraTexto("Linha um\r\nLinha dois", 40), "Linha um\r\nLinha dois\r\n");
    // The break character stays at the end of its line; no break is made at the last character.
    EXPECT_EQ(f.QuebraTexto("aaa bbb ccc", 7), "aaa \r\nbbb ccc\r\n");
    EXPECT_EQ(f.QuebraTexto("aaa-bbb", 5), "aaa-\r\nbbb\r\n");
    // A word longer than the width cannot be broken and is cut into pieces of 50.
    const std::string longa(120, 'x');
    EXPECT_EQ(f.QuebraTexto(longa, 40), std::string(50, 'x') + "\r\n" + std::string(50, 'x') + "\r\n" +
                                            std::string(20, 'x') + "\r\n");
    // Blank lines stay, the last one too.
    EXPECT_EQ(f.QuebraTexto("a\r\n\r\nb", 10), "a\r\n\r\nb\r\n");
    // Text that already ends in a line break gets no second one, and empty text gives no line at
    // all.
    EXPECT_EQ(f.QuebraTexto("a\r\n\r\n", 10), "a\r\n\r\n");
    EXPECT_EQ(f.QuebraTexto("\r\n", 10), "\r\n");
    EXPECT_EQ(f.QuebraTexto("", 10), "");
    // No break inside quotes.
    EXPECT_EQ(f.QuebraTexto("a \"b c d\" e", 4), "a \r\n\"b c d\" e\r\n");
}
