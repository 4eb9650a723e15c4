/*
 * Pins down how numbers become text and text becomes numbers, along with the rounding helpers. The
 * expected texts use a decimal comma and a thousands point, the settings in force unless a test
 * installs others for a scope. Rounding is not the same everywhere: FormatFloat and SimpleRoundTo
 * take a tie away from zero, while Round and RoundTo take it to the even neighbour. Parsing comes
 * in throwing, Try and Def forms, which differ in how they report bad text.
 */
#include "platform/format/format.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/base/exception.h"

using namespace plat;

namespace {

struct FloatCase {
    double value;
    const char* expected;
};

TEST(FloatToStrTest, GeneralFormatShortestWithFifteenDigits) {
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 and prints as
    // 0,3. Plain notation holds up to 999999999999999 and down to 0.0001; 1E15 and 0.00001 already
    // take an exponent, written without a plus sign or padding. Negative zero loses its sign.
    const FloatCase cases[] = {
        {0.1 + 0.2, "0,3"},
        {1E15, "1E15"},
        {999999999999999.0, "999999999999999"},
        {0.00001, "1E-5"},
        {0.0001, "0,0001"},
        {1.5E-7, "1,5E-7"},
        {123456789012345678.0, "1,23456789012346E17"},
        {-0.0, "0"},
        {0, "0"},
        {-2.5, "-2,5"},
        {100, "100"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {12.5, "12,5"},
        {-1.23456789E-10, "-1,23456789E-10"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.expected) << c.expected;
}

struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

TEST(FormatFloatTest, MasksRoundHalfAwayOnEighteenDigitExpansion) {
    // A 0 in the mask forces a digit and a # writes one only if the number has it, so 0 under #
    // gives an empty text. A comma groups the forced digits too: 123 under 0,000 becomes 0.123.
    // Sections after a semicolon serve negative and zero values; an empty negative section falls
    // back to the first one with a minus sign. The section follows the rounded value, so 0.001 at
    // two decimals takes the zero section. The last row is no rounding slip: the double nearest
    // 123456789012345678 is 123456789012345680.
    const MaskCase cases[] = {
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.125, "-0,13"},
        // 1.005 is 1.00499999999999989... at 18 digits, so it rounds down.
        {"0.00", 1.005, "1,00"},
        // 2.675 is 2.67499999999999982...
        {"0.00", 2.675, "2,67"},
        // 1.115 is 1.11499999999999999...
        {"0.00", 1.115, "1,11"},
        {"0.00", 1.125, "1,13"},
        {"0.00", 0.5, "0,50"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 123.4, "123,40"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 999999.995, "999.999,99"},  // 999999.994999999995...
        {"#,##0.00", 999999.996, "1.000.000,00"},
        {"#,##0", 1000, "1.000"},
        {"########0.000", 12.34567, "12,346"},
        {"########0.000", 1234567890123.0, "1234567890123,000"},
        {"#", 0, ""},
        {"#", 12.6, "13"},
        {"#.00", 0.5, ",50"},
        {"#.##", 1, "1"},
        {"#.##", 1.5, "1,5"},
        {"0.##", 0, "0"},
        // Within half of the 11th decimal of 2, so it becomes 2.
        {"0.00000000000", 1.99999999999999, "2,00000000000"},
        {"0.00000000000", 1.9999999999, "1,99999999990"},
        {"0.00000000000", 0.1 + 0.2, "0,30000000000"},
        {"00000", 42, "00042"},
        {"0,000", 123, "0.123"},
        {"'R$ '#,##0.00", 1234.5, "R$ 1.234,50"},
        {"\"x\"0", 7, "x7"},
        {".00", 12.5, "12,50"},
        {"0.00;(0.00)", -3.456, "(3,46)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;;'zero'", -1, "-1,00"},
        {"0.00;-0.00;'zero'", 0.001, "zero"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E-00", 0.00012345, "1,23E-04"},
        {"0.0E+0", 12345, "1,2E+4"},
        {"", 0.1 + 0.2, "0,3"},
        // A value that rounds to zero is written without a sign.
        {"0", -0.4, "0"},
        {"0.00", -0.001, "0,00"},
        {"0.00;(0.00)", -0.001, "0,00"},
        // Past 18 integer digits the general form is used.
        {"#,##0.00", 1E20, "1E20"},
        {"0", 123456789012345678.0, "123456789012345680"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

TEST(FormatFloatTest, UsesTheCurrentSeparators) {
    {
        // In a mask the point is the decimal mark and the comma the grouping mark whatever the
        // settings say; the settings change only the characters written out. The same mask
        // therefore gives 1.234.567,89 by default and 1,234,567.89 here.
        FormatSettings fs;
        fs.decimalSeparator = '.';
        fs.thousandSeparator = ',';
        ScopedFormatSettings scope(fs);
        EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891), "1,234,567.89");
        EXPECT_EQ(FloatToStr(0.5), "0.5");
        EXPECT_EQ(StrToFloat("1.5"), 1.5);
        double v = 0;
        // Reading follows the settings as well, so a decimal comma is refused while the point is
        // in force.
        EXPECT_FALSE(TryStrToFloat("1,5", v));
    }
    // The scope ended with the block above, which must bring the earlier separators back for the
    // code that follows.
    EXPECT_EQ(FloatToStr(0.5), "0,5");
}

TEST(FormatFloatTest, FormatCurrRoundsToFourDecimalsFirst) {
    // The value passes through four decimals before the mask applies: 1.234567 becomes 1.2346, and
    // a five-decimal mask can only add a zero, 1,23460. In the same way -0.00004 becomes zero and
    // loses its sign.
    EXPECT_EQ(FormatCurr("0.00", 0.12449), "0,12");
    EXPECT_EQ(FormatCurr("0.00", 1.005), "1,01");  // 1,0050 exactly, then half away
    EXPECT_EQ(FormatFloat("0.00", 1.005), "1,00");
    EXPECT_EQ(FormatCurr("0.00", -0.00004), "0,00");
    EXPECT_EQ(FormatCurr("0.00000", 1.234567), "1,23460");
    EXPECT_EQ(FormatCurr("#,##0.00", -1234.5), "-1.234,50");
}

TEST(FloatToStrFTest, FixedNumberExponentCurrency) {
    // The last two arguments are precision and digits. For the fixed, number and currency forms
    // digits is the count of decimals. For the exponent form precision counts significant digits
    // and digits is the least width of the exponent: 1234.5 with 4 and 2 gives 1,235E+03, and a
    // width of 0 leaves E-4 unpadded.
    EXPECT_EQ(FloatToStrF(1234.567, ffFixed, 15, 2), "1234,57");
    EXPECT_EQ(FloatToStrF(1234.567, ffNumber, 15, 2), "1.234,57");
    EXPECT_EQ(FloatToStrF(0.125, ffFixed, 15, 2), "0,13");
    EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0,00");
    EXPECT_EQ(FloatToStrF(5, ffFixed, 15, 0), "5");
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2), "1,235E+03");
    EXPECT_EQ(FloatToStrF(0.00012, ffExponent, 3, 0), "1,20E-4");
    EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2), "R$ 1.234,50");
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "-R$ 1.234,50");
    EXPECT_EQ(FloatToStrF(1.0 / 3.0, ffGeneral, 4, 0), "0,3333");
}

TEST(StrToFloatTest, ReadsWithTheSettingsDecimalSeparator) {
    struct Case {
        const char* text;
        double value;
    } ok[] = {
        {"1,5", 1.5},   {"  -2,25 ", -2.25}, {"10", 10},     {"1E3", 1000},
        {"1,5e-2", 0.015}, {",5", 0.5},      {"+3", 3},      {"1,", 1},
        {"\t7\r\n", 7}, {"0", 0},
    };
    for (const auto& c : ok)
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;

    // Thousands separators are not read, so grouped output such as 1.000,00 cannot be parsed back.
    // A digit may be missing on one side of the comma but not on both, and an E needs digits after
    // it.
    const char* bad[] = {"abc", "", " ", "1.5", "1,5,5", "1.000,00", "1E", "--1", "1 2", "e5", ","};
    for (const char* b : bad) {
        double v = 0;
        EXPECT_FALSE(TryStrToFloat(b, v)) << b;
    }
    try {
        StrToFloat("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_EQ(StrToFloatDef("x", 7.5), 7.5);
    // Round trip of the general text.
    EXPECT_EQ(StrToFloat(FloatToStr(0.1 + 0.2)), 0.3);
}

TEST(StrToIntTest, DecimalAndHexadecimal) {
    struct Case {
        const char* text;
        std::int64_t value;
    } ok[] = {
        {"42", 42}, {"-42", -42}, {" 7", 7}, {"+5", 5}, {"$FF", 255}, {"0x10", 16},
        {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"$FFFFFFFF", -1},
    };
    for (const auto& c : ok)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    // Blanks are accepted before the number but not after it, unlike StrToFloat, which takes both.
    // Hexadecimal is read as a 32-bit pattern, so $FFFFFFFF is -1 while decimal 2147483648
    // overflows and is refused; $1FFFFFFFF needs 33 bits.
    const char* bad[] = {"abc", "", "12 ", "1,5", "2147483648", "$", "$1FFFFFFFF", "1e3"};
    for (const char* b : bad) {
        int v = 0;
        EXPECT_FALSE(TryStrToInt(b, v)) << b;
    }
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    // One above the largest 64-bit value: overflow yields the default instead of wrapping.
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(static_cast<std::int64_t>(1) << 40), "1099511627776");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // Integer values are 32-bit patterns, 64-bit values 64-bit ones.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(-2, 8), "FFFFFFFE");
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
    // long long and std::int64_t can be distinct types of the same width, so both spellings must
    // reach the 64-bit form.
    EXPECT_EQ(IntToHex(-1LL, 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0xFFFFFFFFu, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::uint64_t{1} << 40, 0), "10000000000");
    // The second argument is a minimum width: it pads with zeros, never cuts digits, and at 0
    // still leaves one digit.
    EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(RoundingTest, RoundIsHalfToEvenTruncTowardZero) {
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, whereas FormatFloat writes
    // 2.5 under mask 0 as 3.
    const struct {
        double v;
        std::int64_t round, trunc;
    } cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-3.5, -4, -3}, {2.4999, 2, 2},
        {2.6, 3, 2}, {-2.6, -3, -2}, {0.5, 0, 0}, {1.5, 2, 1}, {-0.5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.v), c.round) << c.v;
        EXPECT_EQ(Trunc(c.v), c.trunc) << c.v;
    }
    EXPECT_THROW(Round(1E30), Exception);
    EXPECT_THROW(Trunc(std::nan("")), Exception);
    // This is exactly the lowest 64-bit integer, so the range check must let it through.
    EXPECT_EQ(Trunc(-9223372036854775808.0), INT64_MIN);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2);
    EXPECT_DOUBLE_EQ(RoundTo(1.235, -2), 1.24);  // just above the tie in extended precision
    EXPECT_DOUBLE_EQ(RoundTo(0.125, -2), 0.12);  // a tie, to even
    // The second argument is a power of ten: 2 rounds to hundreds and -2 to hundredths. 1250 is
    // 12.5 hundreds, which goes to the even 12 here and up to 13 in SimpleRoundTo.
    EXPECT_DOUBLE_EQ(RoundTo(1250, 2), 1200);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(0.125), 0.13);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1250, 2), 1300);
}

TEST(RoundingTest, SameValueTolerance) {
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_TRUE(SameValue(1.0000000000001, 1));  // 1E-13 apart, within 1E-12
    EXPECT_FALSE(SameValue(1.00000000001, 1));
    // The tolerance grows with the values: 0.5 would be far apart near 1 but is negligible beside
    // 1E15.
    EXPECT_TRUE(SameValue(1E15, 1E15 + 0.5));
    EXPECT_TRUE(IsZero(1E-13));
    EXPECT_FALSE(IsZero(1E-11));
    // An explicit tolerance replaces the default, under which 1E-11 was already not zero.
    EXPECT_TRUE(IsZero(0.004, 0.005));
}

} // namespace
