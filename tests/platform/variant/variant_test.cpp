/*
 * Checks Variant as a value that carries its own type: which type each constructor gives, how it
 * converts to the others, and how two values compare. Text conversions use a decimal comma and
 * day/month/year dates in both directions. Null converts to an empty text, zero, false or date
 * zero, while text that cannot be read and numbers out of range raise EConvertError.
 */
#include "platform/variant/variant.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exception.h"

using namespace plat;

namespace {

TEST(VariantTest, TypesFromConstructors) {
    EXPECT_EQ(Variant().Type(), VarType::Null);
    EXPECT_TRUE(Variant::Null().IsNull());
    EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
    EXPECT_EQ(Variant(1).Type(), VarType::Integer);
    // The type follows the C++ argument, not the size of the value: this 1 stays Int64 though it
    // would fit an Integer.
    EXPECT_EQ(Variant(std::int64_t{1}).Type(), VarType::Int64);
    EXPECT_EQ(Variant(1.5).Type(), VarType::Double);
    // A literal is a pointer, and C++ prefers turning a pointer into bool over building a
    // std::string, so this fails if the constructor for const char* goes away.
    EXPECT_EQ(Variant("a").Type(), VarType::String);
    EXPECT_EQ(Variant(std::string("a")).Type(), VarType::String);
    EXPECT_EQ(Variant(TDateTime(1)).Type(), VarType::DateTime);
}

TEST(VariantTest, AsString) {
    // A date shows its time only when it has one, and the milliseconds are dropped (the 250 here).
    // The sum 0.1 + 0.2 is not exactly 0.3 in binary, so "0,3" also checks that the last digits
    // are rounded away.
    const struct {
        Variant v;
        const char* expected;
    } cases[] = {
        {Variant(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(-12), "-12"},
        {Variant(std::int64_t{1} << 40), "1099511627776"},
        {Variant(0.1 + 0.2), "0,3"},
        {Variant(1E15), "1E15"},
        {Variant(EncodeDate(2024, 3, 5)), "05/03/2024"},
        {Variant(EncodeDateTime(2024, 3, 5, 14, 3, 7, 250)), "05/03/2024 14:03:07"},
        {Variant(TDateTime(0)), "30/12/1899"},
        {Variant("São"), "São"},
        {Variant('x'), "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.AsString(), c.expected);
    EXPECT_EQ(VarToStr(Variant(2.5)), "2,5");
}

TEST(VariantTest, NumbersFromTextAndOtherTypes) {
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant(" 2,5 ").AsDouble(), 2.5);
    EXPECT_EQ(Variant("2,5").AsInteger(), 2);    // rounds half to even
    EXPECT_EQ(Variant("3,5").AsInteger(), 4);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(-2.6).AsInt64(), -3);
    EXPECT_EQ(Variant(true).AsInteger(), -1);     // the original's True
    EXPECT_EQ(Variant(false).AsDouble(), 0);
    // The largest Int64 has no exact double; going through one would round it up to 2^63, out of
    // range. Whole-number text must therefore be read as an integer.
    EXPECT_EQ(Variant("9223372036854775807").AsInt64(), INT64_MAX);
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant().AsDouble(), 0);
    EXPECT_EQ(Variant().AsInt64(), 0);
    // Dates count days from 30/12/1899 with the time as a fraction, so six in the morning adds
    // 0.25.
    EXPECT_EQ(Variant(EncodeDateTime(2024, 3, 5, 6, 0, 0, 0)).AsDouble(), 45356.25);
    try {
        Variant("abc").AsDouble();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Could not convert variant of type (String) into type (Double)");
    }
    EXPECT_THROW(Variant("1.5").AsDouble(), EConvertError);  // "." is not the decimal separator
    EXPECT_THROW(Variant("abc").AsInteger(), EConvertError);
    try {
        // 2^40 is 1099511627776, far above the Integer limit of 2147483647. It must raise rather
        // than wrap, and the same holds for the double and the text below.
        Variant(std::int64_t{1} << 40).AsInteger();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Overflow while converting variant of type (Int64) into type (Integer)");
    }
    EXPECT_THROW(Variant(1E10).AsInteger(), EConvertError);
    EXPECT_THROW(Variant("3000000000").AsInteger(), EConvertError);
}

TEST(VariantTest, Booleans) {
    // Text is accepted as the words True and False, in any case and with blanks around, or as a
    // number that is true unless zero. "0,0" is therefore false, while "S" below is neither and
    // raises.
    const struct {
        Variant v;
        bool expected;
    } cases[] = {
        {Variant("True"), true}, {Variant("false"), false}, {Variant(" TRUE "), true},
        {Variant("1"), true},    {Variant("0"), false},     {Variant("-1"), true},
        {Variant("0,0"), false}, {Variant(2), true},        {Variant(0.0), false},
        {Variant(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.AsBoolean(), c.expected) << c.v.AsString();
    EXPECT_THROW(Variant("S").AsBoolean(), EConvertError);
    EXPECT_EQ(Variant("True").AsInteger(), -1);
}

TEST(VariantTest, DatesFromText) {
    EXPECT_EQ(Variant("05/03/2024").AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(Variant("05/03/2024 14:03:07").AsDateTime(), EncodeDateTime(2024, 3, 5, 14, 3, 7, 0));
    EXPECT_EQ(Variant(45356.5).AsDateTime(), EncodeDateTime(2024, 3, 5, 12, 0, 0, 0));
    EXPECT_EQ(Variant().AsDateTime(), TDateTime(0));
    EXPECT_THROW(Variant("x").AsDateTime(), EConvertError);
    // A date written as text reads back as the same date.
    TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 3, 7, 0);
    // The round trip is exact only because dt has no milliseconds, which AsString would lose.
    EXPECT_EQ(Variant(Variant(dt).AsString()).AsDateTime(), dt);
}

TEST(VariantTest, CompareNumbersByValueTextsAsTextsNullFirst) {
    EXPECT_EQ(Variant(2).Compare(Variant(2.0)), 0);
    EXPECT_LT(Variant(2).Compare(Variant(10)), 0);
    EXPECT_GT(Variant(2.5).Compare(Variant(std::int64_t{2})), 0);
    // Between two texts "10" comes before "9" because '1' is less than '9'; only a number on one
    // side brings in comparison by value.
    EXPECT_LT(Variant("10").Compare(Variant("9")), 0);  // texts as texts
    EXPECT_GT(Variant("b").Compare(Variant("a")), 0);
    // Case counts, and capitals come first: 'B' is 0x42 and 'a' is 0x61.
    EXPECT_LT(Variant("B").Compare(Variant("a")), 0);
    EXPECT_EQ(Variant("abc").Compare(Variant("abc")), 0);
    // Null is not treated as zero here, or it would come after -1000; nor does it equal an empty
    // text.
    EXPECT_LT(Variant().Compare(Variant(-1000)), 0);
    EXPECT_LT(Variant().Compare(Variant("")), 0);
    EXPECT_GT(Variant("").Compare(Variant()), 0);
    EXPECT_EQ(Variant().Compare(Variant()), 0);
    EXPECT_LT(Variant("9").Compare(Variant(10)), 0);  // a number text against a number: by value
    EXPECT_LT(Variant(EncodeDate(2024, 1, 1)).Compare(Variant(EncodeDate(2024, 1, 2))), 0);
    EXPECT_TRUE(Variant(1) == Variant(1.0));
    EXPECT_FALSE(Variant("a") == Variant("A"));

    std::vector<Variant> values{Variant(3), Variant(), Variant(1.5), Variant(-2)};
    // std::sort needs a consistent strict order, so Compare must rank null and mixed number types
    // without contradictions. The result is null, -2, 1.5, 3.
    std::sort(values.begin(), values.end(), [](const Variant& a, const Variant& b) { return a.Compare(b) < 0; });
    EXPECT_TRUE(values[0].IsNull());
    EXPECT_EQ(values[1].AsInteger(), -2);
    EXPECT_EQ(values[2].AsDouble(), 1.5);
    EXPECT_EQ(values[3].AsInteger(), 3);
}

} // namespace
