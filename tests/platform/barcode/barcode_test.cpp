/*
 * Compares the barcode encoders with literal module patterns, worked checksums and, for QR codes,
 * the matrix produced by libqrencode itself. The linear encoders return a Bars value whose widths
 * alternate between bar and space, and the Modules helper expands them into a string of ones and
 * zeros that can be set beside a printed pattern. Input that cannot be encoded is expected to
 * raise EBarcodeError.
 */
#include <gtest/gtest.h>

#include <qrencode.h>

#include <string>
#include <vector>

#include "platform/barcode/barcode.h"

using namespace plat::barcode;

namespace {

// "1" for a bar module, "0" for a space module.
std::string Modules(const Bars& b) {
    std::string s;
    // The widths carry no colour; it follows from the position, starting with a bar. Widths 1, 1,
    // 1 give "101".
    bool bar = true;
    for (int w : b.widths) {
        s.append(static_cast<size_t>(w), bar ? '1' : '0');
        bar = !bar;
    }
    return s;
}

TEST(Ean, ThirteenDigitsWithTheGs1Pattern) {
    // Weights 1 and 3 alternate from the left: the sum is 73, and 7 more reach the next multiple
    // of ten.
    EXPECT_EQ(EanCheckDigit("789100031550"), 7);
    Bars b = Ean13("789100031550");
    EXPECT_EQ(b.text, "7891000315507");
    // First digit 7: parity L G L G L G; the element codes of the GS1 tables.
    EXPECT_EQ(Modules(b), std::string("101") + "0110111" + "0010111" + "0011001" + "0100111" + "0001101" + "0100111" +
                              "01010" + "1000010" + "1100110" + "1001110" + "1001110" + "1110010" + "1000100" + "101");
    // With 13 digits the last one is verified instead of appended, and the bars come out the same.
    EXPECT_EQ(Modules(Ean13("7891000315507")), Modules(b));
}

TEST(Ean, EightDigitsAndErrors) {
    Bars b = Ean8("9638507");
    EXPECT_EQ(b.text, "96385074");
    EXPECT_EQ(Modules(b), std::string("101") + "0001011" + "0101111" + "0111101" + "0110111" + "01010" + "1001110" +
                              "1110010" + "1000100" + "1011100" + "101");
    struct Bad {
        const char* digits;
        const char* fragment;
    };
    // In order: a check digit of 8 where 7 is due, only 11 digits, and 12 characters ending in a
    // letter.
    for (const Bad& c : {Bad{"7891000315508", "dígito verificador inválido"}, Bad{"78910003155", "12 ou 13"},
                         Bad{"78910003155A", "só dígitos"}}) {
        try {
            Ean13(c.digits);
            ADD_FAILURE() << c.digits;
        } catch (const EBarcodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(Code128, ChoosesTheSetsOfTheShortestCode) {
    struct Case {
        std::string text;
        std::vector<int> values;
    };
    // Each list is the start code, the data, the checksum and the stop code 106. For "12345678":
    // 105 + 1*12 + 2*34 + 3*56 + 4*78 = 665, and 665 mod 103 = 47. In "AB12345" the 99 switches to
    // set C once the remaining digits form pairs.
    const Case cases[] = {
        {"12345678", {105, 12, 34, 56, 78, 47, 106}},
        {"AB12345", {104, 33, 34, 17, 99, 23, 45, 7, 106}},
        {"a\tb", {104, 65, 98, 73, 66, (104 + 65 + 2 * 98 + 3 * 73 + 4 * 66) % 103, 106}},
        {"\t\n", {103, 73, 74, (103 + 73 + 2 * 74) % 103, 106}},
    };
    for (const auto& c : cases) {
        std::vector<int> values;
        Bars b = Code128(c.text, &values);
        EXPECT_EQ(values, c.values) << c.text;
        // Every symbol is 11 modules wide except the stop, which has 13. Seven values give 6 * 11
        // + 13 = 79.
        EXPECT_EQ(b.Modules(), 11 * static_cast<int>(values.size() - 1) + 13) << c.text;
    }
    // Start C, "12", stop bars as the standard draws them.
    EXPECT_EQ(Modules(Code128("12")).substr(0, 22), "1101001110010110011100");
    EXPECT_THROW(Code128("a\xE7"), EBarcodeError);
    EXPECT_THROW(Code128(""), EBarcodeError);
}

TEST(Interleaved2of5, BankSlipLineGivesTheStandardWidths) {
    const std::string line = "23791123400000123451234512345678901234567890";
    ASSERT_EQ(line.size(), 44u);
    Bars b = Interleaved2of5(line);
    // Four start elements, ten for each of the 22 digit pairs and three for the stop: 227.
    ASSERT_EQ(b.widths.size(), 4u + 22 * 10 + 3);
    EXPECT_EQ(std::vector<int>(b.widths.begin(), b.widths.begin() + 4), (std::vector<int>{1, 1, 1, 1}));
    // "23": bars of 2 (n w n n w), spaces of 3 (w w n n n), interleaved.
    EXPECT_EQ(std::vector<int>(b.widths.begin() + 4, b.widths.begin() + 14),
              (std::vector<int>{1, 3, 3, 3, 1, 1, 1, 1, 3, 1}));
    // "79": bars of 7 (n n n w w), spaces of 9 (n w n w n).
    EXPECT_EQ(std::vector<int>(b.widths.begin() + 14, b.widths.begin() + 24),
              (std::vector<int>{1, 1, 1, 3, 1, 1, 3, 3, 3, 1}));
    EXPECT_EQ(std::vector<int>(b.widths.end() - 3, b.widths.end()), (std::vector<int>{3, 1, 1}));
    // Every digit is two wide and three narrow elements.
    EXPECT_EQ(b.Modules(), 4 + 44 * 9 + 5);
    // Digits are encoded in pairs, one in the bars and one in the spaces, so an odd count is
    // refused.
    EXPECT_THROW(Interleaved2of5("123"), EBarcodeError);
    EXPECT_THROW(Interleaved2of5("12a4"), EBarcodeError);
}

TEST(QrCode, MatrixIsLibqrencodesWithTheMargin) {
    const std::string text = "https://www.example.com.br/nfce?p=35240312345678000190650010000001231000001234|2|1|1|ABC";
    QrMatrix m = QrCode(text, QrLevel::L, 1);
    // Version 0 lets the library pick the smallest symbol that fits. The result is allocated by
    // the library and must be given back with QRcode_free.
    QRcode* ref = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(m.size, ref->width + 2);
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x) {
            bool inside = x >= 1 && y >= 1 && x <= ref->width && y <= ref->width;
            // The lowest bit of each byte is the module's colour; the other bits carry layout
            // information and are masked off. Coordinates shift by the one-module margin, where
            // every module must be light.
            bool want = inside && (ref->data[(y - 1) * ref->width + (x - 1)] & 1);
            ASSERT_EQ(m.At(x, y), want) << x << "," << y;
        }
    QRcode_free(ref);
    EXPECT_THROW(QrCode(""), EBarcodeError);
}

} // namespace
