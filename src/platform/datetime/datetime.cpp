/*
 * Converts TDateTime values to and from calendar parts, text, DOS file dates, Unix seconds and ISO
 * 8601, and does date arithmetic. A value counts days from 1899-12-30 with the time of day as its
 * fraction, and before that date the fraction still runs forward within the day: -1.25 is 06:00 on
 * 1899-12-29. Decoding therefore goes through SplitValue, arithmetic through a linear count of
 * milliseconds, and building through Join or Combine. Parsers run a Scanner over the text and end
 * in the TryEncode functions, which check ranges. Now reads a clock that can be pinned, shared
 * under one mutex.
 */
#include "platform/datetime/datetime.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <sys/time.h>

#include "platform/base/exception.h"

namespace plat {

namespace {

// Milliseconds are the working unit: values are rounded to whole ones before they are split,
// compared or moved.
constexpr std::int64_t kMsPerDay = 86400000;
// Bounds enforced by TryEncodeDate, and so by whatever builds a date through it, such as IncMonth;
// decoding does not check them.
constexpr int kMinYear = 1, kMaxYear = 9999;

// Days from 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of the year, so January and February
    // belong to the year before.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. Subtracting 399 first
    // makes the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * k + 2) / 5 gives the days before month k counted from March: 0, 31, 61, 92 and so on.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01, where era 0 starts, to 1970-01-01. For
    // 1899-12-30 the sum is 4 * 146097 + 109511 - 719468 = -25569.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. Day 0 becomes 719468, which is era 4 and day 135080 of it, then
// year 369 and day 306 counted from March, and so 1970-01-01.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives whole years. The last
    // term keeps day 146096, the closing leap day of the era, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous March-based year, so they get the year
    // back here.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Days from 1970-01-01 to 1899-12-30 (the date 0).
constexpr std::int64_t kEpochShift = DaysFromCivil(1899, 12, 30);

// The value split into whole days (toward zero) and the time of day in ms, rounded to the ms.
struct Split {
    // Negative before 1899-12-30. For a value between -1 and 0 it is 0, so -0.25 and 0.25 both
    // split into day 0 at 06:00.
    std::int64_t days;
    // From 0 to 86399999, counted forward from midnight even when days is negative.
    std::int64_t ms;
};

// Works on the magnitude and puts the sign back on the days alone: -1.25 gives 108000000 ms, split
// into days -1 and 21600000 ms, which is 06:00.
Split SplitValue(TDateTime dt) {
    double a = std::fabs(dt.value) * static_cast<double>(kMsPerDay);
    // Not a number, or a count of milliseconds no 64-bit integer holds: there are no parts to
    // give, and converting anyway would write garbage (negative hours) into texts and files.
    if (!(a < 9223372036854775807.0))
        throw Exception("Invalid floating point operation");
    // Rounding comes before the split so that a carry reaches the day: a positive value a hair
    // below midnight becomes 00:00 of the next day, not an hour of 24.
    std::int64_t total = static_cast<std::int64_t>(std::floor(a + 0.5));
    std::int64_t days = total / kMsPerDay;
    return {dt.value < 0 ? -days : days, total % kMsPerDay};
}

// The inverse of SplitValue. On a negative day the time is subtracted, so day -1 with 21600000 ms
// gives -1.25. ms must lie within one day and not be negative.
TDateTime Join(std::int64_t days, std::int64_t ms) {
    double t = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    double d = static_cast<double>(days);
    return TDateTime(days < 0 ? d - t : d + t);
}

// A continuous count of ms, so that arithmetic crosses the date 0 correctly.
std::int64_t ToLinearMs(TDateTime dt) {
    Split s = SplitValue(dt);
    return s.days * kMsPerDay + s.ms;
}

// The inverse of ToLinearMs. -64800000 divides to day 0 with rest -64800000; borrowing a day makes
// that day -1 and 21600000 ms, so Join returns -1.25.
TDateTime FromLinearMs(std::int64_t ms) {
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    // Integer division rounds toward zero, but Join needs a time that runs forward from midnight.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    return Join(days, rest);
}

// Guards g_clockSet and g_clock together. As a local static it is built on first use, so it does
// not depend on the order in which globals are initialised.
std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}
// While this is false, Now ignores g_clock and reads the system time.
bool g_clockSet = false;
TDateTime g_clock;

// Fills up to the width with zeros but does not cut longer numbers: Pad(7, 3) is "007" and
// Pad(250, 1) is "250".
std::string Pad(int v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 names pass through
// unaltered.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Compares at position i and gives false when too few characters remain, so callers need no bounds
// check of their own.
bool MatchNoCase(std::string_view s, std::size_t i, std::string_view what) {
    if (i + what.size() > s.size())
        return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (Upper(s[i + k]) != Upper(what[k]))
            return false;
    return true;
}

// True when an am/pm marker follows position i (outside quotes): the hour is then 12-hour.
bool AmPmFollows(std::string_view f, std::size_t i) {
    while (i < f.size()) {
        char c = f[i];
        // Quoted text is literal, so an "a/p" inside it must not switch the hour to 12-hour form.
        // An unclosed quote runs to the end of the pattern.
        if (c == '"' || c == '\'') {
            ++i;
            while (i < f.size() && f[i] != c)
                ++i;
            if (i < f.size())
                ++i;
            continue;
        }
        if (MatchNoCase(f, i, "am/pm") || MatchNoCase(f, i, "a/p") || MatchNoCase(f, i, "ampm"))
            return true;
        ++i;
    }
    return false;
}

// Walks the pattern one run of letters at a time and appends to out. The tokens for ready-made
// formats call it again with a pattern from the settings, one level deeper.
void AppendFormat(std::string& out, std::string_view f, TDateTime dt, const FormatSettings& fs,
                  int depth) {
    // A format in the settings may itself contain c, t or ddddd and so refer back to itself.
    // Stopping below the second nested level ends such a loop.
    if (depth > 2)
        return;
    int year, month, day, hour, minute, second, ms;
    DecodeDateTime(dt, year, month, day, hour, minute, second, ms);
    char lastToken = ' ';
    bool use12 = false;
    std::size_t i = 0;
    // Length of the run of the same letter starting at i, in either case. It starts at 1 because
    // the current character has already been matched.
    auto count = [&](char token) {
        std::size_t n = 1;
        while (i + n < f.size() && Upper(f[i + n]) == token)
            ++n;
        return n;
    };
    while (i < f.size()) {
        char c = f[i];
        char token = Upper(c);
        if (token >= 'A' && token <= 'Z') {
            // An M whose preceding letter token is H means minutes: in "hh:mm" it is the minute,
            // in "yyyy-mm" the month. Separators and quoted text do not reset lastToken, so the
            // colon between them does no harm.
            if (token == 'M' && lastToken == 'H')
                token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            std::size_t n = count('Y');
            out += n <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
            i += n;
            break;
        }
        case 'M': {
            std::size_t n = count('M');
            if (n == 1) out += std::to_string(month);
            else if (n == 2) out += Pad(month, 2);
            else if (n == 3) out += fs.shortMonthNames[month - 1];
            else out += fs.longMonthNames[month - 1];
            i += n;
            break;
        }
        case 'D': {
            std::size_t n = count('D');
            // DayOfWeek counts from 1 for Sunday, and the name arrays are indexed from 0.
            int dow = DayOfWeek(dt) - 1;
            if (n == 1) out += std::to_string(day);
            else if (n == 2) out += Pad(day, 2);
            else if (n == 3) out += fs.shortDayNames[dow];
            else if (n == 4) out += fs.longDayNames[dow];
            else if (n == 5) AppendFormat(out, fs.shortDateFormat, dt, fs, depth + 1);
            else AppendFormat(out, fs.longDateFormat, dt, fs, depth + 1);
            i += n;
            break;
        }
        case 'H': {
            std::size_t n = count('H');
            // The marker usually stands after the hour, so the rest of the pattern has to be
            // searched before the hour can be written.
            use12 = AmPmFollows(f, i + n);
            int h = hour;
            if (use12) {
                // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? std::to_string(h) : Pad(h, 2);
            i += n;
            break;
        }
        case 'N': {
            // Counts the letter really written, since this case is also reached by a run of M
            // after an hour.
            std::size_t n = count(Upper(c));
            out += n == 1 ? std::to_string(minute) : Pad(minute, 2);
            i += n;
            break;
        }
        case 'S': {
            std::size_t n = count('S');
            out += n == 1 ? std::to_string(second) : Pad(second, 2);
            i += n;
            break;
        }
        case 'Z': {
            std::size_t n = count('Z');
            // The run length is a minimum width: 7 ms gives "7" for z and "007" for zzz, while 250
            // ms gives "250" for both.
            out += Pad(ms, n > 3 ? 3 : static_cast<int>(n));
            i += n;
            break;
        }
        case 'T': {
            std::size_t n = count('T');
            AppendFormat(out, n == 1 ? fs.shortTimeFormat : fs.longTimeFormat, dt, fs, depth + 1);
            i += n;
            break;
        }
        case 'C': {
            std::size_t n = count('C');
            AppendFormat(out, fs.shortDateFormat, dt, fs, depth + 1);
            // Exactly at midnight the time is left out and the date stands alone.
            if (hour != 0 || minute != 0 || second != 0 || ms != 0) {
                out.push_back(' ');
                AppendFormat(out, fs.longTimeFormat, dt, fs, depth + 1);
            }
            i += n;
            break;
        }
        case 'A': {
            bool pm = hour >= 12;
            if (MatchNoCase(f, i, "am/pm")) {
                // The case of the marker's first letter in the pattern decides the case of the
                // output. The ampm form below takes its texts from the settings instead.
                bool lower = f[i] == 'a';
                out += pm ? (lower ? "pm" : "PM") : (lower ? "am" : "AM");
                i += 5;
            } else if (MatchNoCase(f, i, "a/p")) {
                bool lower = f[i] == 'a';
                out += pm ? (lower ? "p" : "P") : (lower ? "a" : "A");
                i += 3;
            } else if (MatchNoCase(f, i, "ampm")) {
                out += pm ? fs.timePMString : fs.timeAMString;
                i += 4;
            } else {
                out.push_back(c);
                ++i;
            }
            break;
        }
        // Slash and colon stand for the separators in the settings; to get the characters
        // themselves, a pattern must quote them.
        case '/': out.push_back(fs.dateSeparator); ++i; break;
        case ':': out.push_back(fs.timeSeparator); ++i; break;
        case '"':
        case '\'': {
            ++i;
            // Copies up to the matching quote, so the other kind of quote can appear inside. A
            // missing closing quote makes the rest of the pattern literal.
            while (i < f.size() && f[i] != c)
                out.push_back(f[i++]);
            if (i < f.size())
                ++i;
            break;
        }
        default: out.push_back(c); ++i; break;
        }
    }
}

// ---- parsing ----

struct Scanner {
    // The text is viewed, not copied, so it must outlive the scanner.
    std::string_view s;
    std::size_t pos = 0;

    void Blanks() {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
    }
    // Skips blanks first, and leaves them skipped even when the character does not match. A caller
    // that needs the old position must save pos itself.
    bool Char(char c) {
        Blanks();
        if (pos < s.size() && Upper(s[pos]) == Upper(c)) {
            ++pos;
            return true;
        }
        return false;
    }
    // Digits only; `length` says how many were read.
    bool Number(int& value, int& length) {
        Blanks();
        std::size_t start = pos;
        long v = 0;
        // Stopping after nine digits keeps the value within an int. Further digits stay unread and
        // make the next step of the parse fail.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 9)
            v = v * 10 + (s[pos++] - '0');
        length = static_cast<int>(pos - start);
        value = static_cast<int>(v);
        return length > 0;
    }
    // Unlike Char and Number it does not skip blanks, so the caller does that first. An empty text
    // counts as no match, otherwise an empty marker in the settings would fit everywhere.
    bool Text(std::string_view what) {
        if (what.empty() || !MatchNoCase(s, pos, what))
            return false;
        pos += what.size();
        return true;
    }
    bool AtEnd() {
        Blanks();
        return pos >= s.size();
    }
};

enum class DateOrder { DMY, MDY, YMD };

// The first d, m or y in the format, in either case, settles the order in which typed numbers are
// read. A format with none of them counts as day first.
DateOrder OrderOf(const std::string& fmt) {
    for (char c : fmt) {
        char u = Upper(c);
        if (u == 'D') return DateOrder::DMY;
        if (u == 'M') return DateOrder::MDY;
        if (u == 'Y') return DateOrder::YMD;
    }
    return DateOrder::DMY;
}

// Goes through Now, so a clock pinned with Clock::Set also governs the year filled in while
// parsing.
int CurrentYear() { return YearOf(Now()); }

// Reads two or three numbers parted by the date separator and leaves the scanner after them, so
// that a time may follow. The range check is left to TryEncodeDate.
bool ScanDate(Scanner& sc, TDateTime& result, const FormatSettings& fs) {
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    if (!sc.Number(n1, l1) || !sc.Char(fs.dateSeparator) || !sc.Number(n2, l2))
        return false;
    bool three = false;
    std::size_t save = sc.pos;
    if (sc.Char(fs.dateSeparator)) {
        if (!sc.Number(n3, l3))
            return false;
        three = true;
    } else {
        // Gives back the blanks that Char skipped while looking for a second separator.
        sc.pos = save;
    }
    int y, m, d, yLen;
    DateOrder order = OrderOf(fs.shortDateFormat);
    // Without a year the current one is used, and a year-first order reads the two numbers as
    // month and day.
    if (!three) {
        y = CurrentYear();
        yLen = 4;
        if (order == DateOrder::MDY) { m = n1; d = n2; }
        else if (order == DateOrder::DMY) { d = n1; m = n2; }
        else { m = n1; d = n2; }
    } else {
        switch (order) {
        case DateOrder::MDY: m = n1; d = n2; y = n3; yLen = l3; break;
        case DateOrder::YMD: y = n1; m = n2; d = n3; yLen = l1; break;
        default: d = n1; m = n2; y = n3; yLen = l3; break;
        }
        // The digits typed decide, not the value: "24" is placed in a century, while "0024" stays
        // the year 24.
        if (yLen <= 2) {
            // The century window: the two digits name the year within the 100 years
            // ending `window` years after the current year.
            int window = fs.twoDigitYearCenturyWindow;
            // With the current year 2024 and a window of 50, base is 1974. 80 becomes 1980 and
            // stays; 30 becomes 1930, lies below base and moves to 2030. A window of 0 keeps the
            // century of the current year.
            int base = CurrentYear() - window;
            y += base / 100 * 100;
            if (window > 0 && y < base)
                y += 100;
        }
    }
    return TryEncodeDate(y, m, d, result);
}

// Reads an hour, then optional minutes, seconds, fraction and am/pm marker. It may stop before the
// end of the text, so callers test AtEnd.
bool ScanTime(Scanner& sc, TDateTime& result, const FormatSettings& fs) {
    int h, n = 0, s = 0, ms = 0, len;
    if (!sc.Number(h, len))
        return false;
    bool minutes = false;
    if (sc.Char(fs.timeSeparator)) {
        if (!sc.Number(n, len))
            return false;
        minutes = true;
        if (sc.Char(fs.timeSeparator)) {
            if (!sc.Number(s, len))
                return false;
            // The fraction must follow the seconds directly, without a blank, and needs at least
            // one digit.
            if (sc.pos < sc.s.size() && sc.s[sc.pos] == fs.decimalSeparator) {
                ++sc.pos;
                std::size_t start = sc.pos;
                int digits = 0;
                ms = 0;
                while (sc.pos < sc.s.size() && sc.s[sc.pos] >= '0' && sc.s[sc.pos] <= '9') {
                    // The fraction of a second: ",25" is 250 ms.
                    if (digits < 3) {
                        ms = ms * 10 + (sc.s[sc.pos] - '0');
                        ++digits;
                    }
                    ++sc.pos;
                }
                if (sc.pos == start)
                    return false;
                // Scales a short fraction up to milliseconds: ",5" was read as 5 and becomes 500.
                while (digits < 3) {
                    ms *= 10;
                    ++digits;
                }
            }
        }
    }
    sc.Blanks();
    int ampm = -1;
    // The longer markers are tried before the single letter. Taking "A" first would leave the M of
    // "AM" unread, and the text would be refused.
    if (sc.Text("AM") || sc.Text(fs.timeAMString) || sc.Text("A"))
        ampm = 0;
    else if (sc.Text("PM") || sc.Text(fs.timePMString) || sc.Text("P"))
        ampm = 1;
    // A lone number is too vague to be a time: "5 pm" passes, "5" does not.
    if (!minutes && ampm < 0)
        return false;
    if (ampm >= 0) {
        if (h < 1 || h > 12)
            return false;
        // 12 counts as hour 0 of its half day, so 12 AM gives 0 and 12 PM gives 12.
        if (h == 12)
            h = 0;
        if (ampm == 1)
            h += 12;
    }
    return TryEncodeTime(h, n, s, ms, result);
}

TDateTime Combine(TDateTime date, TDateTime time) {
    return date.value >= 0 ? TDateTime(date.value + time.value) : TDateTime(date.value - time.value);
}

// ---- time zones ----

std::int64_t ToUnixMs(TDateTime dt) { return ToLinearMs(dt) + kEpochShift * kMsPerDay; }
// kEpochShift is negative, so subtracting it moves the Unix epoch to day 25569; ToUnixMs above
// does the reverse.
TDateTime FromUnixMs(std::int64_t ms) { return FromLinearMs(ms - kEpochShift * kMsPerDay); }

// Rounds down where plain division rounds toward zero: -1 ms belongs to second -1, not 0. This
// matters for instants before 1970 and for negative counts of months.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Offset in seconds of local time at the UTC instant.
long OffsetAtUtc(std::int64_t utcSeconds) {
    std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    // When the system cannot convert the instant, the offset is taken as 0, so local time then
    // equals UTC.
    if (!localtime_r(&t, &tm))
        return 0;
    return tm.tm_gmtoff;
}

// Offset in seconds that applies to a local wall-clock time.
long OffsetAtLocal(TDateTime local) {
    std::int64_t localMs = ToUnixMs(local);
    std::int64_t localSec = FloorDiv(localMs, 1000);
    // Two passes settle the offset except inside a change of offset.
    long off = OffsetAtUtc(localSec);
    // The first guess reads local time as if it were UTC and can land past a change. Say the
    // offset goes from +1 to +2 hours at 01:00 UTC: local 01:30 first gives +2, then 23:30 UTC
    // gives +1, and the third lookup at 00:30 UTC confirms +1.
    long off2 = OffsetAtUtc(localSec - off);
    if (off2 != off)
        off = OffsetAtUtc(localSec - off2);
    return off;
}

} // namespace

// ---- encode / decode ----

bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

// Returns 0 for a month outside 1 to 12 instead of reading past the table.
int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DaysInMonth(TDateTime dt) { return DaysInMonth(YearOf(dt), MonthOf(dt)); }

// Leaves result untouched on failure. The month is tested before DaysInMonth is asked for its
// length. 1970-01-01 gives 0 + 25569.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    result = TDateTime(static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochShift));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

// Hour 24 and second 60 are refused. The result is a fraction of a day in the range 0 up to but
// not including 1: 06:00 gives 0.25.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return false;
    std::int64_t ms = ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    result = TDateTime(static_cast<double>(ms) / static_cast<double>(kMsPerDay));
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, millisecond, r))
        throw EConvertError("Invalid argument to time encode");
    return r;
}

// Both parts must be valid before result is written, so a failure leaves it unchanged.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, TDateTime& result) {
    TDateTime d, t;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, millisecond, t))
        return false;
    result = Combine(d, t);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    TDateTime d = EncodeDate(year, month, day);
    return Combine(d, EncodeTime(hour, minute, second, millisecond));
}

// Uses the rounded split, as DecodeTime does, so the two agree on the day when a positive value
// just below midnight rounds up to the next one.
void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    Split s = SplitValue(dt);
    CivilFromDays(s.days + kEpochShift, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& millisecond) {
    Split s = SplitValue(dt);
    std::int64_t ms = s.ms;
    millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    second = static_cast<int>(ms % 60);
    ms /= 60;
    minute = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& millisecond) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, millisecond);
}

// Cuts toward zero, which is right before 1899-12-30 too: -1.25 gives -1, the midnight of its own
// day.
TDateTime DateOf(TDateTime dt) { return TDateTime(static_cast<double>(SplitValue(dt).days)); }

// Not negative even for dates before 1899-12-30, so the result can be handed to Combine.
TDateTime TimeOf(TDateTime dt) {
    return TDateTime(static_cast<double>(SplitValue(dt).ms) / static_cast<double>(kMsPerDay));
}

int YearOf(TDateTime dt) { int y, m, d; DecodeDate(dt, y, m, d); return y; }
int MonthOf(TDateTime dt) { int y, m, d; DecodeDate(dt, y, m, d); return m; }
int DayOf(TDateTime dt) { int y, m, d; DecodeDate(dt, y, m, d); return d; }
int HourOf(TDateTime dt) { int h, n, s, z; DecodeTime(dt, h, n, s, z); return h; }
int MinuteOf(TDateTime dt) { int h, n, s, z; DecodeTime(dt, h, n, s, z); return n; }
int SecondOf(TDateTime dt) { int h, n, s, z; DecodeTime(dt, h, n, s, z); return s; }
int MilliSecondOf(TDateTime dt) { int h, n, s, z; DecodeTime(dt, h, n, s, z); return z; }

// Returns 1 for Sunday to 7 for Saturday. Day 0 gives 6 and so 7.
int DayOfWeek(TDateTime dt) {
    // 1899-12-30 was a Saturday.
    std::int64_t days = SplitValue(dt).days;
    // The remainder of a negative day can be negative; adding 7 and reducing again brings it into
    // 0 to 6. Day -8 gives -2, then 5, a Friday.
    std::int64_t w = ((days + 6) % 7 + 7) % 7;  // 0 Sunday
    return static_cast<int>(w) + 1;
}

TDateTime IncDay(TDateTime dt, int days) { return IncMilliSecond(dt, static_cast<std::int64_t>(days) * kMsPerDay); }

// Keeps the time of day and shortens the day to fit the target month: 2024-01-31 plus one month is
// 2024-02-29. Throws EConvertError when the year leaves 1 to 9999.
TDateTime IncMonth(TDateTime dt, int months) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // Months are counted from 0 so that division yields the year: January 2024 less one month is
    // 24287, which is year 2023 and remainder 11, December.
    std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
    int ny = static_cast<int>(FloorDiv(total, 12));
    int nm = static_cast<int>(total - static_cast<std::int64_t>(ny) * 12) + 1;
    int dim = DaysInMonth(ny, nm);
    if (d > dim)
        d = dim;
    TDateTime date = EncodeDate(ny, nm, d);
    return Combine(date, TimeOf(dt));
}

// Inherits the shortening of IncMonth: 29 February moves to 28 February in a year without a leap
// day.
TDateTime IncYear(TDateTime dt, int years) { return IncMonth(dt, years * 12); }
TDateTime IncHour(TDateTime dt, std::int64_t hours) { return IncMilliSecond(dt, hours * 3600000); }
TDateTime IncMinute(TDateTime dt, std::int64_t minutes) { return IncMilliSecond(dt, minutes * 60000); }
TDateTime IncSecond(TDateTime dt, std::int64_t seconds) { return IncMilliSecond(dt, seconds * 1000); }
// The other fixed-length steps end here. Working on the linear count makes steps across 1899-12-30
// come out right, and it rounds the result to whole milliseconds.
TDateTime IncMilliSecond(TDateTime dt, std::int64_t milliseconds) {
    return FromLinearMs(ToLinearMs(dt) + milliseconds);
}

// The order of the arguments does not matter. The other Between functions divide this distance and
// drop the remainder.
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    std::int64_t d = ToLinearMs(a) - ToLinearMs(b);
    return d < 0 ? -d : d;
}
// Counts full 24-hour spans, not changes of date: from 23:00 to 01:00 the next day is 0.
int DaysBetween(TDateTime a, TDateTime b) { return static_cast<int>(MilliSecondsBetween(a, b) / kMsPerDay); }
std::int64_t HoursBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 3600000; }
std::int64_t MinutesBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 60000; }
std::int64_t SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }

TDateTime StartOfTheMonth(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return EncodeDate(y, m, 1);
}

// The last whole millisecond of the month, so an inclusive comparison covers its final day.
TDateTime EndOfTheMonth(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return EncodeDateTime(y, m, DaysInMonth(y, m), 23, 59, 59, 999);
}

// ---- clock ----

void Clock::Set(TDateTime now) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    g_clock = now;
    g_clockSet = true;
}

void Clock::Reset() {
    std::lock_guard<std::mutex> lock(ClockMutex());
    g_clockSet = false;
}

bool Clock::IsSet() {
    std::lock_guard<std::mutex> lock(ClockMutex());
    return g_clockSet;
}

// Remembers the current state, pinned or not, for the destructor to put back. Nested objects must
// therefore end in the reverse order of their creation.
ScopedClock::ScopedClock(TDateTime now) {
    {
        // The inner block releases the lock before Clock::Set takes it again; std::mutex is not
        // recursive, so holding it here would deadlock.
        std::lock_guard<std::mutex> lock(ClockMutex());
        wasSet_ = g_clockSet;
        saved_ = g_clock;
    }
    Clock::Set(now);
}

ScopedClock::~ScopedClock() {
    std::lock_guard<std::mutex> lock(ClockMutex());
    g_clockSet = wasSet_;
    g_clock = saved_;
}

// Local time: the pinned value if there is one, otherwise the system's UTC time moved by the
// offset valid at that instant.
TDateTime Now() {
    {
        std::lock_guard<std::mutex> lock(ClockMutex());
        if (g_clockSet)
            return g_clock;
    }
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::int64_t utcMs = static_cast<std::int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
    return FromUnixMs(utcMs + static_cast<std::int64_t>(OffsetAtUtc(tv.tv_sec)) * 1000);
}

// Date and Time read the clock separately, so calling both around midnight can pair one day with
// the time of another. Take one Now and split it when they must match.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

// ---- text ----

std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
    return FormatDateTime(pattern, dt, DefaultFormatSettings());
}

// An empty pattern means "c", the short date with the time unless it is midnight.
std::string FormatDateTime(std::string_view pattern, TDateTime dt, const FormatSettings& settings) {
    std::string out;
    AppendFormat(out, pattern.empty() ? std::string_view("c") : pattern, dt, settings, 0);
    return out;
}

std::string DateToStr(TDateTime dt) {
    return FormatDateTime(DefaultFormatSettings().shortDateFormat, dt);
}

std::string TimeToStr(TDateTime dt) {
    return FormatDateTime(DefaultFormatSettings().longTimeFormat, dt);
}

std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

// The whole text must be used up apart from trailing blanks, and result changes only on success.
bool TryStrToDate(std::string_view text, TDateTime& result, const FormatSettings& settings) {
    Scanner sc{text};
    TDateTime d;
    if (!ScanDate(sc, d, settings) || !sc.AtEnd())
        return false;
    result = d;
    return true;
}

bool TryStrToDate(std::string_view text, TDateTime& result) {
    return TryStrToDate(text, result, DefaultFormatSettings());
}

bool TryStrToTime(std::string_view text, TDateTime& result) {
    Scanner sc{text};
    TDateTime t;
    if (!ScanTime(sc, t, DefaultFormatSettings()) || !sc.AtEnd())
        return false;
    result = t;
    return true;
}

// Tries a date alone, then a date with a time, and last a time alone, which gives a value on day
// 0. A text that fits both as date and as time is taken as a date.
bool TryStrToDateTime(std::string_view text, TDateTime& result, const FormatSettings& settings) {
    Scanner sc{text};
    TDateTime d, t;
    if (ScanDate(sc, d, settings)) {
        if (sc.AtEnd()) {
            result = d;
            return true;
        }
        if (ScanTime(sc, t, settings) && sc.AtEnd()) {
            result = Combine(d, t);
            return true;
        }
    }
    // A fresh scanner is needed, because the attempt at a date has already moved the first one.
    Scanner ts{text};
    if (ScanTime(ts, t, settings) && ts.AtEnd()) {
        result = t;
        return true;
    }
    return false;
}

bool TryStrToDateTime(std::string_view text, TDateTime& result) {
    return TryStrToDateTime(text, result, DefaultFormatSettings());
}

TDateTime StrToDate(std::string_view text) { return StrToDate(text, DefaultFormatSettings()); }

TDateTime StrToDate(std::string_view text, const FormatSettings& settings) {
    TDateTime r;
    if (!TryStrToDate(text, r, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid date");
    return r;
}

TDateTime StrToTime(std::string_view text) {
    TDateTime r;
    if (!TryStrToTime(text, r))
        throw EConvertError("'" + std::string(text) + "' is not a valid time");
    return r;
}

TDateTime StrToDateTime(std::string_view text) { return StrToDateTime(text, DefaultFormatSettings()); }

TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings) {
    TDateTime r;
    if (!TryStrToDateTime(text, r, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    return r;
}

TDateTime StrToDateDef(std::string_view text, TDateTime fallback) {
    TDateTime r;
    return TryStrToDate(text, r) ? r : fallback;
}

TDateTime StrToDateTimeDef(std::string_view text, TDateTime fallback) {
    TDateTime r;
    return TryStrToDateTime(text, r) ? r : fallback;
}

// ---- DOS file time ----

std::int32_t DateTimeToFileDate(TDateTime dt) {
    int y, m, d, h, n, s, z;
    DecodeDateTime(dt, y, m, d, h, n, s, z);
    if (y < 1980 || y > 2107)
        return 0;
    std::uint32_t date = (static_cast<std::uint32_t>(y - 1980) << 9) | (static_cast<std::uint32_t>(m) << 5) |
                         static_cast<std::uint32_t>(d);
    std::uint32_t time = (static_cast<std::uint32_t>(h) << 11) | (static_cast<std::uint32_t>(n) << 5) |
                         static_cast<std::uint32_t>(s >> 1);
    // From 2044 on the top bit is set and the result is negative, so these numbers must not be
    // compared as signed values to order dates.
    return static_cast<std::int32_t>((date << 16) | time);
}

// Throws EConvertError when a field is out of range. That includes 0, the result for years that
// cannot be packed, since its month and day are 0.
TDateTime FileDateToDateTime(std::int32_t fileDate) {
    // Made unsigned so that shifting right brings in zeros even for a negative file date.
    std::uint32_t u = static_cast<std::uint32_t>(fileDate);
    std::uint32_t date = u >> 16, time = u & 0xFFFF;
    TDateTime d = EncodeDate(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15),
                             static_cast<int>(date & 31));
    TDateTime t = EncodeTime(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63),
                             static_cast<int>((time & 31) * 2), 0);
    return Combine(d, t);
}

// ---- time zones, Unix time, ISO 8601 ----

int LocalUtcOffsetMinutes(TDateTime local) { return static_cast<int>(OffsetAtLocal(local) / 60); }

TDateTime LocalToUtc(TDateTime local) {
    return FromUnixMs(ToUnixMs(local) - static_cast<std::int64_t>(OffsetAtLocal(local)) * 1000);
}

// The offset at a UTC instant is unambiguous, so one lookup is enough, unlike in LocalToUtc.
// FloorDiv picks the right second before 1970.
TDateTime UtcToLocal(TDateTime utc) {
    std::int64_t ms = ToUnixMs(utc);
    return FromUnixMs(ms + static_cast<std::int64_t>(OffsetAtUtc(FloorDiv(ms, 1000))) * 1000);
}

// Rounds to the nearest second instead of cutting: 1500 ms gives 2, and -600 ms gives -1.
std::int64_t DateTimeToUnix(TDateTime dt, bool inputIsUtc) {
    if (!inputIsUtc)
        dt = LocalToUtc(dt);
    return FloorDiv(ToUnixMs(dt) + 500, 1000);
}

TDateTime UnixToDateTime(std::int64_t seconds, bool returnUtc) {
    TDateTime utc = FromUnixMs(seconds * 1000);
    return returnUtc ? utc : UtcToLocal(utc);
}

std::string DateTimeToIso8601(TDateTime local, bool withMilliseconds) {
    // The T is quoted because a bare T would insert the short time format.
    std::string s = FormatDateTime(withMilliseconds ? "yyyy-mm-dd'T'hh:nn:ss.zzz" : "yyyy-mm-dd'T'hh:nn:ss",
                                   local);
    int off = LocalUtcOffsetMinutes(local);
    // The sign is written before the split into hours and minutes: -30 minutes has 0 hours, and
    // the sign would be lost there.
    s.push_back(off < 0 ? '-' : '+');
    off = off < 0 ? -off : off;
    s += Pad(off / 60, 2) + ":" + Pad(off % 60, 2);
    return s;
}

// Accepts yyyy-mm-dd, optionally followed by T or a blank and hh:nn, then seconds, a fraction and
// a zone. The date and time are kept as written and the offset is reported beside them, not
// applied.
bool TryParseIso8601(std::string_view t, Iso8601Value& result) {
    std::size_t i = 0;
    // Reads exactly n digits and moves i only when all of them are there.
    auto digits = [&](int n, int& v) {
        if (i + static_cast<std::size_t>(n) > t.size())
            return false;
        v = 0;
        for (int k = 0; k < n; ++k) {
            char c = t[i + static_cast<std::size_t>(k)];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        i += static_cast<std::size_t>(n);
        return true;
    };
    auto ch = [&](char c) {
        if (i < t.size() && t[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    while (i < t.size() && t[i] == ' ')
        ++i;
    int y, mo, d, h = 0, n = 0, s = 0, ms = 0;
    if (!digits(4, y) || !ch('-') || !digits(2, mo) || !ch('-') || !digits(2, d))
        return false;
    Iso8601Value v;
    if (ch('T') || ch('t') || ch(' ')) {
        if (!digits(2, h) || !ch(':') || !digits(2, n))
            return false;
        if (ch(':')) {
            if (!digits(2, s))
                return false;
            if (ch('.') || ch(',')) {
                int count = 0;
                ms = 0;
                while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
                    if (count < 3) {
                        ms = ms * 10 + (t[i] - '0');
                        ++count;
                    }
                    ++i;
                }
                if (count == 0)
                    return false;
                // Scales a short fraction to milliseconds: ".5" has count 1, so 5 is multiplied by
                // ten twice.
                while (count++ < 3)
                    ms *= 10;
            }
        }
        if (ch('Z') || ch('z')) {
            v.hasOffset = true;
        } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            // The sign is kept apart until the end so that it covers hours and minutes alike:
            // "-01:30" is -90. The forms +02, +0230 and +02:30 are understood.
            bool neg = t[i] == '-';
            ++i;
            int oh, om = 0;
            if (!digits(2, oh))
                return false;
            if (ch(':')) {
                if (!digits(2, om))
                    return false;
            } else if (i < t.size()) {
                if (!digits(2, om))
                    return false;
            }
            if (oh > 23 || om > 59)
                return false;
            v.hasOffset = true;
            v.offsetMinutes = (neg ? -1 : 1) * (oh * 60 + om);
        }
    }
    while (i < t.size() && t[i] == ' ')
        ++i;
    if (i != t.size())
        return false;
    // Field ranges such as month 13 or hour 24 are caught here, and result is assigned only after
    // that.
    if (!TryEncodeDateTime(y, mo, d, h, n, s, ms, v.dateTime))
        return false;
    result = v;
    return true;
}

Iso8601Value ParseIso8601(std::string_view text) {
    Iso8601Value v;
    if (!TryParseIso8601(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid ISO 8601 date and time");
    return v;
}

// A text without an offset is taken as local time unchanged. With one, the offset is subtracted to
// reach UTC, which is then shown in local time: 12:00+02:00 is 10:00 UTC.
bool TryIso8601ToDateTime(std::string_view text, TDateTime& result) {
    Iso8601Value v;
    if (!TryParseIso8601(text, v))
        return false;
    if (!v.hasOffset) {
        result = v.dateTime;
        return true;
    }
    TDateTime utc = IncMinute(v.dateTime, -v.offsetMinutes);
    result = UtcToLocal(utc);
    return true;
}

TDateTime Iso8601ToDateTime(std::string_view text) {
    TDateTime r;
    if (!TryIso8601ToDateTime(text, r))
        throw EConvertError("'" + std::string(text) + "' is not a valid ISO 8601 date and time");
    return r;
}

} // namespace plat
