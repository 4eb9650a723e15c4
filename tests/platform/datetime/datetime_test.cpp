/*
 * Checks the date and time library against fixed expected values: encoding and decoding, calendar
 * arithmetic, formatting, parsing, DOS file times, ISO 8601 and Unix time. Most cases start from
 * one shared sample moment and compare the result with a second value built by the encoders, so a
 * fault in encoding can surface in many tests; the first test therefore pins the encoders to plain
 * numbers. Results that depend on the time zone, the separators or the current time are tested
 * under scope guards, which must stay alive until the last expectation that needs them.
 */
#include "platform/datetime/datetime.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exception.h"

using namespace plat;

namespace {

// Runs a test body in a fixed time zone and restores the previous one.
class ScopedTimeZone {
public:
    // The old value is copied into a string before TZ is overwritten, because setenv may
    // invalidate the pointer getenv returned.
    explicit ScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own zone data, and not every conversion function reads TZ again
        // by itself, so the change is applied here at once.
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one: the two can mean different zones, so the destructor
    // must remove the variable in the first case and not set it to "".
    bool had_ = false;
    std::string old_;
};

// A Tuesday, day 45356 plus about 0.5855 of a day. The 250 ms are there so that a function that
// drops or rounds milliseconds gives a visibly different result.
const TDateTime kSample = EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);

TEST(DateTimeTest, EncodingFollowsTheDayCountFrom1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30).value, 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).value, 2);
    EXPECT_EQ(EncodeDate(2024, 3, 5).value, 45356);
    EXPECT_EQ(EncodeDate(1899, 12, 29).value, -1);
    EXPECT_EQ(EncodeDate(1, 1, 1).value, -693593);
    // A quarter of a day is exact in binary, so exact comparison is sound here.
    EXPECT_EQ(EncodeTime(6, 0, 0, 0).value, 0.25);
    // Before the date 0 the time of day is counted away from zero.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).value, -1.25);
    int y, m, d, h, n, s, z;
    // The whole part, cut toward zero, is the day (-1) and the size of the fraction is the time
    // (0.25, 06:00). Rounding down instead would give day -2 and 18:00.
    DecodeDateTime(TDateTime(-1.25), y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{1899, 12, 29, 6, 0, 0, 0}));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
}

TEST(DateTimeTest, InvalidArgumentsRaise) {
    // Each row breaks one rule: 29 February in a common year, a month outside 1 to 12, a year
    // outside 1 to 9999, or a day past the end of a 30-day month.
    const int badDates[][3] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2024, 4, 31}};
    for (const auto& b : badDates) {
        TDateTime r;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], r));
        try {
            EncodeDate(b[0], b[1], b[2]);
            // Reached only when the call did not throw. FAIL returns from the test and throws
            // nothing by default, so the handler below does not swallow it.
            FAIL();
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument to date encode");
        }
    }
    const int badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& b : badTimes) {
        try {
            EncodeTime(b[0], b[1], b[2], b[3]);
            FAIL();
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument to time encode");
        }
    }
}

TEST(DateTimeTest, AValueWithoutDatePartsRaises) {
    // Not a number, both infinities, and finite values far beyond the years 1 to 9999.
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1E15, -1E300};
    for (double v : bad) {
        int y, m, d;
        EXPECT_THROW(DecodeDate(TDateTime(v), y, m, d), Exception) << v;
        EXPECT_THROW(FormatDateTime("dd/mm/yyyy hh:nn:ss", TDateTime(v)), Exception) << v;
    }
    // The last accepted day: 0.99999 of a day is 86399.136 seconds, so the time must be cut to
    // 23:59:59 and not rounded up into the year 10000.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", TDateTime(2958465.99999)), "31/12/9999 23:59:59");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", EncodeDate(1, 1, 1)), "01/01/0001");
}

TEST(DateTimeTest, MillisecondsRoundTripExactly) {
    for (int y : {1900, 1999, 2024, 2099})
        for (int ms = 0; ms < 1000; ms += 7) {
            // The last second of a year is the hardest place: near the year 2099 a double resolves
            // only about a microsecond, so cutting instead of rounding can lose a millisecond, and
            // rounding too far would spill into the next second, day and year.
            TDateTime dt = EncodeDateTime(y, 12, 31, 23, 59, 59, ms);
            int yy, mo, d, h, n, s, z;
            DecodeDateTime(dt, yy, mo, d, h, n, s, z);
            ASSERT_EQ(z, ms);
            ASSERT_EQ(s, 59);
            ASSERT_EQ(yy, y);
        }
    EXPECT_EQ(MilliSecondOf(kSample), 250);
    EXPECT_EQ(FormatDateTime("zzz", IncMilliSecond(kSample, 1)), "251");
}

TEST(DateTimeTest, PartsAndArithmetic) {
    EXPECT_EQ(DateOf(kSample), EncodeDate(2024, 3, 5));
    EXPECT_EQ(TimeOf(kSample), EncodeTime(14, 3, 7, 250));
    EXPECT_EQ(YearOf(kSample), 2024);
    EXPECT_EQ(MonthOf(kSample), 3);
    EXPECT_EQ(DayOf(kSample), 5);
    EXPECT_EQ(DayOfWeek(kSample), 3);                   // Tuesday
    EXPECT_EQ(DayOfWeek(TDateTime(0)), 7);              // Saturday
    // Day -6. A plain remainder by 7 is negative here and must be brought back into 1 to 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // Sunday
    EXPECT_EQ(IncDay(kSample, 30), EncodeDateTime(2024, 4, 4, 14, 3, 7, 250));
    // A day the target month does not have becomes that month's last day.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), -2), EncodeDate(2023, 11, 30));
    EXPECT_EQ(IncMonth(kSample, 12), EncodeDateTime(2025, 3, 5, 14, 3, 7, 250));
    EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29)), EncodeDate(2025, 2, 28));
    EXPECT_EQ(IncHour(kSample, 10), EncodeDateTime(2024, 3, 6, 0, 3, 7, 250));
    EXPECT_EQ(IncMinute(kSample, -3), EncodeDateTime(2024, 3, 5, 14, 0, 7, 250));
    EXPECT_EQ(IncSecond(kSample, 53), EncodeDateTime(2024, 3, 5, 14, 4, 0, 250));
    // Arithmetic across the date 0 keeps the time of day.
    EXPECT_EQ(IncHour(EncodeDateTime(1899, 12, 30, 3, 0, 0, 0), -6), EncodeDateTime(1899, 12, 29, 21, 0, 0, 0));
    // Subtracting 1 from the raw value 0.125 gives -0.875, which reads as 21:00 on day 0. The
    // right result is -1.125, so the day and the time have to be handled apart.
    EXPECT_EQ(IncDay(EncodeDateTime(1899, 12, 30, 3, 0, 0, 0), -1), EncodeDateTime(1899, 12, 29, 3, 0, 0, 0));
    // One second short of two days: each count below keeps whole units only, hence 1 day and 47
    // hours.
    TDateTime a = EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), b = EncodeDateTime(2024, 3, 3, 9, 59, 59, 0);
    EXPECT_EQ(DaysBetween(a, b), 1);
    EXPECT_EQ(DaysBetween(b, a), 1);
    EXPECT_EQ(HoursBetween(a, b), 47);
    EXPECT_EQ(MinutesBetween(a, b), 47 * 60 + 59);
    EXPECT_EQ(SecondsBetween(a, b), (47 * 60 + 59) * 60 + 59);
    EXPECT_EQ(EndOfTheMonth(kSample), EncodeDateTime(2024, 3, 31, 23, 59, 59, 999));
    EXPECT_EQ(StartOfTheMonth(kSample), EncodeDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(b - a, b.value - a.value);
    EXPECT_TRUE(a < b);
}

TEST(DateTimeTest, FormatPatterns) {
    // The table pins the context rules: m means minutes after an hour and months otherwise, quoted
    // text is copied, am/pm switches to the 12-hour clock (00:30 becomes 12:30) and keeps the
    // pattern's case, and an empty pattern acts as "c", which leaves out a midnight time.
    const struct {
        const char* pattern;
        TDateTime dt;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", kSample, "2024-03-05 14:03:07.250"},
        {"dd.mm.yyyy hh:nn:ss", kSample, "05.03.2024 14:03:07"},
        {"dd/mm/yyyy", TDateTime(0), "30/12/1899"},
        {"d/m/yy", kSample, "5/3/24"},
        {"ddd dddd", kSample, "ter terça-feira"},
        {"ddd", EncodeDate(2024, 3, 9), "sáb"},
        {"dddd", EncodeDate(2024, 3, 10), "domingo"},
        {"mmm mmmm", kSample, "mar março"},
        {"mmmm", EncodeDate(2024, 12, 1), "dezembro"},
        {"h:n:s z", EncodeDateTime(2024, 3, 5, 4, 5, 6, 7), "4:5:6 7"},
        {"hh:mm", kSample, "14:03"},         // m after h is minutes
        {"hh'h'mm", kSample, "14h03"},
        {"hh:mm dd/mm", kSample, "14:03 05/03"},
        {"c", kSample, "05/03/2024 14:03:07"},
        {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"\"dia\" dd 'de' mmmm", kSample, "dia 05 de março"},
        {"h:nn am/pm", kSample, "2:03 pm"},
        {"hh:nn AM/PM", EncodeTime(0, 30, 0, 0), "12:30 AM"},
        {"yyyymmddhhnnss", kSample, "20240305140307"},
        {"ddddd", kSample, "05/03/2024"},
        {"t", kSample, "14:03"},
        {"tt", kSample, "14:03:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, c.dt), c.expected) << c.pattern;
    EXPECT_EQ(DateToStr(kSample), "05/03/2024");
    EXPECT_EQ(TimeToStr(kSample), "14:03:07");
    EXPECT_EQ(DateTimeToStr(kSample), "05/03/2024 14:03:07");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(DateTimeToStr(TDateTime(0)), "30/12/1899");
}

TEST(DateTimeTest, SeparatorsComeFromTheSettings) {
    FormatSettings fs;
    fs.dateSeparator = '-';
    fs.timeSeparator = '.';
    // In a pattern, / and : stand for the configured separators, and parsing expects the same
    // ones.
    ScopedFormatSettings scope(fs);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", kSample), "05-03-2024 14.03");
    EXPECT_EQ(StrToDate("05-03-2024"), EncodeDate(2024, 3, 5));
}

TEST(DateTimeTest, ParsesDatesAndTimes) {
    // A date without a year, or with two digits of it, is completed from the current year, so the
    // clock is fixed. With 2026 the window is 1976 to 2075: 75 gives 2075 and 76 gives 1976.
    ScopedClock clock(EncodeDateTime(2026, 6, 15, 10, 0, 0, 0));
    const struct {
        const char* text;
        TDateTime expected;
    } dates[] = {
        {"05/03/2024", EncodeDate(2024, 3, 5)},
        {"5/3/2024", EncodeDate(2024, 3, 5)},
        {" 5/3/2024 ", EncodeDate(2024, 3, 5)},
        {"5/3", EncodeDate(2026, 3, 5)},
        // Two-digit years: the 100 years ending 50 years after the current year (2026).
        {"5/3/24", EncodeDate(2024, 3, 5)},
        {"5/3/75", EncodeDate(2075, 3, 5)},
        {"5/3/76", EncodeDate(1976, 3, 5)},
        {"5/3/98", EncodeDate(1998, 3, 5)},
        {"29/02/2024", EncodeDate(2024, 2, 29)},
    };
    for (const auto& c : dates)
        EXPECT_EQ(StrToDate(c.text), c.expected) << c.text;

    const char* badDates[] = {"", "abc", "31/02/2024", "2024-03-05", "05/03/2024x", "05.03.2024", "32/1/2024"};
    for (const char* b : badDates) {
        // A recognisable starting value, to show that a failed parse leaves the output untouched.
        TDateTime r(123);
        EXPECT_FALSE(TryStrToDate(b, r)) << b;
        EXPECT_EQ(r.value, 123);
    }
    try {
        StrToDate("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid date");
    }
    EXPECT_EQ(StrToDateDef("x", TDateTime(7)), TDateTime(7));

    EXPECT_EQ(StrToDateTime("05/03/2024 14:03:07"), EncodeDateTime(2024, 3, 5, 14, 3, 7, 0));
    EXPECT_EQ(StrToDateTime("05/03/2024 14:03:07,250"), kSample);
    EXPECT_EQ(StrToDateTime("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime("14:03"), EncodeTime(14, 3, 0, 0));
    EXPECT_EQ(StrToDateTime("05/03/2024 2:03 PM"), EncodeDateTime(2024, 3, 5, 14, 3, 0, 0));
    EXPECT_EQ(StrToTime("14:03:07"), EncodeTime(14, 3, 7, 0));
    // The default text has no milliseconds, so the round trip returns the sample without its 250
    // ms.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(kSample)), DateOf(kSample) + EncodeTime(14, 3, 7, 0).value);
    try {
        // The date part is valid and only the hour is not, yet the message quotes the whole input.
        StrToDateTime("05/03/2024 25:00");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'05/03/2024 25:00' is not a valid date and time");
    }
    try {
        StrToTime("14");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'14' is not a valid time");
    }
}

TEST(DateTimeTest, ClockCanBeSetByTests) {
    TDateTime fixed = kSample;
    {
        ScopedClock clock(fixed);
        EXPECT_EQ(Now(), fixed);
        EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
        EXPECT_EQ(Time(), EncodeTime(14, 3, 7, 250));
        {
            ScopedClock inner(TDateTime(1));
            // Guards nest: when the inner one ends, the outer one's time is back, not the system
            // clock.
            EXPECT_EQ(Now(), TDateTime(1));
        }
        EXPECT_EQ(Now(), fixed);
    }
    EXPECT_FALSE(Clock::IsSet());
    EXPECT_GT(YearOf(Now()), 2000);
    Clock::Set(TDateTime(2));
    EXPECT_EQ(Now(), TDateTime(2));
    // Set has no guard to undo it; without this call the fixed time would leak into later tests.
    Clock::Reset();
    EXPECT_NE(Now(), TDateTime(2));
}

TEST(DateTimeTest, DosFileTimeHasTwoSecondResolution) {
    TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);
    std::int32_t fd = DateTimeToFileDate(dt);
    // From the top bit down: years since 1980 (44), month, day, hour, minute, and seconds halved
    // (7 / 2 = 3). The cast keeps the comparison unsigned, since years from 2044 on reach the sign
    // bit.
    EXPECT_EQ(static_cast<std::uint32_t>(fd), (44u << 25 | 3u << 21 | 5u << 16 | 14u << 11 | 3u << 5 | 3u));
    EXPECT_EQ(FileDateToDateTime(fd), EncodeDateTime(2024, 3, 5, 14, 3, 6, 0));
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
    // Zero holds month 0 and day 0, which is no date, so the value given for dates before 1980
    // cannot be converted back.
    EXPECT_THROW(FileDateToDateTime(0), EConvertError);
}

TEST(DateTimeTest, Iso8601AndUnixTimeInBrasilia) {
    ScopedTimeZone tz("America/Sao_Paulo");
    EXPECT_EQ(Iso8601ToDateTime("2024-03-05T14:03:07.250-03:00"), kSample);
    EXPECT_EQ(Iso8601ToDateTime("2024-03-05T17:03:07.250Z"), kSample);
    // An offset in the text is converted to local time: 18:03 at +01:00 is 17:03 UTC, which is
    // 14:03 at -03:00. Text without an offset is taken as local already.
    EXPECT_EQ(Iso8601ToDateTime("2024-03-05T18:03:07.250+01:00"), kSample);
    EXPECT_EQ(Iso8601ToDateTime("2024-03-05T14:03:07.250"), kSample);
    EXPECT_EQ(Iso8601ToDateTime("2024-03-05T15:03:07.250-0200"), kSample);
    EXPECT_EQ(Iso8601ToDateTime("2024-03-05"), EncodeDate(2024, 3, 5));
    // The parser, unlike the conversion above, keeps the time as written and reports the offset
    // apart: 5 * 60 + 30 = 330.
    Iso8601Value v = ParseIso8601("2024-03-05T14:03:07.250+05:30");
    EXPECT_EQ(v.dateTime, kSample);
    EXPECT_TRUE(v.hasOffset);
    EXPECT_EQ(v.offsetMinutes, 330);
    EXPECT_EQ(DateTimeToIso8601(kSample), "2024-03-05T14:03:07.250-03:00");
    EXPECT_EQ(DateTimeToIso8601(kSample, false), "2024-03-05T14:03:07-03:00");
    // Brazil kept summer time until 2019.
    EXPECT_EQ(DateTimeToIso8601(EncodeDateTime(2018, 1, 10, 12, 0, 0, 0), false), "2018-01-10T12:00:00-02:00");
    EXPECT_EQ(LocalUtcOffsetMinutes(kSample), -180);
    EXPECT_EQ(LocalToUtc(kSample), EncodeDateTime(2024, 3, 5, 17, 3, 7, 250));
    EXPECT_EQ(UtcToLocal(EncodeDateTime(2024, 3, 5, 17, 3, 7, 250)), kSample);
    const char* bad[] = {"", "2024-3-5", "2024-03-05T14", "2024-02-30T00:00:00", "2024-03-05T14:03:07+3", "x"};
    for (const char* b : bad) {
        TDateTime r;
        EXPECT_FALSE(TryIso8601ToDateTime(b, r)) << b;
    }
    EXPECT_THROW(Iso8601ToDateTime("x"), EConvertError);

    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 1)), 0);
    // By default the value is taken as UTC: 19787 days after 1970 times 86400, plus 61387 seconds
    // for 17:03:07. Passing false takes it as local time, so 14:03:07 gives the same number.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 3, 5, 17, 3, 7, 0)), 1709658187);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 3, 5, 14, 3, 7, 0), false), 1709658187);
    EXPECT_EQ(UnixToDateTime(1709658187), EncodeDateTime(2024, 3, 5, 17, 3, 7, 0));
    EXPECT_EQ(UnixToDateTime(1709658187, false), EncodeDateTime(2024, 3, 5, 14, 3, 7, 0));
}

} // namespace
