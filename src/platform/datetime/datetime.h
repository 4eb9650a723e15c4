#pragma once
// Dates and times as the original kept them: days since 30/12/1899, the time of day as the
// fraction; 0 is the "empty" date. Before 1899 the fraction still counts the time of day, away
// from zero (-1.25 is 29/12/1899 06:00).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format/format.h"

namespace plat {

struct TDateTime {
    double value = 0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : value(v) {}

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.value <=> b.value; }
    friend constexpr TDateTime operator+(TDateTime a, double days) { return TDateTime(a.value + days); }
    friend constexpr TDateTime operator-(TDateTime a, double days) { return TDateTime(a.value - days); }
    // Difference in days.
    friend constexpr double operator-(TDateTime a, TDateTime b) { return a.value - b.value; }
    constexpr TDateTime& operator+=(double days) { value += days; return *this; }
    constexpr TDateTime& operator-=(double days) { value -= days; return *this; }
};

// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, TDateTime& result);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
// Rounded to the nearest millisecond.
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& millisecond);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& millisecond);

TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);
int MilliSecondOf(TDateTime dt);
// 1 Sunday .. 7 Saturday.
int DayOfWeek(TDateTime dt);

TDateTime IncDay(TDateTime dt, int days = 1);
// Keeps the day, clamped to the length of the target month.
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncHour(TDateTime dt, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, std::int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, std::int64_t milliseconds = 1);
// Whole units between, never negative.
int DaysBetween(TDateTime a, TDateTime b);
std::int64_t HoursBetween(TDateTime a, TDateTime b);
std::int64_t MinutesBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
int DaysInMonth(TDateTime dt);
// The last day of the month at 23:59:59.999.
TDateTime EndOfTheMonth(TDateTime dt);
TDateTime StartOfTheMonth(TDateTime dt);

// The process clock: the system's local time unless a test set it.
class Clock {
public:
    static void Set(TDateTime now);
    static void Reset();
    static bool IsSet();
};

// Sets the clock for a scope and restores what was there before.
class ScopedClock {
public:
    explicit ScopedClock(TDateTime now);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    bool wasSet_;
    TDateTime saved_;
};

TDateTime Now();
TDateTime Date();
TDateTime Time();

// Patterns: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm, "/" and ":" as the settings' separators, '...' and "..." copied.
std::string FormatDateTime(std::string_view pattern, TDateTime dt);
std::string FormatDateTime(std::string_view pattern, TDateTime dt, const FormatSettings& settings);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);
// The time is left out at midnight.
std::string DateTimeToStr(TDateTime dt);

// Raise EConvertError "'x' is not a valid date" / "... time" / "... date and time".
// Dates are day, month and year in the order of the short date format, parted by the date
// separator; without a year, the current one. A year of one or two digits falls within the 100
// years that end `twoDigitYearCenturyWindow` (50) years after the clock's current year: in 2026
// "76".."99" are 1976..1999 and "00".."75" are 2000..2075. Times are h:n[:s[,fraction]] with
// an optional AM/PM.
TDateTime StrToDate(std::string_view text);
TDateTime StrToDate(std::string_view text, const FormatSettings& settings);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings);
bool TryStrToDate(std::string_view text, TDateTime& result);
bool TryStrToDate(std::string_view text, TDateTime& result, const FormatSettings& settings);
bool TryStrToTime(std::string_view text, TDateTime& result);
bool TryStrToDateTime(std::string_view text, TDateTime& result);
bool TryStrToDateTime(std::string_view text, TDateTime& result, const FormatSettings& settings);
TDateTime StrToDateDef(std::string_view text, TDateTime fallback);
TDateTime StrToDateTimeDef(std::string_view text, TDateTime fallback);

// DOS file time (2 s resolution): date in the high word, time in the low word.
std::int32_t DateTimeToFileDate(TDateTime dt);
TDateTime FileDateToDateTime(std::int32_t fileDate);

// Offset of the machine's local time from UTC at a local date-time, in minutes (-180 in Brasília).
int LocalUtcOffsetMinutes(TDateTime local);
TDateTime LocalToUtc(TDateTime local);
TDateTime UtcToLocal(TDateTime utc);

// Seconds since 1970-01-01 00:00 UTC.
std::int64_t DateTimeToUnix(TDateTime dt, bool inputIsUtc = true);
TDateTime UnixToDateTime(std::int64_t seconds, bool returnUtc = true);

// "2024-03-05T14:03:07.250-03:00" with the local offset; milliseconds only when asked.
std::string DateTimeToIso8601(TDateTime local, bool withMilliseconds = true);
// A date-time as written and its offset; hasOffset false when the text names none ("Z" is 0).
struct Iso8601Value {
    TDateTime dateTime;
    bool hasOffset = false;
    int offsetMinutes = 0;
};
bool TryParseIso8601(std::string_view text, Iso8601Value& result);
// Raises EConvertError "'x' is not a valid ISO 8601 date and time".
Iso8601Value ParseIso8601(std::string_view text);
// To the machine's local time; a text without an offset is taken as local already.
TDateTime Iso8601ToDateTime(std::string_view text);
bool TryIso8601ToDateTime(std::string_view text, TDateTime& result);

} // namespace plat

using TDateTime = plat::TDateTime;
