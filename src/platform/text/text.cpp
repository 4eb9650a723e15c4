/*
 * Implements single-byte text routines: case folding, comparison, searching, editing, splitting,
 * printf-like formatting and code page conversion. The functions keep no state of their own;
 * formatting reads the shared default number settings. Comparisons go through CompareBy with a
 * folding function, and case-insensitive searches go through FindNoCase, so both follow the same
 * folding rules. Helpers in the unnamed namespace work with 0-based offsets, while the public
 * position functions convert to and from positions that start at 1.
 */
#include "platform/text/text.h"

#include <cmath>
#include <cstdint>

#include "platform/base/exception.h"
#include "platform/format/format.h"

namespace plat {

namespace {

using uchar = unsigned char;

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Folds one Windows-1252 byte without consulting the locale. The switch handles the letters whose
// two cases are not 32 apart; the range test below covers the regular block.
char AnsiUpperChar(char ch) {
    uchar c = static_cast<uchar>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    switch (c) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: break;
    }
    // 0xFF must be caught by the switch above, because subtracting 32 would turn it into 0xDF,
    // another letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)  // ÷ has no case
        return static_cast<char>(c - 32);
    return ch;
}

char AnsiLowerChar(char ch) {
    uchar c = static_cast<uchar>(ch);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + 32);
    switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: break;
    }
    // 0xDF lies outside the range because it has no one-byte partner in the other case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)  // × has no case
        return static_cast<char>(c + 32);
    return ch;
}

// Compares byte by byte after folding, and a text that is a prefix of the other sorts first, so
// "ab" comes before "abc". This is code order, not dictionary order: accented letters sort after
// "Z".
int CompareBy(std::string_view a, std::string_view b, char (*fold)(char)) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The bytes are compared as unsigned; as signed chars, the accented ones could be negative
        // and sort before the ASCII letters.
        uchar x = static_cast<uchar>(fold(a[i])), y = static_cast<uchar>(fold(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Lets CompareStr share CompareBy without folding. With upper-case folding "_" sorts after "a",
// which becomes 0x41, but here it sorts before it, since 0x5F is less than 0x61.
char Identity(char c) { return c; }

// Takes and returns 0-based offsets. A start too close to the end leaves the loop without a pass
// and gives npos. Both sides are folded at each step, so neither text is copied.
std::size_t FindNoCase(std::string_view s, std::string_view sub, std::size_t from) {
    if (sub.empty() || sub.size() > s.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + sub.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < sub.size() && AnsiUpperChar(s[i + k]) == AnsiUpperChar(sub[k]))
            ++k;
        if (k == sub.size())
            return i;
    }
    return std::string_view::npos;
}

// Windows-1252 0x80..0x9F; the five bytes without a glyph stand for the C1 code of the same value.
const char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F a Windows-1252 byte equals its code point; inside that range the byte less
// 0x80 indexes the table.
char32_t CodePointOf(uchar c) {
    if (c >= 0x80 && c <= 0x9F)
        return kHigh1252[c - 0x80];
    return c;
}

// The inverse of CodePointOf. Code points 0x80..0x9F skip the direct case and must be found in the
// table, because most of those bytes stand for another character. The result is an int so that -1
// can mean "no such byte" without clashing with a byte value.
int ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == cp)
            return 0x80 + i;
    return -1;
}

// Writes one to three bytes, which covers code points up to 0xFFFF. That is enough for
// CodePointOf, whose table holds 16-bit values. For example 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29,
// that is 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Code page 850 for Windows-1252 bytes 0x80..0xFF; 0 where there is no form.
const uchar kTo850[128] = {
    0, 0, 0, 0x9F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98};

// ---- Format ----

[[noreturn]] void BadFormat(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Booleans count as integers here, so they can serve %d, %u and %x, and even a "*" width.
bool IsIntegral(const Variant& v) {
    return v.Type() == VarType::Integer || v.Type() == VarType::Int64 || v.Type() == VarType::Boolean;
}

bool IsNumeric(const Variant& v) {
    return IsIntegral(v) || v.Type() == VarType::Double || v.Type() == VarType::DateTime;
}

// Walks the format once, copying plain text and expanding each specifier in the order index, "-",
// width, precision, type. The arguments are consumed through the shared cursor next. Arguments
// left over at the end are ignored; a missing one raises.
std::string FormatImpl(std::string_view format, const Variant* args, std::size_t count) {
    const FormatSettings& fs = DefaultFormatSettings();
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    // Returns a reference into the caller's array, which has to outlive the call. The bound check
    // also covers an index set by an "n:" prefix.
    auto takeArg = [&]() -> const Variant& {
        if (next >= count)
            throw EConvertError("No argument for format '" + std::string(format) + "'");
        return args[next++];
    };
    // Reads digits, or takes the number from the argument list for "*". With "%*.*f" the arguments
    // are therefore width, precision and value, in that order. The result tells whether a number
    // was there, so that an omitted width differs from a width of 0.
    auto readNumber = [&](int& value) {
        if (i < format.size() && format[i] == '*') {
            ++i;
            const Variant& a = takeArg();
            if (!IsIntegral(a))
                BadFormat(format);
            value = a.AsInteger();
            return true;
        }
        bool any = false;
        value = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            value = value * 10 + (format[i++] - '0');
            any = true;
        }
        return any;
    };
    while (i < format.size()) {
        char c = format[i++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        bool left = false;
        int width = -1, precision = -1, n = 0;
        // Digits after "%" may be an argument index or a width, and only a following ":" tells
        // which. For "%5d" the scan goes back here and readNumber reads the 5 again as the width.
        std::size_t save = i;
        bool digits = false;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            n = n * 10 + (format[i++] - '0');
            digits = true;
        }
        if (digits && i < format.size() && format[i] == ':') {
            ++i;
            // Moves the cursor for good, so later specifiers continue from there: "%1:s %s" takes
            // arguments 1 and 2, counted from 0.
            next = static_cast<std::size_t>(n);
        } else {
            i = save;
        }
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        if (readNumber(n))
            width = n;
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A point without digits means precision 0, not the default, so "%.f" shows no
            // decimals.
            precision = readNumber(n) ? n : 0;
        }
        // A format that ends inside a specifier, such as "100%", raises; a literal percent sign
        // has to be doubled.
        if (i >= format.size())
            BadFormat(format);
        // Lowered, so "%D" and "%d" are the same.
        char type = AsciiLower(format[i++]);
        const Variant& a = takeArg();
        std::string text;
        switch (type) {
        case 'd':
        case 'u': {
            if (!IsIntegral(a))
                BadFormat(format);
            std::int64_t v = a.AsInt64();
            // A 32-bit value is reread as unsigned before widening: -1 prints as 4294967295.
            if (type == 'u' && a.Type() == VarType::Integer)
                v = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
            bool neg = v < 0;
            // The sign is cut from the text instead of negating the value, because the smallest
            // 64-bit integer has no positive counterpart.
            std::string digits = neg ? std::to_string(v).substr(1) : std::to_string(v);
            // Precision is a minimum number of digits and the sign is not counted: -5 with "%.3d"
            // gives "-005".
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            text = (neg ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (!IsIntegral(a))
                BadFormat(format);
            std::int64_t v = a.AsInt64();
            // Without this cut to 32 bits a negative Integer would be sign-extended and show 16
            // hex digits instead of 8.
            if (a.Type() != VarType::Int64)
                v = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
            text = IntToHex(v, precision < 0 ? 0 : precision);
            break;
        }
        case 'e':
            if (!IsNumeric(a))
                BadFormat(format);
            text = FloatToStrF(a.AsDouble(), ffExponent, precision < 0 ? 15 : precision, 3, fs);
            break;
        case 'f':
        case 'n':
        case 'm':
        case 'g': {
            // Integers are accepted too and converted to double, so the very large ones can lose
            // digits.
            if (!IsNumeric(a))
                BadFormat(format);
            double v = a.AsDouble();
            // For f, n and m the precision is the number of decimals; for g it is the number of
            // significant digits, 15 when omitted.
            if (type == 'f') text = FloatToStrF(v, ffFixed, 18, precision < 0 ? 2 : precision, fs);
            else if (type == 'n') text = FloatToStrF(v, ffNumber, 18, precision < 0 ? 2 : precision, fs);
            else if (type == 'm')
                text = FloatToStrF(v, ffCurrency, 18, precision < 0 ? fs.currencyDecimals : precision, fs);
            else text = FloatToStrF(v, ffGeneral, precision < 0 ? 15 : precision, 3, fs);
            break;
        }
        case 's':
            text = a.AsString();
            // Here precision is a maximum length in bytes: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0 && static_cast<int>(text.size()) > precision)
                text.resize(static_cast<std::size_t>(precision));
            break;
        default: BadFormat(format);
        }
        // Width is a minimum and cuts nothing. "%5s" with "ab" gives three blanks and then "ab";
        // "%-5s" puts the blanks after it.
        if (width > static_cast<int>(text.size())) {
            std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

} // namespace

// The string made by TrimLeft lives until the whole expression ends, so the view TrimRight holds
// on it stays valid.
std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
    std::size_t i = 0;
    // The cast matters where char is signed: without it accented bytes would be negative and would
    // be trimmed as control characters.
    while (i < s.size() && static_cast<uchar>(s[i]) <= ' ')
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && static_cast<uchar>(s[n - 1]) <= ' ')
        --n;
    return std::string(s.substr(0, n));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiUpper(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiLower(c);
    return r;
}

std::string AnsiUpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AnsiUpperChar(c);
    return r;
}

std::string AnsiLowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AnsiLowerChar(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }
int CompareStr(std::string_view a, std::string_view b) { return CompareBy(a, b, Identity); }
int CompareText(std::string_view a, std::string_view b) { return CompareBy(a, b, AsciiUpper); }
int AnsiCompareText(std::string_view a, std::string_view b) { return CompareBy(a, b, AnsiUpperChar); }

// The length test comes first so that the comparison works on pieces of equal length. An empty sub
// matches here, unlike in ContainsText.
bool StartsText(std::string_view sub, std::string_view s) {
    return sub.size() <= s.size() && AnsiSameText(sub, s.substr(0, sub.size()));
}
bool EndsText(std::string_view sub, std::string_view s) {
    return sub.size() <= s.size() && AnsiSameText(sub, s.substr(s.size() - sub.size()));
}
// An empty text is never contained, as with Pos.
bool ContainsText(std::string_view s, std::string_view sub) {
    return FindNoCase(s, sub, 0) != std::string_view::npos;
}
// Needs no length test: substr stops at the end, and a shorter piece cannot equal sub.
bool StartsStr(std::string_view sub, std::string_view s) { return s.substr(0, sub.size()) == sub; }
bool EndsStr(std::string_view sub, std::string_view s) {
    // Without the length test the unsigned subtraction would wrap and substr would throw.
    return sub.size() <= s.size() && s.substr(s.size() - sub.size()) == sub;
}
bool ContainsStr(std::string_view s, std::string_view sub) { return Pos(sub, s) > 0; }

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

// Converts from to a 0-based offset and the result back, so the answer counts from the start of s,
// not from from: PosEx("a", "banana", 3) is 4. A start beyond the last character gives 0.
int PosEx(std::string_view sub, std::string_view s, int from) {
    if (sub.empty() || from < 1 || static_cast<std::size_t>(from) > s.size())
        return 0;
    std::size_t p = s.find(sub, static_cast<std::size_t>(from - 1));
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Raising the index to 1 does not shorten the count: Copy("abcdef", 0, 2) is "ab". A start past
// the end gives an empty text.
std::string Copy(std::string_view s, int index, int count) {
    if (index < 1)
        index = 1;
    if (count <= 0 || static_cast<std::size_t>(index) > s.size())
        return {};
    return std::string(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

// Unlike Copy, an index below 1 leaves the text unchanged. A count that runs past the end removes
// the rest.
void Delete(std::string& s, int index, int count) {
    if (index < 1 || count <= 0 || static_cast<std::size_t>(index) > s.size())
        return;
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void Insert(std::string_view sub, std::string& s, int index) {
    if (index < 1)
        index = 1;
    // An index past the end appends; without the limit, insert would throw.
    std::size_t at = std::min(static_cast<std::size_t>(index - 1), s.size());
    s.insert(at, sub);
}

// Copies the text before a match, then the replacement, and resumes behind the match in the
// source. The replacement is not searched again, so replacing "a" by "aa" ends. Matches do not
// overlap: "aaa" with "aa" replaced by "b" gives "ba".
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, int flags) {
    // An empty pattern would match without advancing, so the text is returned as it is.
    if (from.empty())
        return std::string(s);
    bool all = flags & rfReplaceAll;
    bool nocase = flags & rfIgnoreCase;
    std::string out;
    std::size_t i = 0;
    while (i <= s.size()) {
        std::size_t p = nocase ? FindNoCase(s, from, i) : s.find(from, i);
        if (p == std::string_view::npos)
            break;
        out.append(s.substr(i, p - i));
        out.append(to);
        i = p + from.size();
        if (!all)
            break;
    }
    // Adds what follows the last match, or the whole text when there was none.
    if (i <= s.size())
        out.append(s.substr(i));
    return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    return StringReplace(s, from, to, rfReplaceAll);
}

std::string StringOfChar(char c, int count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string();
}

std::string LeftStr(std::string_view s, int count) {
    if (count <= 0)
        return {};
    return std::string(s.substr(0, static_cast<std::size_t>(count)));
}

std::string RightStr(std::string_view s, int count) {
    if (count <= 0)
        return {};
    // The count is limited first, so the subtraction below cannot go under zero.
    std::size_t n = std::min(static_cast<std::size_t>(count), s.size());
    return std::string(s.substr(s.size() - n));
}

// PadLeft("7", 3, '0') is "007". A zero or negative width changes nothing.
std::string PadLeft(std::string_view s, int width, char fill) {
    std::string r(s);
    if (width > static_cast<int>(r.size()))
        r.insert(0, static_cast<std::size_t>(width) - r.size(), fill);
    return r;
}

std::string PadRight(std::string_view s, int width, char fill) {
    std::string r(s);
    if (width > static_cast<int>(r.size()))
        r.append(static_cast<std::size_t>(width) - r.size(), fill);
    return r;
}

std::string QuotedStr(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        r.push_back(c);
        if (c == '\'')
            r.push_back('\'');
    }
    r.push_back('\'');
    return r;
}

// The tail is added after the loop even when empty, so a non-empty text with n delimiters gives n
// + 1 pieces: "a;;b;" becomes "a", "", "b" and "". Each delimiter character splits by itself; they
// are not matched as a sequence.
std::vector<std::string> SplitString(std::string_view s, std::string_view delimiters) {
    std::vector<std::string> out;
    if (s.empty())
        return out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (delimiters.find(s[i]) != std::string_view::npos) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    out.emplace_back(s.substr(start));
    return out;
}

// Empty lines in the middle are kept: "a", two CR LF pairs and "b" give "a", "" and "b".
std::vector<std::string> SplitLines(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0, i = 0;
    while (i < s.size()) {
        if (s[i] == '\r' || s[i] == '\n') {
            out.emplace_back(s.substr(start, i - start));
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            // i stands on the last character of the line end, so this skips it and starts the next
            // line; a CR LF pair counts once thanks to the step above.
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < s.size())
        out.emplace_back(s.substr(start));
    return out;
}

// The separator goes between lines, so a final line end dropped by SplitLines does not come back
// here.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out.append(separator);
        out.append(lines[i]);
    }
    return out;
}

bool IsDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Drops the other characters without an error: "12.345-6" gives "123456", and a text without
// digits gives an empty one.
std::string OnlyDigits(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9')
            r.push_back(c);
    return r;
}

std::string Format(std::string_view format, std::initializer_list<Variant> args) {
    return FormatImpl(format, args.begin(), args.size());
}

std::string Format(std::string_view format, const std::vector<Variant>& args) {
    return FormatImpl(format, args.data(), args.size());
}

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    // Just a first guess at the size, since a byte from 0x80 up takes two or three bytes in UTF-8;
    // the string grows if needed.
    out.reserve(s.size() + s.size() / 4);
    for (char c : s)
        AppendUtf8(out, CodePointOf(static_cast<uchar>(c)));
    return out;
}

// Decodes one sequence at a time, checks it and looks for its Windows-1252 byte. A valid character
// without such a byte gives one "?" for the whole sequence, whereas a broken sequence gives "?"
// for its first byte and decoding resumes at the next: 0xC3 0x41 becomes "?A".
std::string Utf8ToCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        uchar c = static_cast<uchar>(s[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        int len = 0;
        // min is the smallest code point that needs this many bytes; it serves to refuse longer
        // encodings of smaller values.
        char32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        // len stays 0 for a byte that cannot start a sequence, such as a stray continuation byte.
        // The length test keeps the loop below from reading past the end of a truncated text.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            uchar cc = static_cast<uchar>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, values above the Unicode limit and surrogates. For instance 0xC0
        // 0x80 decodes to 0, which is below 0x80.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // One "?" per byte that does not start a valid sequence.
            out.push_back('?');
            ++i;
            continue;
        }
        int b = ByteOf(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Replaces byte for byte, so the length, and with it a column layout made by padding, stays the
// same. ASCII passes unchanged.
std::string Cp1252ToCp850(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        uchar c = static_cast<uchar>(ch);
        if (c >= 0x80) {
            uchar m = kTo850[c - 0x80];
            // 0 in the table marks a character without a form, so it must not reach the output as
            // a NUL byte.
            ch = m ? static_cast<char>(m) : '?';
        }
    }
    return out;
}

} // namespace plat
