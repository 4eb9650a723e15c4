#pragma once
// Numbers as text with the system's settings (Brazilian by default), never the C locale.
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The process's regional settings. Tests change them with ScopedFormatSettings.
struct FormatSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::string timeAMString = "AM";
    std::string timePMString = "PM";
    std::string currencyString = "R$";
    int currencyFormat = 2;     // "R$ 1"
    int negCurrFormat = 9;      // "-R$ 1"
    int currencyDecimals = 2;
    // Two-digit years fall in the 100 years that end this many years after the current year.
    int twoDigitYearCenturyWindow = 50;
    std::string shortMonthNames[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                       "jul", "ago", "set", "out", "nov", "dez"};
    std::string longMonthNames[12] = {"janeiro", "fevereiro", "março",    "abril",
                                      "maio",    "junho",     "julho",    "agosto",
                                      "setembro", "outubro",  "novembro", "dezembro"};
    // Sunday first.
    std::string shortDayNames[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    std::string longDayNames[7] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                   "quinta-feira", "sexta-feira",   "sábado"};
};

// The settings every routine without an explicit settings argument uses.
FormatSettings& DefaultFormatSettings();

// Replaces the process's settings for a scope (tests).
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const FormatSettings& settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings saved_;
};

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format: 15 significant digits, shortest form; the exponent form from 1E15 up and
// below 1E-4 ("1E15", "1E-5", "0,0001"); "NAN", "INF", "-INF".
std::string FloatToStr(double value);
std::string FloatToStr(double value, const FormatSettings& settings);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const FormatSettings& settings);

// Masks: "0" digit, "#" optional digit, "." decimal point, "," thousands, "E+"/"E-" exponent,
// '...' and "..." literals, up to three ";" sections (positive;negative;zero). The value is
// taken as its 18-significant-digit decimal expansion and rounded half away from zero. A value
// that rounds to zero is written without a sign, through the zero section when there is one.
// Values from 1E18 up are written in the general form.
std::string FormatFloat(std::string_view mask, double value);
std::string FormatFloat(std::string_view mask, double value, const FormatSettings& settings);
// Currency values carry four decimals; the value is rounded to them first.
std::string FormatCurr(std::string_view mask, double value);
std::string FormatCurr(std::string_view mask, double value, const FormatSettings& settings);

// Raise EConvertError "'x' is not a valid floating point value" / "'x' is not a valid integer value".
double StrToFloat(std::string_view text);
double StrToFloat(std::string_view text, const FormatSettings& settings);
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double& value);
bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings);
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int fallback);
bool TryStrToInt(std::string_view text, int& value);
std::int64_t StrToInt64(std::string_view text);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

std::string IntToStr(int value);
std::string IntToStr(long value);
std::string IntToStr(long long value);
std::string IntToStr(unsigned value);
std::string IntToStr(unsigned long value);
std::string IntToStr(unsigned long long value);
// Upper-case hexadecimal, zero-filled to at least `digits`. A 32-bit value is written as its
// 32-bit pattern (-1 is "FFFFFFFF"), a 64-bit one as its 64-bit pattern.
std::string IntToHex(int value, int digits);
std::string IntToHex(unsigned value, int digits);
std::string IntToHex(long value, int digits);
std::string IntToHex(long long value, int digits);
std::string IntToHex(unsigned long value, int digits);
std::string IntToHex(unsigned long long value, int digits);

// Half to even, like the original's Round.
std::int64_t Round(double value);
// Toward zero.
std::int64_t Trunc(double value);
double Frac(double value);
double Int(double value);
// Rounds to 10^digit (digit -2: hundredths), half to even.
double RoundTo(double value, int digit);
// Rounds to 10^digit, half away from zero.
double SimpleRoundTo(double value, int digit = -2);
// epsilon 0: max(min(|a|, |b|) * 1E-12, 1E-12).
bool SameValue(double a, double b, double epsilon = 0);
// epsilon 0: 1E-12.
bool IsZero(double value, double epsilon = 0);

} // namespace plat
