/*
 * Checks the text functions of plat on strings that hold one Windows-1252 byte per letter, from
 * trimming and case to Format and the conversions to UTF-8 and code page 850. The accented
 * literals must be compiled as such bytes, or the case and conversion checks compare something
 * else. Positions count from one, and 0 stands for "not found". Cases share only the Bytes helper,
 * so they can run in any order; larger groups sit in tables of inputs beside expected results.
 */
#include "platform/text/text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exception.h"

using namespace plat;

namespace {

// Takes int, not char, because a braced 0xA0 would be a narrowing error where char is signed; the
// cast then keeps the low eight bits.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

TEST(TextTest, TrimRemovesBlanksAndControlCharacters) {
    // Control characters go from the ends together with blanks, while the blank inside "ab c"
    // stays.
    EXPECT_EQ(Trim(" \t\r\n ab c \x01\x1F"), "ab c");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \r\n"), "  a");
    EXPECT_EQ(Trim("   "), "");
    // A non-breaking space (0xA0) is text, not a blank.
    EXPECT_EQ(Trim(Bytes({0xA0, 'a'})), Bytes({0xA0, 'a'}));
}

TEST(TextTest, CaseOfAccentedLetters) {
    // The plain functions change ASCII letters only: a and o rise, ç and ã keep their bytes. The
    // Ansi ones below cover the accented letters too.
    EXPECT_EQ(UpperCase("ação abc"), "AçãO ABC");
    EXPECT_EQ(LowerCase("AÇÃO ABC"), "aÇÃo abc");
    EXPECT_EQ(AnsiUpperCase("àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ"), "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ");
    EXPECT_EQ(AnsiLowerCase("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"), "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ");
    // These pairs break the usual distance of 0x20 between cases: ÿ is 0xFF and Ÿ 0x9F, š is 0x9A
    // and Š 0x8A. A fixed offset would miss them.
    EXPECT_EQ(AnsiUpperCase("ÿšœž"), "ŸŠŒŽ");
    EXPECT_EQ(AnsiLowerCase("ŸŠŒŽ"), "ÿšœž");
    // No case: ß, µ, the multiplication and division signs.
    EXPECT_EQ(AnsiUpperCase("ßµ÷"), "ßµ÷");
    // × (0xD7) and ÷ (0xF7) lie 0x20 apart like a letter pair, so a range rule without exceptions
    // would turn one into the other.
    EXPECT_EQ(AnsiLowerCase("×"), "×");
    EXPECT_TRUE(AnsiSameText("São Paulo", "SÃO PAULO"));
    EXPECT_FALSE(SameText("São", "SÃO"));
    EXPECT_TRUE(SameText("Abc", "aBC"));
    // Holds only when case is folded first: by raw bytes 'a' (0x61) comes after 'A' (0x41) and the
    // sign would flip.
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareStr("b", "a"), 0);
    EXPECT_EQ(AnsiCompareText("ção", "ÇÃO"), 0);
}

TEST(TextTest, SearchAndPrefixes) {
    EXPECT_EQ(Pos("lo", "Hello lo"), 4);
    EXPECT_EQ(Pos("x", "Hello"), 0);
    // An empty search text counts as not found, unlike std::string::find, which finds it at the
    // start.
    EXPECT_EQ(Pos("", "Hello"), 0);
    // The search starts at 5 and so skips the match at 4, yet the result still counts from the
    // start of the whole text. A start past the end or below 1 gives 0.
    EXPECT_EQ(PosEx("lo", "Hello lo", 5), 7);
    EXPECT_EQ(PosEx("lo", "Hello lo", 20), 0);
    EXPECT_EQ(PosEx("lo", "Hello lo", 0), 0);
    // Argument order differs: the Starts and Ends functions take the part first, the Contains
    // functions take the whole text first.
    EXPECT_TRUE(StartsText("SÃO", "são paulo"));
    EXPECT_TRUE(EndsText("PAULO", "são paulo"));
    EXPECT_TRUE(ContainsText("são paulo", "O P"));
    EXPECT_FALSE(ContainsText("abc", "abcd"));
    EXPECT_TRUE(StartsStr("ab", "abc"));
    EXPECT_FALSE(StartsStr("AB", "abc"));
    EXPECT_TRUE(EndsStr("bc", "abc"));
    EXPECT_FALSE(EndsStr("abcd", "bc"));
    EXPECT_TRUE(ContainsStr("abc", "b"));
    // An empty part is not contained in a text, although the last check accepts it as a prefix.
    EXPECT_FALSE(ContainsStr("abc", ""));
    EXPECT_FALSE(ContainsText("abc", ""));
    EXPECT_TRUE(StartsStr("", "abc"));
}

TEST(TextTest, CopyDeleteInsertCountFromOne) {
    // An index below 1 is read as 1 without shortening the count, so {-5, 2} still gives "ab". A
    // count past the end is cut, and one of zero or less gives an empty text.
    const struct {
        int index, count;
        const char* expected;
    } copies[] = {
        {1, 3, "abc"}, {2, 2, "bc"}, {4, 10, "def"}, {0, 2, "ab"}, {-5, 2, "ab"},
        {7, 1, ""},    {6, 1, "f"},  {3, 0, ""},     {3, -1, ""},
    };
    for (const auto& c : copies)
        EXPECT_EQ(Copy("abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;
    std::string s = "abcdef";
    // From here each step edits the s left by the one before, so inserting or reordering a step
    // changes the later expectations.
    Delete(s, 2, 2);
    EXPECT_EQ(s, "adef");
    Delete(s, 3, 100);
    EXPECT_EQ(s, "ad");
    // Unlike Copy, Delete does not raise index 0 to 1: out of range on either side, it leaves the
    // text alone.
    Delete(s, 0, 1);
    Delete(s, 5, 1);
    EXPECT_EQ(s, "ad");
    Insert("XY", s, 2);
    EXPECT_EQ(s, "aXYd");
    // Insert instead pulls the index into range: 100 appends and 0 puts the text in front.
    Insert("!", s, 100);
    EXPECT_EQ(s, "aXYd!");
    Insert("<", s, 0);
    EXPECT_EQ(s, "<aXYd!");
}

TEST(TextTest, ReplaceAndPad) {
    EXPECT_EQ(StringReplace("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", rfReplaceAll), "a+b+c");
    EXPECT_EQ(StringReplace("São são SÃO", "SÃO", "x", rfReplaceAll | rfIgnoreCase), "x x x");
    EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
    // The scan goes on after each match and does not look again at what it wrote: "aaaa" is two
    // matches and gives "aa", and replacing x by xx ends.
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "a"), "aa");
    EXPECT_EQ(ReplaceAll("xx", "x", "xx"), "xxxx");
    EXPECT_EQ(StringOfChar('0', 3), "000");
    EXPECT_EQ(StringOfChar('0', -1), "");
    EXPECT_EQ(LeftStr("abc", 2), "ab");
    EXPECT_EQ(LeftStr("abc", 5), "abc");
    EXPECT_EQ(RightStr("abc", 2), "bc");
    EXPECT_EQ(RightStr("abc", 5), "abc");
    EXPECT_EQ(RightStr("abc", -1), "");
    EXPECT_EQ(PadLeft("12", 5, '0'), "00012");
    // Padding only lengthens; a text already wider than asked comes back whole.
    EXPECT_EQ(PadLeft("123456", 3, '0'), "123456");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(QuotedStr("d'Ávila"), "'d''Ávila'");
    EXPECT_EQ(QuotedStr(""), "''");
}

TEST(TextTest, SplitJoinDigits) {
    // Each character of the second argument separates by itself, and two separators side by side
    // leave an empty piece between them.
    EXPECT_EQ(SplitString("a;b,,c", ";,"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitString("", ";"), (std::vector<std::string>{}));
    EXPECT_EQ(SplitString(";", ";"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A closing line break adds no empty last line, whereas SplitString gives two pieces for ";".
    // An empty line in the middle is kept.
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), (std::vector<std::string>{}));
    EXPECT_EQ(JoinLines({"a", "b"}), "a\r\nb");
    EXPECT_EQ(JoinLines({"a", "b"}, ";"), "a;b");
    EXPECT_TRUE(IsDigits("0123"));
    EXPECT_FALSE(IsDigits(""));
    EXPECT_FALSE(IsDigits("12a"));
    EXPECT_EQ(OnlyDigits("12.345.678/0001-90"), "12345678000190");
}

TEST(TextTest, FormatLikeTheOriginal) {
    // Decimals use a comma and thousands a dot. For %d the precision is a minimum of digits
    // without the sign, so -42 with %.4d gives -0042; for %e it counts all digits, so %.5e shows
    // one before the comma and four after. Argument indexes start at 0, and * takes its width from
    // the arguments.
    const struct {
        const char* expected;
        // Filled while the table is built, so an exception from one Format call ends the test
        // before the comparisons start.
        std::string actual;
    } cases[] = {
        {"Nota 12 de João", Format("Nota %d de %s", {12, "João"})},
        {"[   42]", Format("[%5d]", {42})},
        {"[42   ]", Format("[%-5d]", {42})},
        {"[00042]", Format("[%.5d]", {42})},
        {"[-0042]", Format("[%.4d]", {-42})},
        {"1234,57", Format("%f", {1234.567})},
        {"1.234,6", Format("%.1n", {1234.567})},
        {"1,500", Format("%.3f", {1.5})},
        {"3,00", Format("%f", {3})},
        {"R$ 1.234,50", Format("%m", {1234.5})},
        {"0,3", Format("%g", {0.1 + 0.2})},
        {"1,5000E+003", Format("%.5e", {1500.0})},
        {"FF 000A", Format("%x %.4x", {255, 10})},
        {"FFFFFFFF", Format("%x", {-1})},
        {"abc%", Format("%.3s%%", {"abcdef"})},
        {"b a", Format("%1:s %0:s", {"a", "b"})},
        {"[  ab]", Format("[%*s]", {4, "ab"})},
        {"True 2,5", Format("%s %s", {true, 2.5})},
        {"", Format("%s", {Variant()})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    try {
        Format("%d", {"x"});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
    }
    // Conversion goes one way: %f accepts the integer 3 above, but %d refuses 1.5, and %f refuses
    // text even when it holds a number.
    EXPECT_THROW(Format("%d", {1.5}), EConvertError);
    EXPECT_THROW(Format("%f", {"1"}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    try {
        Format("%d %d", {1});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "No argument for format '%d %d'");
    }
}

TEST(TextTest, Cp1252ToUtf8CoversEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // Going there and back over bytes 1 to 255 proves that no two of them share a UTF-8 form, the
    // ones without a glyph included.
    std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);

    EXPECT_EQ(Cp1252ToUtf8("ação"), "a\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(Cp1252ToUtf8(Bytes({0x80})), "\xE2\x82\xAC");   // euro
    EXPECT_EQ(Cp1252ToUtf8(Bytes({0x93})), "\xE2\x80\x9C");   // left double quote
    EXPECT_EQ(Cp1252ToUtf8(Bytes({0x9F})), "\xC5\xB8");       // Y with diaeresis
    EXPECT_EQ(Cp1252ToUtf8(Bytes({0x81})), "\xC2\x81");       // no glyph: the C1 code
    EXPECT_EQ(Cp1252ToUtf8(Bytes({0x9D})), "\xC2\x9D");
    EXPECT_EQ(Cp1252ToUtf8(Bytes({0xA0})), "\xC2\xA0");
    EXPECT_EQ(Cp1252ToUtf8(Bytes({0xFF})), "\xC3\xBF");
}

TEST(TextTest, Utf8WithoutWindows1252FormBecomesQuestionMark) {
    // A well-formed character without a Windows-1252 form gives one question mark; malformed input
    // gives one for each byte refused, so the three-byte surrogate gives three. A valid byte after
    // a broken sequence survives, as in "?(". The literal "a\xFF" "b" is split because b would
    // otherwise be read as part of the hex escape.
    const struct {
        const char* utf8;
        std::string expected;
    } cases[] = {
        {"\xE2\x82\xAC", Bytes({0x80})},
        {"\xC2\x81", Bytes({0x81})},
        {"\xC2\x80", "?"},                 // U+0080 has no form (0x80 is the euro)
        {"\xE4\xB8\xAD", "?"},             // CJK
        {"\xF0\x9F\x98\x80x", "?x"},        // emoji
        {"a\xFF" "b", "a?b"},              // invalid byte
        {"\xC3", "?"},                     // truncated sequence
        {"\xC3(", "?("},
        {"\xC0\xAF", "??"},                // overlong
        {"\xED\xA0\x80", "???"},           // surrogate
        {"\xE2\x82", "??"},
        {"\xF4\x90\x80\x80", "????"},      // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected) << c.utf8;
}

TEST(TextTest, Cp850ForTextPrinters) {
    // The expected bytes follow the letters in order, á as 0xA0 through ü as 0x81. Each character
    // yields one byte, a question mark when code page 850 lacks it, so column widths hold.
    EXPECT_EQ(Cp1252ToCp850("áéíóúâêôãõçàü"),
              Bytes({0xA0, 0x82, 0xA1, 0xA2, 0xA3, 0x83, 0x88, 0x93, 0xC6, 0xE4, 0x87, 0x85, 0x81}));
    EXPECT_EQ(Cp1252ToCp850("ÁÉÍÓÚÂÊÔÃÕÇÀÜ"),
              Bytes({0xB5, 0x90, 0xD6, 0xE0, 0xE9, 0xB6, 0xD2, 0xE2, 0xC7, 0xE5, 0x80, 0xB7, 0x9A}));
    EXPECT_EQ(Cp1252ToCp850("ºª°"), Bytes({0xA7, 0xA6, 0xF8}));
    EXPECT_EQ(Cp1252ToCp850("R$ 1,00\r\n"), "R$ 1,00\r\n");
    // No code page 850 form.
    EXPECT_EQ(Cp1252ToCp850(Bytes({0x80, 0x93, 0x94, 0x96, 0x81})), "?????");
}

} // namespace
