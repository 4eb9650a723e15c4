/*
 * Turns numbers into text and text into numbers under a FormatSettings that holds the separators
 * and the currency layout. Floating-point output is first expanded to decimal digits, then rounded
 * on those digits, then written by looking up the digit of each power of ten, so rounding and
 * layout stay apart. Parsing rests on one float and one integer parser, and the throwing,
 * defaulting and Try forms differ in how they treat a refusal. Overloads without settings read one
 * shared instance, which ScopedFormatSettings replaces and later restores. The rounding and
 * comparison helpers at the end work on the binary values directly.
 */
#include "platform/format/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/base/exception.h"

namespace plat {

namespace {

// Held while ScopedFormatSettings swaps or restores the shared settings. As a local static it is
// built on first use, so it is ready even for a call made during static initialization.
std::mutex& SettingsMutex() {
    static std::mutex m;
    return m;
}

// A finite value as decimal digits: value = 0.digits x 10^exponent, no trailing zeros; no
// digits means zero.
struct Decimal {
    // Set for -0.0 too, so writers combine it with a check that digits remain before they print a
    // minus.
    bool negative = false;
    // 1234.5 is digits 12345 with exponent 4; 0.05 is digit 5 with exponent -1.
    int exponent = 0;
    std::string digits;
};

// The value's decimal expansion to `significant` digits (rounded to nearest on the binary value).
Decimal ToDecimal(double value, int significant) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    // Callers ask for at most 18 significant digits, so the digits, the point and an exponent such
    // as "e+308" fit with room to spare.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             significant - 1);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            d.digits.push_back(c);
    int exp10 = 0;
    std::string_view expText = text.substr(e + 1);
    // std::from_chars takes a leading '-' but not a '+', which to_chars writes for exponents of
    // zero and above.
    if (!expText.empty() && expText[0] == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
    // The scientific form has one digit before the point and Decimal has none, hence the extra
    // one: 1.2345e+03 becomes 0.12345 x 10^4.
    d.exponent = exp10 + 1;
    // Without trailing zeros the length of digits tells where the last nonzero digit stands;
    // GeneralText and ApplySection rely on that to decide how many decimals to write.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digits themselves.
void RoundDigits(Decimal& d, int keep) {
    if (d.digits.empty())
        return;
    // The cut lies more than one place above the first digit, so the value is below a tenth of the
    // rounding unit: 0.0009 to two decimals has exponent -3 and keep -1, and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // keep may be 0 here, and then the first digit decides alone. 0.006 to two decimals has
    // exponent -2 and keep 0; the 6 rounds up, and the carry below yields digit 1 with exponent
    // -1, which is 0.01.
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // The carry ran through every kept digit, so the number gains a place: 999 with exponent 1
        // cut to two digits becomes 00, then 100 with exponent 2, and the strip below leaves 1,
        // which reads as 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent++;
        } else {
            d.digits[static_cast<std::size_t>(i)]++;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Digit of 10^power (power 0 is the units).
char DigitAt(const Decimal& d, int power) {
    int i = d.exponent - 1 - power;
    if (i < 0 || i >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[static_cast<std::size_t>(i)];
}

// Public formatters come here before ToDecimal, because to_chars writes infinities and NaN as
// words that hold no digits to collect. NaN is tested first, since it compares false with 0 and
// would otherwise read as "INF".
std::string NonFinite(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Pads the magnitude and leaves the sign outside the count: -5 with minDigits 2 is "-05", and 5
// with plusSign is "+05".
std::string ExponentText(int exponent, bool plusSign, int minDigits) {
    std::string s;
    if (exponent < 0)
        s.push_back('-');
    else if (plusSign)
        s.push_back('+');
    std::string num = std::to_string(std::abs(exponent));
    if (static_cast<int>(num.size()) < minDigits)
        num.insert(0, static_cast<std::size_t>(minDigits) - num.size(), '0');
    return s + num;
}

// Integer digits of a rounded decimal, "0" when there are none, with optional thousands.
std::string IntegerPart(const Decimal& d, char thousands) {
    std::string s;
    int places = d.exponent > 0 ? d.exponent : 0;
    if (places == 0 || d.digits.empty())
        return "0";
    for (int p = places - 1; p >= 0; --p) {
        s.push_back(DigitAt(d, p));
        // A separator follows each place whose power is a multiple of three, except the units:
        // 1234567 gets one after power 6 and one after power 3. A thousands character of 0 turns
        // grouping off.
        if (thousands && p > 0 && p % 3 == 0)
            s.push_back(thousands);
    }
    return s;
}

std::string GeneralText(double value, int precision, int expDigits, const FormatSettings& fs) {
    if (precision < 2)
        precision = 2;
    if (precision > 18)
        precision = 18;
    Decimal d = ToDecimal(value, precision);
    if (d.digits.empty())
        return "0";
    std::string s = d.negative ? "-" : "";
    // Plain notation covers the values whose integer part fits the precision and that have no more
    // than three zeros after the point. With precision 15, 1E14 is written out and 1E15 is "1E15";
    // 0.0001 stays plain and 0.00001 is "1E-5".
    if (d.exponent > precision || d.exponent < -3) {
        s.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            s.push_back(fs.decimalSeparator);
            s.append(d.digits, 1);
        }
        s.push_back('E');
        s += ExponentText(d.exponent - 1, false, expDigits);
        return s;
    }
    s += IntegerPart(d, 0);
    // Digits remain beyond the units. For 0.05 the exponent is -1 with one digit, so the loop runs
    // from power -1 down to -2 and writes "05".
    if (static_cast<int>(d.digits.size()) > d.exponent) {
        s.push_back(fs.decimalSeparator);
        for (int p = -1; p >= d.exponent - static_cast<int>(d.digits.size()); --p)
            s.push_back(DigitAt(d, p));
    }
    return s;
}

// The text comes back without a sign. isZero reports that rounding left nothing, so the caller can
// drop the minus and show -0.001 with two decimals as "0.00".
std::string FixedText(double value, int precision, int digits, char thousands,
                      const FormatSettings& fs, bool& isZero) {
    if (precision > 18)
        precision = 18;
    if (digits < 0)
        digits = 0;
    if (digits > 18)
        digits = 18;
    Decimal d = ToDecimal(value, 18);
    // Two limits apply and the tighter one wins: total significant digits, and digits after the
    // point. 1234.567 with precision 5 and two digits keeps min(5, 4 + 2) = 5 digits, giving
    // 1234.6, and is then written as "1234.60".
    RoundDigits(d, std::min(precision, d.exponent + digits));
    isZero = d.digits.empty();
    std::string s = IntegerPart(d, thousands);
    if (digits > 0) {
        s.push_back(fs.decimalSeparator);
        for (int p = -1; p >= -digits; --p)
            s.push_back(DigitAt(d, p));
    }
    return s;
}

// Expects an unsigned number, since the layout itself decides where the minus or the parentheses
// go. Layout 2 for positive values, layout 9 for negative ones and values out of range take the
// default branches.
std::string CurrencyText(const std::string& number, bool negative, const FormatSettings& fs) {
    const std::string& c = fs.currencyString;
    if (!negative) {
        switch (fs.currencyFormat) {
        case 0: return c + number;
        case 1: return number + c;
        case 3: return number + " " + c;
        default: return c + " " + number;
        }
    }
    switch (fs.negCurrFormat) {
    case 0: return "(" + c + number + ")";
    case 1: return "-" + c + number;
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    default: return "-" + c + " " + number;
    }
}

// ---- masks ----

struct Section {
    std::size_t begin = 0, end = 0;  // within the mask
};

// Cuts the mask at semicolons outside quotes, so a quoted ';' stays literal; an unclosed quote
// runs to the end. The result holds at least one section, even for an empty mask, so index 0 can
// be used without a check. "0.00;;0" yields the ranges 0-4, 5-5 and 6-7, the middle one empty.
std::vector<Section> SplitSections(std::string_view mask) {
    std::vector<Section> out;
    std::size_t start = 0, i = 0;
    while (i < mask.size()) {
        char c = mask[i];
        if (c == '"' || c == '\'') {
            ++i;
            while (i < mask.size() && mask[i] != c)
                ++i;
            if (i < mask.size())
                ++i;
        } else if (c == ';') {
            out.push_back({start, i});
            start = ++i;
        } else {
            ++i;
        }
    }
    out.push_back({start, mask.size()});
    return out;
}

// Measured before anything is written, because the meaning of a placeholder depends on how many
// follow it. "#,##0.00" has digitCount 6, decimalIndex 4, firstZero 3, lastZero 6 and thousands
// set.
struct SectionShape {
    int digitCount = 0;
    int decimalIndex = -1;  // placeholders before the decimal point
    int firstZero = -1;     // index of the first "0" placeholder
    int lastZero = 0;       // index after the last "0" placeholder
    bool thousands = false;
    bool scientific = false;
};

// Must skip quoted text and exponents just as ApplySection does; if the two disagreed, the
// placeholders counted here would not match those written there.
SectionShape ScanSection(std::string_view s) {
    SectionShape sh;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        switch (c) {
        case ',': sh.thousands = true; ++i; break;
        case '.':
            // The first point fixes the position and later ones are passed over.
            if (sh.decimalIndex < 0)
                sh.decimalIndex = sh.digitCount;
            ++i;
            break;
        case '"':
        case '\'':
            ++i;
            while (i < s.size() && s[i] != c)
                ++i;
            if (i < s.size())
                ++i;
            break;
        case 'e':
        case 'E':
            ++i;
            // An 'e' counts as an exponent just when a sign follows; otherwise it is literal text.
            // The zeros after the sign are consumed here so they are not taken for digit
            // placeholders: "0.00E+00" has digitCount 3.
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
                sh.scientific = true;
                ++i;
                while (i < s.size() && s[i] == '0')
                    ++i;
            }
            break;
        case '#': sh.digitCount++; ++i; break;
        case '0':
            if (sh.firstZero < 0)
                sh.firstZero = sh.digitCount;
            sh.digitCount++;
            sh.lastZero = sh.digitCount;
            ++i;
            break;
        default: ++i; break;
        }
    }
    // Without a point all placeholders are integer places.
    if (sh.decimalIndex < 0)
        sh.decimalIndex = sh.digitCount;
    return sh;
}

bool SectionEmpty(std::string_view mask, const Section& s) { return s.end <= s.begin && s.begin <= mask.size(); }

// Writes `d` (already rounded) through one mask section.
std::string ApplySection(std::string_view s, const SectionShape& sh, Decimal d, bool withSign,
                         const FormatSettings& fs) {
    std::string out;
    if (withSign)
        out.push_back('-');

    int exponentShown = 0;
    if (sh.scientific) {
        // The mantissa is shifted to fill the integer placeholders and the exponent makes up the
        // difference. 12345 through "0.00E+00" arrives rounded to 123 with exponent 5; with
        // decimalIndex 1 it shows exponent 4, giving "1.23E+04".
        exponentShown = d.digits.empty() ? 0 : d.exponent - sh.decimalIndex;
        d.exponent = sh.decimalIndex;
    }
    // Places: integer placeholders count down from decimalIndex to 1, decimal ones from 0 down.
    int intPlaces = d.digits.empty() ? 0 : std::max(d.exponent, 0);
    // Integer places from the first '0' down to the units are written even where the value has no
    // digit: "000" forces 3 places, so 5 becomes "005".
    int forcedInt = sh.firstZero < 0 ? 0 : std::max(sh.decimalIndex - sh.firstZero, 0);
    int forcedDec = std::min(sh.decimalIndex - sh.lastZero, 0);  // decimal places > this are forced
    // A place p stands for power p - 1, so the value's last digit sits just above this number: 1.5
    // gives 1 - 2 = -1, and place 0 holds the 5. With no digits the value 1 leaves the choice to
    // forcedDec.
    int lowestDigit = d.digits.empty() ? 1 : d.exponent - static_cast<int>(d.digits.size());
    // The lower limit wins, so decimals appear when a '0' demands them or the value still has
    // digits. 1.5 through "0.00##" has limits -2 and -1 and is written with two decimals.
    int decLimit = std::min(forcedDec, lowestDigit);  // decimal places > this are written
    bool thousands = sh.thousands && !sh.scientific;

    int place = sh.decimalIndex;
    bool first = true;
    bool decimalWritten = false;
    auto putInteger = [&](int p) {
        out.push_back(DigitAt(d, p - 1));
        if (thousands && p > 1 && (p - 1) % 3 == 0)
            out.push_back(fs.thousandSeparator);
    };
    auto putPlaceholder = [&]() {
        if (first) {
            first = false;
            // The first placeholder also writes the integer digits for which the mask has no room,
            // so large values are not cut. 12345 through "00-00" writes the 1 here, then 2 and 3,
            // the literal '-', then 4 and 5: "123-45".
            for (int p = intPlaces; p > sh.decimalIndex; --p)
                putInteger(p);
        }
        if (place > 0) {
            // A '#' above the value's highest digit writes nothing.
            if (place <= intPlaces || place <= forcedInt)
                putInteger(place);
        } else if (place > decLimit) {
            // The separator waits for the first decimal that is really written, so 5 through
            // "0.##" is "5" with no dangling point.
            if (!decimalWritten) {
                out.push_back(fs.decimalSeparator);
                decimalWritten = true;
            }
            out.push_back(DigitAt(d, place - 1));
        }
        --place;
    };

    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        switch (c) {
        case '#':
        case '0': putPlaceholder(); ++i; break;
        // Both marks were read by ScanSection; the separators are written where the digit places
        // call for them, not where they stand in the mask.
        case '.':
        case ',': ++i; break;
        case '"':
        case '\'': {
            ++i;
            while (i < s.size() && s[i] != c)
                out.push_back(s[i++]);
            if (i < s.size())
                ++i;
            break;
        }
        case 'e':
        case 'E':
            // Tests for the same sign as ScanSection, and an 'e' without one goes out as text. The
            // count of zeros is the minimum width of the exponent, capped at four.
            if (sh.scientific && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                bool plus = s[i + 1] == '+';
                i += 2;
                int zeros = 0;
                while (i < s.size() && s[i] == '0') {
                    ++zeros;
                    ++i;
                }
                out.push_back(c);
                out += ExponentText(exponentShown, plus, std::min(zeros, 4));
            } else {
                out.push_back(c);
                ++i;
            }
            break;
        default: out.push_back(c); ++i; break;
        }
    }
    return out;
}

// Checks the syntax by hand and rebuilds the number in buf with '.' as decimal point, the form
// std::from_chars expects whatever the settings say. value is written just on success, so callers
// may keep their own content there.
bool ParseFloat(std::string_view text, double& value, const FormatSettings& fs) {
    std::size_t b = 0, e = text.size();
    // The cast matters where char is signed: bytes from 128 up would be negative and would be
    // trimmed as if they were blanks.
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    std::string_view t = text.substr(b, e - b);
    std::string buf;
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    int mantDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        buf.push_back(t[i++]);
        ++mantDigits;
    }
    if (i < t.size() && t[i] == fs.decimalSeparator) {
        buf.push_back('.');
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            buf.push_back(t[i++]);
            ++mantDigits;
        }
    }
    // One digit on either side of the separator is enough, so "5" plus a separator passes and a
    // lone separator does not.
    if (mantDigits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        buf.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            buf.push_back(t[i++]);
        int expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            buf.push_back(t[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over refuses the text, thousand separators included: with ',' as decimal
    // separator, "1.234,5" stops at the point.
    if (i != t.size())
        return false;
    double v = 0;
    auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    // from_chars reports both ends of the range with this one error and leaves v unchanged, so the
    // exponent's sign in buf tells them apart: 1e-400 reads as 0 and 1e400 is refused.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a number we can hold.
        if (buf.find('e') != std::string::npos && buf.find("e-") != std::string::npos)
            v = 0;
        else
            return false;
    } else if (res.ec != std::errc() || res.ptr != buf.data() + buf.size()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

// Decimal or "$"/"0x" hexadecimal, leading blanks allowed; hex wraps at `bits` like the original.
bool ParseInt(std::string_view t, std::int64_t& value, std::int64_t min, std::int64_t max, int bits) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or a hex prefix alone, like empty text, is no number.
    if (i >= t.size())
        return false;
    if (hex) {
        std::uint64_t u = 0;
        int n = 0;
        for (; i < t.size(); ++i) {
            char c = t[i];
            int dv;
            if (c >= '0' && c <= '9') dv = c - '0';
            else if (c >= 'a' && c <= 'f') dv = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') dv = c - 'A' + 10;
            else return false;
            // Leading zeros do not count towards the width, so "$00000000FF" still fits 32 bits;
            // from the first nonzero digit on, at most bits / 4 digits are accepted.
            if (u == 0 && dv == 0)
                continue;
            if (++n > bits / 4)
                return false;
            u = (u << 4) | static_cast<std::uint64_t>(dv);
        }
        // Hex digits give a bit pattern, so at 32 bits "$FFFFFFFF" is -1; min and max play no part
        // on this path.
        std::int64_t s = bits == 32 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(u))
                                    : static_cast<std::int64_t>(u);
        value = negative ? -s : s;
        return true;
    }
    std::uint64_t u = 0;
    // The magnitude of min is one more than max can hold, so one is added before negating and
    // given back in unsigned arithmetic. For int this makes the limit 2147483648 with a minus and
    // 2147483647 without.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(min + 1)) + 1
                                         : static_cast<std::uint64_t>(max);
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c < '0' || c > '9')
            return false;
        unsigned dv = static_cast<unsigned>(c - '0');
        // Tested before the multiplication, so u cannot wrap. At 214748364 with next digit 8 the
        // positive limit gives 2147483639 / 10 = 214748363 and refuses; the negative one gives
        // 214748364 and accepts.
        if (u > (limit - dv) / 10)
            return false;
        u = u * 10 + dv;
    }
    // Negated while unsigned, since the magnitude of the smallest value does not fit the signed
    // type.
    value = negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
    return true;
}

} // namespace

// Hands out a reference to the one shared instance, so an assignment through it changes every
// later call that names no settings.
FormatSettings& DefaultFormatSettings() {
    static FormatSettings settings;
    return settings;
}

ScopedFormatSettings::ScopedFormatSettings(const FormatSettings& settings) {
    // The lock covers the swap and not the object's lifetime, so scopes can nest in one thread
    // without blocking. They must end in reverse order, because each puts back what it found.
    std::lock_guard<std::mutex> lock(SettingsMutex());
    saved_ = DefaultFormatSettings();
    DefaultFormatSettings() = settings;
}

ScopedFormatSettings::~ScopedFormatSettings() {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    DefaultFormatSettings() = saved_;
}

std::string FloatToStr(double value) { return FloatToStr(value, DefaultFormatSettings()); }

std::string FloatToStr(double value, const FormatSettings& settings) {
    if (!std::isfinite(value))
        return NonFinite(value);
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3".
    return GeneralText(value, 15, 0, settings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, DefaultFormatSettings());
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const FormatSettings& fs) {
    if (!std::isfinite(value))
        return NonFinite(value);
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    switch (format) {
    case ffGeneral: return GeneralText(value, precision, std::clamp(digits, 0, 4), fs);
    case ffExponent: {
        Decimal d = ToDecimal(value, 18);
        RoundDigits(d, precision);
        std::string s = (d.negative && !d.digits.empty()) ? "-" : "";
        std::string mant = d.digits;
        // Pads the mantissa to the full precision, because Decimal drops trailing zeros: 1.5 with
        // precision 4 and two exponent digits is "1.500E+00". Zero has no digits at all and
        // becomes all zeros here.
        mant.resize(static_cast<std::size_t>(precision), '0');
        s.push_back(mant[0]);
        if (precision > 1) {
            s.push_back(fs.decimalSeparator);
            s.append(mant, 1);
        }
        s.push_back('E');
        s += ExponentText(d.digits.empty() ? 0 : d.exponent - 1, true, std::clamp(digits, 0, 4));
        return s;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        Decimal probe = ToDecimal(value, 18);
        // An integer part longer than the precision cannot be shown honestly in fixed form, so the
        // general form takes over: 123456 with precision 4 becomes "1.235E5".
        if (probe.exponent > precision && !probe.digits.empty())
            return GeneralText(value, precision, 0, fs);
        bool zero = false;
        std::string number = FixedText(value, precision, digits,
                                       format == ffFixed ? 0 : fs.thousandSeparator, fs, zero);
        // Decided after rounding, so a value that rounds to nothing carries no minus.
        bool negative = probe.negative && !zero;
        if (format == ffCurrency)
            return CurrencyText(number, negative, fs);
        return negative ? "-" + number : number;
    }
    }
    return GeneralText(value, precision, 0, fs);
}

std::string FormatFloat(std::string_view mask, double value) {
    return FormatFloat(mask, value, DefaultFormatSettings());
}

namespace {

// Formats a value given as its decimal digits (already rounded as far as the caller wants).
std::string FormatDecimal(std::string_view mask, const Decimal& value, const FormatSettings& fs) {
    std::vector<Section> sections = SplitSections(mask);
    auto sectionText = [&](std::size_t i) {
        return mask.substr(sections[i].begin, sections[i].end - sections[i].begin);
    };
    auto usable = [&](std::size_t i) { return i < sections.size() && !SectionEmpty(mask, sections[i]); };

    bool isZero = value.digits.empty();
    bool negative = value.negative && !isZero;
    // Sections stand for positive, negative and zero values in that order; one that is absent or
    // empty falls back to the first.
    std::size_t index = 0;
    if (isZero && usable(2))
        index = 2;
    else if (negative && usable(1))
        index = 1;

    // Each section has its own number of decimals, so every pass starts again from the unrounded
    // value and rounds a fresh copy.
    auto render = [&](std::size_t idx, bool& zero) {
        std::string_view s = sectionText(idx);
        SectionShape sh = ScanSection(s);
        Decimal d = value;
        // A scientific section rounds to its count of significant digits, any other to its count
        // of decimals: 1234.567 through "0.00" keeps 4 + 2 digits and becomes 1234.57.
        if (sh.scientific)
            RoundDigits(d, std::max(sh.digitCount, 1));
        else
            RoundDigits(d, d.exponent + (sh.digitCount - sh.decimalIndex));
        zero = d.digits.empty();
        // A value that rounds to zero is written without a sign.
        return ApplySection(s, sh, d, idx == 0 && negative && !zero, fs);
    };

    bool zero = false;
    std::string out = render(index, zero);
    // The section was chosen before rounding. If rounding then leaves zero, the zero section takes
    // over, or else the first one: -0.001 through "0.00;(0.00)" is "0.00" and not "(0.00)".
    if (zero && !isZero && index != 2) {
        if (usable(2))
            out = render(2, zero);
        else if (index != 0)
            out = render(0, zero);
    }
    return out;
}

} // namespace

std::string FormatFloat(std::string_view mask, double value, const FormatSettings& fs) {
    if (!std::isfinite(value))
        return NonFinite(value);
    if (mask.empty())
        return FloatToStr(value, fs);
    // Past 18 integer digits a mask has nothing left to place; the general form is used.
    if (std::fabs(value) >= 1E18) {
        std::vector<Section> sections = SplitSections(mask);
        std::size_t index = value < 0 && sections.size() > 1 && !SectionEmpty(mask, sections[1]) ? 1 : 0;
        // A scientific section still goes through the mask, since its exponent absorbs the size.
        // The index follows the choice FormatDecimal makes; a value this large cannot need the
        // zero section.
        if (!ScanSection(mask.substr(sections[index].begin, sections[index].end - sections[index].begin)).scientific)
            return FloatToStr(value, fs);
    }
    return FormatDecimal(mask, ToDecimal(value, 18), fs);
}

std::string FormatCurr(std::string_view mask, double value) {
    return FormatCurr(mask, value, DefaultFormatSettings());
}

// A currency value is an exact four-decimal number, so the mask rounds those digits and not
// the binary value's expansion (1.005 with "0.00" is 1,01).
std::string FormatCurr(std::string_view mask, double value, const FormatSettings& settings) {
    if (!std::isfinite(value))
        return NonFinite(value);
    if (mask.empty())
        return FloatToStr(value, settings);
    Decimal d = ToDecimal(value, 18);
    // Restores the four-decimal amount before the mask rounds again. 1.005 expands to
    // 1.00499999999999989; five digits make it 1.0050, and "0.00" then sees a 5 and rounds up to
    // 1.01. FormatFloat skips this step and gives 1.00.
    RoundDigits(d, d.exponent + 4);
    return FormatDecimal(mask, d, settings);
}

double StrToFloat(std::string_view text) { return StrToFloat(text, DefaultFormatSettings()); }

double StrToFloat(std::string_view text, const FormatSettings& settings) {
    double v = 0;
    if (!ParseFloat(text, v, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view text, double fallback) {
    double v = 0;
    return ParseFloat(text, v, DefaultFormatSettings()) ? v : fallback;
}

// On failure value keeps what it held.
bool TryStrToFloat(std::string_view text, double& value) {
    return ParseFloat(text, value, DefaultFormatSettings());
}

bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings) {
    return ParseFloat(text, value, settings);
}

bool TryStrToInt(std::string_view text, int& value) {
    std::int64_t v = 0;
    // Parsed into 64 bits with the limits of int, and hex is held to 32 bits; value is assigned
    // after success.
    if (!ParseInt(text, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 32))
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view text) {
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view text, int fallback) {
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    return ParseInt(text, value, std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max(), 64);
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
    std::int64_t v = 0;
    return TryStrToInt64(text, v) ? v : fallback;
}

std::string IntToStr(int value) { return std::to_string(value); }
std::string IntToStr(long value) { return std::to_string(value); }
std::string IntToStr(long long value) { return std::to_string(value); }
std::string IntToStr(unsigned value) { return std::to_string(value); }
std::string IntToStr(unsigned long value) { return std::to_string(value); }
std::string IntToStr(unsigned long long value) { return std::to_string(value); }

namespace {
std::string HexText(std::uint64_t u, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    // The body runs at least once, so zero gives "0".
    do {
        s.insert(s.begin(), hex[u & 15]);
        u >>= 4;
    } while (u);
    // digits is a minimum width and never cuts: 255 with 4 is "00FF", 4096 with 2 is "1000".
    if (static_cast<int>(s.size()) < digits)
        s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
    return s;
}
} // namespace

std::string IntToHex(int value, int digits) {
    // Converted at 32 bits first, so -1 is eight F's; a direct cast to 64 bits would extend the
    // sign and give sixteen.
    return HexText(static_cast<std::uint32_t>(value), digits);
}
std::string IntToHex(unsigned value, int digits) { return HexText(value, digits); }
std::string IntToHex(long value, int digits) {
    // long is 32 or 64 bits wide depending on the platform; going through int64_t makes -1 sixteen
    // F's on both.
    return HexText(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), digits);
}
std::string IntToHex(long long value, int digits) {
    return HexText(static_cast<std::uint64_t>(value), digits);
}
std::string IntToHex(unsigned long value, int digits) { return HexText(value, digits); }
std::string IntToHex(unsigned long long value, int digits) { return HexText(value, digits); }

namespace {
// Beyond 64 bits there is no integer to give; the original failed the same way.
void CheckIntegerRange(double value) {
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // throws. The upper bound is excluded because 2^63 is an exact double but one more than
    // int64_t can hold.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        throw Exception("Invalid floating point operation");
}
} // namespace

std::int64_t Round(double value) {
    CheckIntegerRange(value);
    double f = std::floor(value);
    double diff = value - f;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3,
    // which is odd, so one is added and the result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0))
        f += 1;
    return static_cast<std::int64_t>(f);
}

std::int64_t Trunc(double value) {
    CheckIntegerRange(value);
    return static_cast<std::int64_t>(std::trunc(value));
}

double Frac(double value) { return value - std::trunc(value); }

double Int(double value) { return std::trunc(value); }

namespace {
long double Pow10(int n) {
    long double r = 1;
    for (int i = 0; i < std::abs(n); ++i)
        r *= 10;
    return n < 0 ? 1 / r : r;
}

// Scales so that the rounding unit becomes 1, in extended precision like the original.
double RoundScaled(double value, int digit, bool halfEven) {
    // digit is the power of ten to round to: -2 means hundredths, 2 means hundreds. The scale is a
    // positive power in both cases, so decimals are multiplied by 100 and not divided by 0.01,
    // which has no exact binary form.
    long double scale = Pow10(std::abs(digit));
    long double x = digit < 0 ? static_cast<long double>(value) * scale
                              : static_cast<long double>(value) / scale;
    long double r;
    if (halfEven) {
        long double f = std::floor(x);
        long double diff = x - f;
        // 1250 to hundreds scales to 12.5, a tie that goes to the even 12 and returns 1200.
        r = (diff > 0.5L || (diff == 0.5L && std::fmod(f, 2.0L) != 0)) ? f + 1 : f;
    } else {
        // Ties move away from zero on both sides: 12.5 becomes 13 and -12.5 becomes -13.
        r = x < 0 ? std::trunc(x - 0.5L) : std::trunc(x + 0.5L);
    }
    long double result = digit < 0 ? r / scale : r * scale;
    return static_cast<double>(result);
}
} // namespace

double RoundTo(double value, int digit) { return RoundScaled(value, digit, true); }

double SimpleRoundTo(double value, int digit) { return RoundScaled(value, digit, false); }

bool SameValue(double a, double b, double epsilon) {
    // An epsilon of 0 asks for a tolerance relative to the smaller magnitude, but never below
    // 1E-12, so values near zero can still match. Around 1000000 it is 1E-6.
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1E-12, 1E-12);
    if (a > b)
        return a - b <= epsilon;
    return b - a <= epsilon;
}

bool IsZero(double value, double epsilon) {
    // Here 0 selects a fixed tolerance, as zero offers no magnitude to scale by; the limit itself
    // still counts as zero.
    if (epsilon == 0)
        epsilon = 1E-12;
    return std::fabs(value) <= epsilon;
}

} // namespace plat
