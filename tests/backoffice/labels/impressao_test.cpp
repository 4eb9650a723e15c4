/*
 * Prints label layouts into a display list and checks where every text and bar code lands, without
 * a printer. A test stores a layout with Layout and Grava, hands a grid of marked rows to Imprimir
 * and then inspects Lista, whose coordinates are in millimetres while the expectations are in
 * centimetres. Field settings have to be stored before printing, since Imprimir is given just the
 * layout's code. The bar code encoders are also checked on their own, and refused layouts must
 * leave an empty list and one message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/barcode/barcode.h"
#include "platform/report/canvascm.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/comum.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/labels/imprimiretiqueta.h"

namespace {

using plat::report::DrawItem;
using plat::report::TCanvasCm;

// The expected place of a label's text; pages count from 0.
struct Posicao {
    int pagina;
    double x, y;  // cm
};

class Impressao : public mvtest::BaseEtiquetas {
protected:
    // Builds a salesperson layout in memory; nothing is stored until Grava is called. Label size
    // and margins keep their defaults, and the positions expected in the tests rest on those.
    etiquetas::TConfigEtiqueta Layout(int colunas, int linhas, const std::vector<std::string>& campos = {"VENDEND.NOME"}) {
        etiquetas::TConfigEtiqueta c;
        c.codEtiq = etiquetas::ProximoCodigo(*con);
        c.nome = "TESTE";
        c.tabela = "V";
        c.coluna = colunas;
        c.linha = linhas;
        c.comando = etiquetas::MontaComando(campos, true, false);
        return c;
    }
    std::string Grava(const etiquetas::TConfigEtiqueta& c) {
        etiquetas::IncluiConfigEtiqueta(*con, c);
        return c.codEtiq;
    }
    // A grid of one value column per field and the quantity.
    static TGradeEtiqueta Grade(std::vector<std::vector<std::string>> linhas, size_t campos = 1) {
        // Row 0 is the header. Each data row holds the mark, one value per field and the quantity,
        // so it needs campos + 2 cells; the helper does not check this.
        TGradeEtiqueta g;
        std::vector<std::string> cab{""};
        for (size_t i = 0; i < campos; ++i) cab.push_back("C" + std::to_string(i + 1));
        cab.push_back("Nº Etq.");
        g.push_back(cab);
        for (auto& l : linhas) g.push_back(l);
        return g;
    }
    // The first field of every label, in drawing order.
    static std::vector<Posicao> Primeiros(const plat::report::DisplayList& l, const std::string& prefixo = "") {
        std::vector<Posicao> out;
        // Only left-aligned texts are taken, so with a layout of one such field there is one entry
        // per label. AncoraCm already answers in centimetres, while y has to be divided by 10.
        for (const DrawItem& it : l.items)
            if (it.kind == plat::report::ItemKind::Text && it.text.rfind(prefixo, 0) == 0 && it.name == "PrintLeft")
                out.push_back({it.page, TCanvasCm::AncoraCm(it), it.y / 10});
        return out;
    }
};

void EsperaPosicoes(const std::vector<Posicao>& reais, const std::vector<Posicao>& esperadas) {
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this helper
    // only, and the calling test goes on.
    ASSERT_EQ(reais.size(), esperadas.size());
    for (size_t i = 0; i < reais.size(); ++i) {
        EXPECT_EQ(reais[i].pagina, esperadas[i].pagina) << i;
        EXPECT_NEAR(reais[i].x, esperadas[i].x, 1e-9) << i;
        EXPECT_NEAR(reais[i].y, esperadas[i].y, 1e-9) << i;
    }
}

TEST_F(Impressao, SkippedLabelsAdvanceTheCountersAndPagesBreakOnlyBeforeMoreLabels) {
    struct Caso {
        int colunas, linhas, saltar;
        std::vector<std::vector<std::string>> linhasGrade;
        std::vector<Posicao> esperadas;
        int paginas;
    };
    // W and H are the steps from one label to the next, so column c and row r start at c * W + ML
    // and r * H + MS. With five columns and three labels skipped, four labels land in columns 3
    // and 4 of row 0 and columns 0 and 1 of row 1.
    const double ML = 0.10, MS = 0.20, W = 2.85, H = 1.65;
    // Skipping all four places of a 2 x 2 sheet leaves page 0 empty but still counted, so the
    // label is on page 1 of 2. In the fourth case, four labels fill two sheets of two exactly, and
    // no third page may be opened. Both "." and "*" count as a mark.
    const Caso casos[] = {
        {5, 16, 3, {{".", "ANA", "4"}}, {{0, 3 * W + ML, MS}, {0, 4 * W + ML, MS}, {0, ML, H + MS}, {0, W + ML, H + MS}}, 1},
        {2, 2, 4, {{".", "ANA", "1"}}, {{1, ML, MS}}, 2},
        {2, 2, 1, {{".", "ANA", "4"}}, {{0, W + ML, MS}, {0, ML, H + MS}, {0, W + ML, H + MS}, {1, ML, MS}}, 2},
        {1, 2, 0, {{".", "ANA", "1"}, {"*", "BRUNA", "3"}}, {{0, ML, MS}, {0, ML, H + MS}, {1, ML, MS}, {1, ML, H + MS}}, 2},
        // An unmarked row prints nothing; a quantity of 0 prints nothing; one that is no whole number prints one.
        {5, 16, 0, {{"", "ANA", "3"}, {".", "BRUNA", "0"}, {".", "CARLOS", "x"}}, {{0, ML, MS}}, 1},
    };
    for (const Caso& c : casos) {
        // Leaves the case with just the layout it stores.
        con->ExecuteDirect("DELETE FROM CONFIGETIQUETA");
        const std::string cod = Grava(Layout(c.colunas, c.linhas));
        TFImprimirEtiqueta imp;
        ASSERT_TRUE(imp.Imprimir(*con, Grade(c.linhasGrade), cod, c.saltar, "VENDEND"));
        EsperaPosicoes(Primeiros(imp.Lista()), c.esperadas);
        EXPECT_EQ(imp.Lista().PageCount(), c.paginas) << c.colunas << "x" << c.linhas << " saltar " << c.saltar;
    }
}

TEST_F(Impressao, FieldsFollowLineByLineUnlessPlacedOrKeptOnTheLine) {
    auto c = Layout(5, 16, {"VENDEND.CODVENDEDOR", "VENDEND.NOME", "VENDEND.CODEMPRESA"});
    c.usaRotulo = true;
    // Captions are matched to the fields by position and separated by semicolons. The third field
    // has none here and takes its own from the stored field settings.
    c.rotulo = "Cód:;Nome:";
    const std::string cod = Grava(c);
    etiquetas::TCampoEtiqueta nome;
    nome.codEtiq = cod;
    nome.campo = "VENDEND.NOME";
    // Added to the top margin: 0.20 + 0.50 gives the 0.70 checked below.
    nome.espSuperior = 0.50;
    nome.alinhamento = "D";
    etiquetas::GravaCampoEtiqueta(*con, nome);
    etiquetas::TCampoEtiqueta emp;
    emp.codEtiq = cod;
    emp.campo = "VENDEND.CODEMPRESA";
    emp.naoQuebraLinha = true;
    emp.rotulo = "Filial ";
    emp.alinhamento = "C";
    etiquetas::GravaCampoEtiqueta(*con, emp);
    TFImprimirEtiqueta imp;
    // The name is cut to its first 15 characters, "BRUNA DA SILVA " with the closing blank. The
    // caption does not count towards the limit.
    ASSERT_TRUE(imp.Imprimir(*con, Grade({{".", "0001", "BRUNA DA SILVA SAURO", "001", "1"}}, 3), cod, 0, "VENDEND"));
    const auto& itens = imp.Lista().items;
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].text, "Cód:0001");
    EXPECT_NEAR(itens[0].y / 10, 0.20, 1e-9);
    // Placed 0.50 cm below the label's top, right-aligned 0.5 cm inside its right edge, cut to 15.
    EXPECT_EQ(itens[1].text, "Nome:BRUNA DA SILVA ");
    EXPECT_NEAR(itens[1].y / 10, 0.70, 1e-9);
    EXPECT_EQ(itens[1].name, "PrintRight");
    // The anchor is the right end of the text, here 2.45 cm; for the centred field below it is the
    // middle, 1.525 cm.
    EXPECT_NEAR(TCanvasCm::AncoraCm(itens[1]), 0.10 + 2.85 - 0.5, 1e-9);
    // On the line of the previous field, centred; the stored caption replaces the layout's.
    EXPECT_EQ(itens[2].text, "Filial 001");
    EXPECT_NEAR(itens[2].y, itens[1].y, 1e-9);
    EXPECT_NEAR(TCanvasCm::AncoraCm(itens[2]), 0.10 + 2.85 / 2, 1e-9);
    EXPECT_EQ(itens[0].font.family, "DejaVu Sans Mono");
    EXPECT_EQ(itens[0].font.size, 7);
}

// A text longer than its label (a long name, a caption before it) is drawn only inside its own
// label: the preview and the sheet never show it running into the next one.
TEST_F(Impressao, EveryTextIsKeptInsideItsOwnLabel) {
    auto c = Layout(2, 2, {"VENDEND.CODVENDEDOR", "VENDEND.NOME"});
    // Longer than the name, so the text is not shortened and really exceeds the label's width.
    c.tamanhoTexto = 60;
    const std::string cod = Grava(c);
    TFImprimirEtiqueta imp;
    ASSERT_TRUE(imp.Imprimir(*con,
                             Grade({{".", "0001", "BRUNA DA SILVA SAURO DE ALBUQUERQUE E VASCONCELOS", "3"}}, 2),
                             cod, 0, "VENDEND"));
    const auto& itens = imp.Lista().items;
    ASSERT_EQ(itens.size(), 6u);
    for (size_t i = 0; i < itens.size(); ++i) {
        // Two items per label and two labels per row: items 0 and 1 are in column 0, 2 and 3 in
        // column 1, and 4 and 5 back in column 0 on the next row.
        const int coluna = static_cast<int>(i / 2) % 2;
        EXPECT_NEAR(itens[i].limiteX, (coluna * c.largura + c.margemLateral) * 10, 1e-9) << i;
        EXPECT_NEAR(itens[i].limiteW, c.largura * 10, 1e-9) << i;
    }
}

TEST_F(Impressao, EncodingAndMasksWorkOnACopyOfTheGrid) {
    auto c = Layout(5, 16, {"VENDEND.CODVENDEDOR", "VENDEND.NOME"});
    const std::string cod = Grava(c);
    etiquetas::TCampoEtiqueta cv;
    cv.codEtiq = cod;
    cv.campo = "VENDEND.CODVENDEDOR";
    cv.codificacao = "ABCDEFGHIJ,-";
    etiquetas::GravaCampoEtiqueta(*con, cv);
    etiquetas::TCampoEtiqueta nm;
    nm.codEtiq = cod;
    nm.campo = "VENDEND.NOME";
    nm.mascara = "##0.0";
    etiquetas::GravaCampoEtiqueta(*con, nm);
    // The first field is encoded digit by digit, so "3" becomes "D". The second goes through a
    // mask with one decimal, which rounds 7,25 to 7,3 and leaves 12,5 as it is.
    const TGradeEtiqueta grade = Grade({{".", "12,50", "7,25", "1"}, {".", "3", "12,5", "1"}}, 2);
    // Both printers get the same grid. Had the first written its encoded texts back, the second
    // would start from those and the two lists would differ.
    TFImprimirEtiqueta a, b;
    ASSERT_TRUE(a.Imprimir(*con, grade, cod, 0, "VENDEND"));
    ASSERT_TRUE(b.Imprimir(*con, grade, cod, 0, "VENDEND"));
    EXPECT_EQ(grade[1][1], "12,50");
    std::vector<std::string> textos;
    for (const auto& it : a.Lista().items) textos.push_back(it.text);
    EXPECT_EQ(textos, (std::vector<std::string>{"BC,FA", "7,3", "D", "12,5"}));
    ASSERT_EQ(a.Lista().items.size(), b.Lista().items.size());
    for (size_t i = 0; i < a.Lista().items.size(); ++i) {
        EXPECT_EQ(a.Lista().items[i].text, b.Lista().items[i].text);
        EXPECT_EQ(a.Lista().items[i].x, b.Lista().items[i].x);
        EXPECT_EQ(a.Lista().items[i].y, b.Lista().items[i].y);
    }
}

TEST_F(Impressao, BarCodesOfBothModelsAndTextsTheyCannotEncode) {
    struct Caso {
        int modelo;
        std::string valor;
        std::string nome;  // the drawn item: EAN13, Code128 or BarcodeTexto
        std::string legenda;
    };
    // Under model 0, twelve digits gain their check digit and thirteen are accepted only if the
    // last one is right: 7891000000014 is drawn as bars, while the same digits ending in 5 fall
    // back to plain text, as letters do. Model 1 gives Code 128, which takes letters.
    const Caso casos[] = {
        {0, "789100000001", "EAN13", "7891000000014"},
        {0, "7891000000014", "EAN13", "7891000000014"},
        {0, "7891000000015", "BarcodeTexto", "7891000000015"},
        {0, "ABC", "BarcodeTexto", "ABC"},
        {1, "ABC123456", "Code128", "ABC123456"},
    };
    for (const Caso& k : casos) {
        con->ExecuteDirect("DELETE FROM CONFIGETIQUETA");
        auto c = Layout(5, 16, {"VENDEND.CODBARRASVEND", "VENDEND.NOME"});
        c.usaCodBarra = true;
        // The index of the field drawn as a bar code, counted from 0.
        c.campoUsaCodBarra = 0;
        c.modelo = k.modelo;
        const std::string cod = Grava(c);
        TFImprimirEtiqueta imp;
        ASSERT_TRUE(imp.Imprimir(*con, Grade({{".", k.valor, "ANA", "1"}}, 2), cod, 0, "VENDEND"));
        const auto& itens = imp.Lista().items;
        ASSERT_FALSE(itens.empty());
        EXPECT_EQ(itens[0].name, k.nome) << k.valor;
        EXPECT_NEAR(itens[0].x / 10, 0.10, 1e-9);
        EXPECT_NEAR(itens[0].y / 10, 0.20, 1e-9);
        if (k.nome != "BarcodeTexto") {
            EXPECT_NEAR(itens[0].h / 10, 0.70, 1e-9);
            // Bars, their caption and the name field make at least three items. In the fallback
            // the text itself is the first item and there are no bars to measure.
            ASSERT_GE(itens.size(), 3u);
            EXPECT_EQ(itens[1].text, k.legenda);
        } else {
            EXPECT_EQ(itens[0].text, k.legenda);
        }
        // The bar code ends with a new line and the next field, not placed, begins with one.
        EXPECT_EQ(itens.back().text, "ANA");
        // The same height is expected for bars and for the text fallback, so a value that cannot
        // be encoded does not shift the fields below it.
        EXPECT_NEAR(itens.back().y / 10, 0.20 + 2 * plat::report::AlturaLinhaCm(7), 1e-9);
    }
}

TEST(BarrasEtiqueta, EanCheckDigitsAndCode128SymbolValues) {
    struct Ean {
        const char* digitos;
        int verificador;
    };
    // Digits are weighted 1 and 3 in turn from the left. For 789100000001 the sum is 7 + 24 + 9 +
    // 3 + 3 = 46, and 4 brings it to the next multiple of ten. A sum of 0 must give 0, not 10.
    for (const Ean& e : {Ean{"789100000001", 4}, Ean{"400638133393", 1}, Ean{"978020137962", 4}, Ean{"000000000000", 0}})
        EXPECT_EQ(plat::barcode::EanCheckDigit(e.digitos), e.verificador) << e.digitos;
    // EAN-13: 95 modules; the first digit picks the parity of the left half.
    const auto ean = plat::barcode::Ean13("400638133393");
    EXPECT_EQ(ean.text, "4006381333931");
    EXPECT_EQ(ean.Modules(), 95);
    const std::vector<int> guarda{1, 1, 1};
    EXPECT_EQ(std::vector<int>(ean.widths.begin(), ean.widths.begin() + 3), guarda);
    // Left digit 0 after the first digit 4 (parity L G) : the L pattern of 0 is 3-2-1-1.
    EXPECT_EQ(std::vector<int>(ean.widths.begin() + 3, ean.widths.begin() + 7), (std::vector<int>{3, 2, 1, 1}));

    struct C128 {
        const char* texto;
        std::vector<int> valores;
    };
    // Values 104 and 105 start sets B and C, 99 switches to C, and 106 is the stop. In set B a
    // character's value is its ASCII code less 32, so A is 33; in set C a symbol holds two digits.
    // The four digits of A1234 justify a switch, the two of AB12 do not. The check value weights
    // each symbol by its position: for ABC, 104 + 33 + 68 + 105 = 310, and 310 % 103 = 1.
    const C128 casos[] = {
        {"ABC", {104, 33, 34, 35, (104 + 33 + 2 * 34 + 3 * 35) % 103, 106}},
        {"123456", {105, 12, 34, 56, (105 + 12 + 2 * 34 + 3 * 56) % 103, 106}},
        {"A1234", {104, 33, 99, 12, 34, (104 + 33 + 2 * 99 + 3 * 12 + 4 * 34) % 103, 106}},
        {"AB12", {104, 33, 34, 17, 18, (104 + 33 + 2 * 34 + 3 * 17 + 4 * 18) % 103, 106}},
    };
    for (const C128& c : casos) {
        std::vector<int> valores;
        // The second argument receives the symbol values, start, check and stop included, so the
        // choice of sets can be checked apart from the bar widths.
        const auto barras = plat::barcode::Code128(c.texto, &valores);
        EXPECT_EQ(valores, c.valores) << c.texto;
        // Eleven modules a symbol, thirteen for the stop.
        EXPECT_EQ(barras.Modules(), static_cast<int>(11 * (c.valores.size() - 1) + 13)) << c.texto;
    }
}

TEST_F(Impressao, ALayoutWithoutColumnsIsRefused) {
    // Zero columns leave no place for a label, so printing must stop with a message before any
    // page is begun.
    const std::string cod = Grava(Layout(0, 16));
    TFImprimirEtiqueta imp;
    EXPECT_FALSE(imp.Imprimir(*con, Grade({{".", "ANA", "1"}}), cod, 0, "VENDEND"));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, TFImprimirEtiqueta::kNaoTabulada);
    EXPECT_EQ(imp.Lista().PageCount(), 0);
}

TEST_F(Impressao, AStoredCommandThatIsNoSelectPrintsNothing) {
    auto c = Layout(5, 16);
    // Replaces the built Select. The grid already holds the values to print, yet the stored
    // command must still be checked and the print refused.
    c.comando = "DELETE FROM VENDEND";
    const std::string cod = Grava(c);
    TFImprimirEtiqueta imp;
    EXPECT_FALSE(imp.Imprimir(*con, Grade({{".", "ANA", "1"}}), cod, 0, "VENDEND"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND"), 3);
    ASSERT_EQ(msgs->shown.size(), 1u);
    // The user is told what kind of command is accepted; the test looks for that word only,
    // leaving the rest of the message free to change.
    EXPECT_NE(msgs->shown[0].text.find("SELECT"), std::string::npos);
    EXPECT_EQ(imp.Lista().PageCount(), 0);
}

} // namespace
