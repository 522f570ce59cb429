/*
 * Calendar arithmetic, formatting and parsing on a 64-bit tick count, ten million ticks to the
 * second, with day 0 at 1 January of year 1. DateToTicks and TicksToYmd convert between ticks and
 * calendar dates, and the date members build on them. ToString and TryParseExact expand a
 * one-letter format to the same pattern, then walk it token by token, writing text or filling a
 * Parsed that is checked as a whole at the end. TryParse tries a fixed list of patterns through
 * TryParseExact. The current time and local offsets come from Clock.
 */
#include "engine/DateTime.h"

#include <array>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "engine/Clock.h"

namespace engine {

namespace {

constexpr int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr int kDaysPerYear = 365;
// Gives 1461 days. A century is 25 * 1461 - 1 = 36524, as its last year is normally not leap, and
// four centuries are 4 * 36524 + 1 = 146097, as every 400th year is.
constexpr int kDaysPer4Years = kDaysPerYear * 4 + 1;
constexpr int kDaysPer100Years = kDaysPer4Years * 25 - 1;
constexpr int kDaysPer400Years = kDaysPer100Years * 4 + 1;

// Days before each month. The thirteenth entry is the year's length, so days[m] - days[m - 1] also
// works for December and the month search in TicksToYmd has an end.
constexpr std::array<int, 13> kDaysToMonth365 = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr std::array<int, 13> kDaysToMonth366 = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// Fixed English names, whatever the device's language. They are indexed from 0, so users subtract
// 1 from the month.
constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbrev = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday is 0, the numbering FormatCustom and TryParseExact expect from DayOfWeek.
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kDayAbbrev = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A sum overflows only when both operands have the same sign, so the sign of b alone tells which
// limit was passed.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// Subtracting a negative number can only overflow upwards, so the limits are chosen the other way
// round from SaturatingAdd.
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// value * scale rounded to the nearest tick, clamped to int64; NaN gives 0.
int64_t DoubleToTicks(double value, double scale) {
    if (std::isnan(value)) return 0;
    double ticks = value * scale;
    if (std::isnan(ticks)) return 0;
    ticks = std::round(ticks);
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (ticks >= 9223372036854775808.0) return INT64_MAX;
    // Both range tests must precede the cast, because converting an out-of-range double to int64
    // is undefined. Infinities end at these limits too.
    if (ticks <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(ticks);
}

bool ValidDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DateTime::DaysInMonth(y, m);
}

// Needs a date that passed ValidDate, since the month indexes a table. It counts the days of the
// full years before y, leap days included, then those within the year. For 2024-03-01: 2023 * 365
// + 505 - 20 + 5 = 738885, plus 60 days before March, plus 0, gives 738945.
int64_t DateToTicks(int y, int m, int d) {
    const auto& days = DateTime::IsLeapYear(y) ? kDaysToMonth366 : kDaysToMonth365;
    int64_t y1 = y - 1;
    int64_t n = y1 * 365 + y1 / 4 - y1 / 100 + y1 / 400 + days[m - 1] + d - 1;
    return n * kTicksPerDay;
}

// All fields count from 1, dayOfYear included.
struct Ymd {
    int year, month, day, dayOfYear;
};

// Inverse of DateToTicks for non-negative ticks: it peels off 400-, 100-, 4- and 1-year blocks.
// Day 738945 gives 5 blocks of 400 (8460 left), 0 of 100, 5 of 4 (1155 left) and 3 single years
// (60 left), so the year is 2000 + 20 + 3 + 1 = 2024.
Ymd TicksToYmd(int64_t ticks) {
    int n = static_cast<int>(ticks / kTicksPerDay);
    int y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int y100 = n / kDaysPer100Years;
    // The fourth century is a day longer, so the last day of a 400-year block divides to 4: 146096
    // / 36524 = 4. Without the clamp, 31 December of year 400 would fall in year 401.
    if (y100 == 4) y100 = 3;
    n -= y100 * kDaysPer100Years;
    int y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int y1 = n / kDaysPerYear;
    // The same correction for day 366 of a leap year: 1460 / 365 = 4.
    if (y1 == 4) y1 = 3;
    n -= y1 * kDaysPerYear;
    Ymd r{};
    r.year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    r.dayOfYear = n + 1;
    // The fourth year of a group is leap, except in the last group of a century, unless that
    // century is the fourth. 1900 has y4 = 24 and y100 = 2, so it is not leap; 2000 has y100 = 3,
    // so it is.
    bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const auto& days = leap ? kDaysToMonth366 : kDaysToMonth365;
    // Dividing by 32 gives a first guess that is never too late, as no month exceeds 31 days; the
    // loop then moves forward. Index 60 in a leap year starts at month 2, and 60 >= days[2] moves
    // it to March, day 1.
    int m = (n >> 5) + 1;
    while (n >= days[m]) ++m;
    r.month = m;
    r.day = n - days[m - 1] + 1;
    return r;
}

// Width is a minimum and does not count the sign: 7 at width 3 gives 007, while 2024 at width 2
// stays 2024.
void AppendPadded(std::string& out, int64_t value, int width) {
    bool neg = value < 0;
    // Negating in unsigned arithmetic also works for INT64_MIN, which has no positive int64
    // counterpart.
    uint64_t v = neg ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char buf[24];
    int len = 0;
    do {
        buf[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (neg) out.push_back('-');
    for (int i = len; i < width; ++i) out.push_back('0');
    while (len > 0) out.push_back(buf[--len]);
}

// Length of the run of equal characters at pos, which selects a token's form: "MM" is a number and
// "MMMM" a name. pos must lie inside fmt.
int RepeatCount(std::string_view fmt, size_t pos) {
    size_t i = pos + 1;
    while (i < fmt.size() && fmt[i] == fmt[pos]) ++i;
    return static_cast<int>(i - pos);
}

// Expands a one-letter standard format to its invariant custom pattern; empty if not standard.
std::string_view StandardPattern(char c) {
    switch (c) {
        case 'd': return "MM/dd/yyyy";
        case 'D': return "dddd, dd MMMM yyyy";
        case 'f': return "dddd, dd MMMM yyyy HH:mm";
        case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g': return "MM/dd/yyyy HH:mm";
        case 'G': return "MM/dd/yyyy HH:mm:ss";
        case 'm':
        case 'M': return "MMMM dd";
        case 'o':
        case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'r':
        // GMT here and the Z of 'u' are quoted text and convert nothing, so the caller must pass a
        // value already in UTC for them to be true.
        case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't': return "HH:mm";
        case 'T': return "HH:mm:ss";
        case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'y':
        case 'Y': return "yyyy MMMM";
        // An empty pattern tells callers the letter is unknown: ToString throws and TryParseExact
        // returns false.
        default: return {};
    }
}

// Unspecified counts as local time here, as it does in ToUniversalTime.
TimeSpan OffsetFor(const DateTime& d) {
    if (d.Kind() == DateTimeKind::Utc) return TimeSpan::Zero();
    return Clock::UtcOffsetForLocal(d);
}

// The token length picks the form: for 330 minutes, 1 gives +5, 2 gives +05, and 3 or more gives
// +05:30. The first two drop the minutes.
void AppendOffset(std::string& out, TimeSpan offset, int tokenLen) {
    int64_t minutes = offset.Ticks() / TimeSpan::TicksPerMinute;
    out.push_back(minutes < 0 ? '-' : '+');
    // The sign is already written, so hours and minutes are split from a positive number: -210
    // gives -03:30.
    if (minutes < 0) minutes = -minutes;
    if (tokenLen <= 1) {
        AppendPadded(out, minutes / 60, 1);
    } else {
        AppendPadded(out, minutes / 60, 2);
        if (tokenLen >= 3) {
            out.push_back(':');
            AppendPadded(out, minutes % 60, 2);
        }
    }
}

// ---- exact parsing ----

struct Cursor {
    // Reading position over the text. A failed read is not always rewound, which is fine because
    // the first failure ends the whole attempt and the next pattern starts with a new Cursor.
    std::string_view s;
    size_t pos = 0;
    bool AtEnd() const { return pos >= s.size(); }
    bool Match(char c) {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Between minDigits and maxDigits decimal digits.
    bool Digits(int minDigits, int maxDigits, int64_t& value) {
        value = 0;
        int n = 0;
        // Takes as many digits as allowed, so "1112" under "Md" reads month 11 and day 12. Callers
        // ask for at most nine digits, so the value cannot overflow.
        while (n < maxDigits && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            value = value * 10 + (s[pos] - '0');
            ++pos;
            ++n;
        }
        return n >= minDigits;
    }
    // Case-insensitive match of one of the names; returns the index or -1 (longest match wins).
    template <size_t N>
    int Name(const std::array<const char*, N>& names) {
        int best = -1;
        size_t bestLen = 0;
        for (size_t i = 0; i < N; ++i) {
            std::string_view name = names[i];
            // pos never passes the end of the text, so this unsigned subtraction cannot wrap.
            if (s.size() - pos < name.size() || name.size() <= bestLen) continue;
            bool ok = true;
            for (size_t k = 0; k < name.size() && ok; ++k) {
                char a = s[pos + k], b = name[k];
                // Folds ASCII letters only, which suits the English tables and does not depend on
                // the locale.
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
                ok = a == b;
            }
            if (ok) {
                best = static_cast<int>(i);
                bestLen = name.size();
            }
        }
        if (best >= 0) pos += bestLen;
        return best;
    }
};

// What the tokens have delivered so far. -1 means not given, so TryParseExact can fill in
// defaults; time parts start at 0. When a token is repeated, the later value wins.
struct Parsed {
    int year = -1, month = -1, day = -1;
    int hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;  // ticks
    int hour12 = -1;       // 1..12 when given by h
    int ampm = -1;         // 0 AM, 1 PM
    int dayOfWeek = -1;
    bool hasZone = false;
    bool utcZone = false;
    int64_t offsetMinutes = 0;
};

// Reads what AppendOffset writes, and a sign is required. "-03:30" with length 3 gives -(3 * 60 +
// 30) = -210 minutes.
bool ParseZone(Cursor& c, int tokenLen, Parsed& p) {
    int sign;
    if (c.Match('+')) sign = 1;
    else if (c.Match('-')) sign = -1;
    else return false;
    int64_t h = 0, m = 0;
    if (tokenLen == 1) {
        if (!c.Digits(1, 2, h)) return false;
    } else {
        if (!c.Digits(2, 2, h)) return false;
        if (tokenLen >= 3) {
            if (!c.Match(':') || !c.Digits(2, 2, m)) return false;
        }
    }
    if (h > 14 || m > 59) return false;
    p.hasZone = true;
    p.offsetMinutes = sign * (h * 60 + m);
    return true;
}

// Consumes text token by token and stops at the first mismatch. Text left over is not an error
// here, since a nested call for '%' reads only one token; TryParseExact checks for the end.
bool ParseByFormat(Cursor& c, std::string_view fmt, Parsed& p, int depth) {
    for (size_t i = 0; i < fmt.size();) {
        char ch = fmt[i];
        int n = RepeatCount(fmt, i);
        int64_t v = 0;
        switch (ch) {
            case 'y':
                if (n <= 2) {
                    if (!c.Digits(n == 1 ? 1 : 2, 2, v)) return false;
                    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
                    p.year = static_cast<int>(v <= 49 ? 2000 + v : 1900 + v);
                } else {
                    // Exactly n digits are required, so "yyyy" refuses "24". The limit of nine
                    // keeps the value within an int.
                    if (n > 9 || !c.Digits(n, n, v)) return false;
                    p.year = static_cast<int>(v);
                    if (v < 1 || v > 9999) return false;
                }
                i += n;
                break;
            case 'M':
                if (n <= 2) {
                    if (!c.Digits(n == 1 ? 1 : 2, 2, v)) return false;
                    // Taken unchecked, like the day below; TryCreate later rejects month 13 or 31
                    // February.
                    p.month = static_cast<int>(v);
                } else {
                    int idx = n == 3 ? c.Name(kMonthAbbrev) : c.Name(kMonthNames);
                    if (idx < 0) return false;
                    p.month = idx + 1;
                }
                i += n;
                break;
            case 'd':
                if (n <= 2) {
                    if (!c.Digits(n == 1 ? 1 : 2, 2, v)) return false;
                    p.day = static_cast<int>(v);
                } else {
                    int idx = n == 3 ? c.Name(kDayAbbrev) : c.Name(kDayNames);
                    if (idx < 0) return false;
                    // Only remembered here, because the date it must agree with may not be
                    // complete yet.
                    p.dayOfWeek = idx;
                }
                i += n;
                break;
            case 'H':
            case 'h':
            case 'm':
            case 's':
                if (n > 2 || !c.Digits(n == 1 ? 1 : 2, 2, v)) return false;
                if (ch == 'H') {
                    if (v > 23) return false;
                    p.hour = static_cast<int>(v);
                } else if (ch == 'h') {
                    if (v < 1 || v > 12) return false;
                    // Kept apart from hour because AM or PM usually comes later in the text.
                    p.hour12 = static_cast<int>(v);
                } else {
                    if (v > 59) return false;
                    (ch == 'm' ? p.minute : p.second) = static_cast<int>(v);
                }
                i += n;
                break;
            case 'f':
            case 'F': {
                if (n > 7) return false;
                int digits = 0;
                int64_t frac = 0;
                while (digits < n && !c.AtEnd() && c.s[c.pos] >= '0' && c.s[c.pos] <= '9') {
                    frac = frac * 10 + (c.s[c.pos++] - '0');
                    ++digits;
                }
                // 'f' demands all n digits, while 'F' accepts fewer or none.
                if (ch == 'f' && digits != n) return false;
                // Scales to seven digits, which are ticks: "5" becomes 5000000, half a second.
                for (int k = digits; k < 7; ++k) frac *= 10;
                p.fraction = frac;
                i += n;
                break;
            }
            case 't': {
                char a = c.AtEnd() ? '\0' : c.s[c.pos];
                if (a == 'A' || a == 'a') p.ampm = 0;
                else if (a == 'P' || a == 'p') p.ampm = 1;
                else return false;
                ++c.pos;
                if (n >= 2 && !(c.Match('M') || c.Match('m'))) return false;
                i += n;
                break;
            }
            case 'K':
                // The zone is optional for 'K': if neither Z nor a sign follows, nothing is read
                // and the time stays without a zone. 'z' fails in that case.
                if (c.Match('Z')) {
                    p.hasZone = true;
                    p.utcZone = true;
                    p.offsetMinutes = 0;
                } else if (!c.AtEnd() && (c.s[c.pos] == '+' || c.s[c.pos] == '-')) {
                    if (!ParseZone(c, 3, p)) return false;
                }
                i += 1;
                break;
            case 'z':
                if (!ParseZone(c, n, p)) return false;
                i += n;
                break;
            case 'g':
                // Era: "A.D." (or "AD").
                if (!(c.Match('A') && (c.Match('.') ? c.Match('D') && c.Match('.') : c.Match('D')))) return false;
                i += n;
                break;
            case '\'':
            case '"': {
                size_t j = i + 1;
                for (; j < fmt.size() && fmt[j] != ch; ++j) {
                    // Quoted text must match exactly, case included; a backslash inside quotes
                    // makes the next character literal.
                    char lit = fmt[j];
                    if (lit == '\\' && j + 1 < fmt.size()) lit = fmt[++j];
                    if (!c.Match(lit)) return false;
                }
                if (j >= fmt.size()) return false;  // unterminated quote: a bad format
                i = j + 1;
                break;
            }
            case '\\':
                if (i + 1 >= fmt.size() || !c.Match(fmt[i + 1])) return false;
                i += 2;
                break;
            case '%':
                // The depth test allows one level only, so the single token after '%' cannot be
                // another '%'.
                if (i + 1 >= fmt.size() || fmt[i + 1] == '%' || depth > 0) return false;
                if (!ParseByFormat(c, fmt.substr(i + 1, 1), p, depth + 1)) return false;
                i += 2;
                break;
            default:
                // Any other character, such as a space, ':' or '/', stands for itself.
                if (!c.Match(ch)) return false;
                i += 1;
                break;
        }
    }
    return true;
}

// The writing counterpart of ParseByFormat, with mostly the same tokens. A malformed format
// throws, where the parser returns false.
void FormatCustom(const DateTime& dt, std::string_view format, std::string& out, int depth) {
    const int64_t ticks_ = dt.Ticks();
    const DateTimeKind kind_ = dt.Kind();
    // Converted once, because Year(), Month() and Day() would each repeat the whole conversion.
    const Ymd ymd = TicksToYmd(ticks_);
    for (size_t i = 0; i < format.size();) {
        char ch = format[i];
        int n = RepeatCount(format, i);
        switch (ch) {
            case 'y':
                // 2005 gives 5 for "y" and 05 for "yy"; longer runs print the full year, padded to
                // the run's length.
                if (n <= 2) AppendPadded(out, ymd.year % 100, n);
                else AppendPadded(out, ymd.year, n);
                i += n;
                break;
            case 'M':
                if (n <= 2) AppendPadded(out, ymd.month, n);
                else out += (n == 3 ? kMonthAbbrev : kMonthNames)[ymd.month - 1];
                i += n;
                break;
            case 'd':
                if (n <= 2) AppendPadded(out, ymd.day, n);
                else out += (n == 3 ? kDayAbbrev : kDayNames)[static_cast<int>(dt.DayOfWeek())];
                i += n;
                break;
            case 'H':
                // Runs longer than two still print two digits, though the parser refuses such
                // runs.
                AppendPadded(out, dt.Hour(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'h': {
                int h = dt.Hour() % 12;
                // Hours 0 and 12 both print as 12, and 13 prints as 1.
                AppendPadded(out, h == 0 ? 12 : h, n >= 2 ? 2 : 1);
                i += n;
                break;
            }
            case 'm':
                AppendPadded(out, dt.Minute(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 's':
                AppendPadded(out, dt.Second(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'f':
            case 'F': {
                if (n > 7) throw std::invalid_argument("DateTime::ToString: more than seven fraction digits");
                int64_t frac = ticks_ % TimeSpan::TicksPerSecond;
                // Digits beyond n are cut, not rounded: 1299999 ticks under "ff" give 12.
                for (int k = n; k < 7; ++k) frac /= 10;
                if (ch == 'f') {
                    AppendPadded(out, frac, n);
                } else {
                    int digits = n;
                    // 'F' drops trailing zeros but keeps leading ones: 50 ms under "FFF" is 050,
                    // reduced to 5 with two digits left, so 05 is printed.
                    while (digits > 0 && frac % 10 == 0) {
                        frac /= 10;
                        --digits;
                    }
                    // If nothing is left, the point written just before is removed too, so
                    // "ss.FFF" on a whole second prints only the seconds.
                    if (digits > 0) AppendPadded(out, frac, digits);
                    else if (!out.empty() && out.back() == '.') out.pop_back();
                }
                i += n;
                break;
            }
            case 't': {
                const char* s = dt.Hour() < 12 ? "AM" : "PM";
                out += n >= 2 ? std::string(s) : std::string(1, s[0]);
                i += n;
                break;
            }
            case 'K':
                // An Unspecified value prints nothing for 'K', whereas 'z' below gives it the
                // local offset.
                if (kind_ == DateTimeKind::Utc) out.push_back('Z');
                else if (kind_ == DateTimeKind::Local) AppendOffset(out, OffsetFor(dt), 3);
                i += 1;
                break;
            case 'z':
                AppendOffset(out, OffsetFor(dt), n);
                i += n;
                break;
            case 'g':
                out += "A.D.";
                i += n;
                break;
            case '\'':
            case '"': {
                size_t j = i + 1;
                for (; j < format.size() && format[j] != ch; ++j) {
                    if (format[j] == '\\' && j + 1 < format.size()) ++j;
                    out.push_back(format[j]);
                }
                if (j >= format.size()) throw std::invalid_argument("DateTime::ToString: unterminated quote");
                i = j + 1;
                break;
            }
            case '\\':
                if (i + 1 >= format.size()) throw std::invalid_argument("DateTime::ToString: trailing backslash");
                out.push_back(format[i + 1]);
                i += 2;
                break;
            case '%':
                // "%c" is the single custom specifier c.
                if (i + 1 >= format.size() || format[i + 1] == '%' || depth > 0)
                    throw std::invalid_argument("DateTime::ToString: bad % in format");
                // The letter is passed on as a custom token, not a standard format: "%d" prints 5
                // on the fifth, while "d" alone makes ToString print the full date.
                FormatCustom(dt, format.substr(i + 1, 1), out, depth + 1);
                i += 2;
                break;
            default:
                out.push_back(ch);
                i += 1;
                break;
        }
    }
    }

}  // namespace

// ---------------- TimeSpan ----------------

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    // Each part times its unit fits in int64 except extreme day counts; the sum saturates.
    auto part = [](int value, int64_t unit) {
        int64_t r;
        if (__builtin_mul_overflow(static_cast<int64_t>(value), unit, &r)) return value > 0 ? INT64_MAX : INT64_MIN;
        return r;
    };
    // Parts are added from the largest unit down, saturating at each step. A later part of
    // opposite sign still counts from the limit, so a huge day count with -1 hour ends an hour
    // below it.
    int64_t t = part(days, TicksPerDay);
    t = SaturatingAdd(t, part(hours, TicksPerHour));
    t = SaturatingAdd(t, part(minutes, TicksPerMinute));
    t = SaturatingAdd(t, part(seconds, TicksPerSecond));
    t = SaturatingAdd(t, part(milliseconds, TicksPerMillisecond));
    ticks_ = t;
}

TimeSpan TimeSpan::FromMilliseconds(double value) { return TimeSpan(DoubleToTicks(value, TicksPerMillisecond)); }
TimeSpan TimeSpan::FromSeconds(double value) { return TimeSpan(DoubleToTicks(value, TicksPerSecond)); }
TimeSpan TimeSpan::FromMinutes(double value) { return TimeSpan(DoubleToTicks(value, TicksPerMinute)); }
TimeSpan TimeSpan::FromHours(double value) { return TimeSpan(DoubleToTicks(value, TicksPerHour)); }
TimeSpan TimeSpan::FromDays(double value) { return TimeSpan(DoubleToTicks(value, TicksPerDay)); }

TimeSpan TimeSpan::Duration() const {
    // INT64_MIN has no positive counterpart, so negating it would overflow.
    if (ticks_ == INT64_MIN) return MaxValue();
    return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan TimeSpan::operator-() const {
    if (ticks_ == INT64_MIN) return MaxValue();
    return TimeSpan(-ticks_);
}

TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(SaturatingAdd(a.ticks_, b.ticks_)); }
TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(SaturatingSub(a.ticks_, b.ticks_)); }

// Days appear only when not zero and the fraction has seven digits or is left out. Minus 1 day, 1
// hour, 1 minute and 1.5 seconds prints as -1.01:01:01.5000000.
std::string TimeSpan::ToString() const {
    std::string out;
    uint64_t t = ticks_ < 0 ? 0 - static_cast<uint64_t>(ticks_) : static_cast<uint64_t>(ticks_);
    if (ticks_ < 0) out.push_back('-');
    uint64_t days = t / TicksPerDay;
    uint64_t rest = t % TicksPerDay;
    if (days != 0) {
        out += std::to_string(days);
        out.push_back('.');
    }
    AppendPadded(out, static_cast<int64_t>(rest / TicksPerHour), 2);
    out.push_back(':');
    AppendPadded(out, static_cast<int64_t>(rest / TicksPerMinute % 60), 2);
    out.push_back(':');
    AppendPadded(out, static_cast<int64_t>(rest / TicksPerSecond % 60), 2);
    uint64_t frac = rest % TicksPerSecond;
    if (frac != 0) {
        out.push_back('.');
        AppendPadded(out, static_cast<int64_t>(frac), 7);
    }
    return out;
}

// ---------------- DateTime ----------------

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Returns 0 for a year or month out of range. For February 2024 it gives 60 - 31 = 29.
int DateTime::DaysInMonth(int year, int month) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
    const auto& days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

// Leaves out untouched on failure. Second 60 is refused, so leap seconds cannot be represented.
bool DateTime::TryCreate(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         DateTimeKind kind, DateTime& out) {
    if (!ValidDate(year, month, day)) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    int64_t ticks = DateToTicks(year, month, day) + hour * TimeSpan::TicksPerHour +
                    minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                    millisecond * TimeSpan::TicksPerMillisecond;
    out = DateTime(ticks, kind);
    return true;
}

// Goes through TryCreate so both ways of building a date share one set of range checks.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind) {
    DateTime d;
    if (!TryCreate(year, month, day, hour, minute, second, millisecond, kind, d))
        throw std::invalid_argument("DateTime: year, month, day, hour, minute, second or millisecond out of range");
    *this = d;
}

DateTime DateTime::Now() { return Clock::Now(); }
DateTime DateTime::UtcNow() { return Clock::UtcNow(); }
DateTime DateTime::Today() { return Clock::Now().Date(); }

// Each of these runs the full conversion, so code needing several parts should call TicksToYmd
// once, as AddMonths does.
int DateTime::Year() const { return TicksToYmd(ticks_).year; }
int DateTime::Month() const { return TicksToYmd(ticks_).month; }
int DateTime::Day() const { return TicksToYmd(ticks_).day; }
int DateTime::DayOfYear() const { return TicksToYmd(ticks_).dayOfYear; }

DateTime DateTime::AddTicks(int64_t ticks) const { return DateTime(SaturatingAdd(ticks_, ticks), kind_); }
// This and the larger units round to a whole tick in DoubleToTicks, so fractions work: 0.5 days
// adds 12 hours. The kind is kept.
DateTime DateTime::AddMilliseconds(double v) const { return AddTicks(DoubleToTicks(v, TimeSpan::TicksPerMillisecond)); }
DateTime DateTime::AddSeconds(double v) const { return AddTicks(DoubleToTicks(v, TimeSpan::TicksPerSecond)); }
DateTime DateTime::AddMinutes(double v) const { return AddTicks(DoubleToTicks(v, TimeSpan::TicksPerMinute)); }
DateTime DateTime::AddHours(double v) const { return AddTicks(DoubleToTicks(v, TimeSpan::TicksPerHour)); }
DateTime DateTime::AddDays(double v) const { return AddTicks(DoubleToTicks(v, TimeSpan::TicksPerDay)); }

DateTime DateTime::AddMonths(int months) const {
    Ymd d = TicksToYmd(ticks_);
    // Months counted from year 0, with January as 0, so January of year 1 is 12. From January
    // 2024, adding 1 gives 24289, which splits into year 2024 and remainder 1, February.
    int64_t total = static_cast<int64_t>(d.year) * 12 + (d.month - 1) + months;
    if (total < 12) return DateTime(MinTicks, kind_);                 // before year 1
    if (total > int64_t{9999} * 12 + 11) return DateTime(MaxTicks, kind_);  // after year 9999
    int year = static_cast<int>(total / 12);
    int month = static_cast<int>(total % 12) + 1;
    int day = d.day;
    int dim = DaysInMonth(year, month);
    // A day the target month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February. Adding one month twice therefore gives 29 March, while adding two at once gives 31
    // March.
    if (day > dim) day = dim;
    return DateTime(DateToTicks(year, month, day) + ticks_ % kTicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // These bounds keep years * 12 within an int; a larger step would leave the calendar anyway.
    if (years > 10000) return DateTime(MaxTicks, kind_);
    if (years < -10000) return DateTime(MinTicks, kind_);
    return AddMonths(years * 12);
}

DateTime operator-(DateTime d, TimeSpan s) { return DateTime(SaturatingSub(d.ticks_, s.Ticks()), d.kind_); }

// An Unspecified value is taken as UTC here but as local time in ToUniversalTime, so for such
// values the two are not inverses.
DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(SaturatingAdd(ticks_, Clock::UtcOffset(*this).Ticks()), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    return DateTime(SaturatingSub(ticks_, Clock::UtcOffsetForLocal(*this).Ticks()), DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(int64_t ms) {
    constexpr int64_t kMinMs = -UnixEpochTicks / TimeSpan::TicksPerMillisecond;
    constexpr int64_t kMaxMs = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    // Both limits are tested before the multiplication below, which could otherwise overflow.
    if (ms < kMinMs) return DateTime(MinTicks, DateTimeKind::Utc);
    if (ms > kMaxMs) return DateTime(MaxTicks, DateTimeKind::Utc);
    return DateTime(UnixEpochTicks + ms * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeSeconds(int64_t seconds) {
    // Guards the multiplication by 1000; the millisecond version then clamps to the calendar's
    // range.
    constexpr int64_t kLimit = INT64_MAX / 1000;
    if (seconds > kLimit) return DateTime(MaxTicks, DateTimeKind::Utc);
    if (seconds < -kLimit) return DateTime(MinTicks, DateTimeKind::Utc);
    return FromUnixTimeMilliseconds(seconds * 1000);
}

int64_t DateTime::ToUnixTimeMilliseconds() const {
    DateTime utc = ToUniversalTime();
    // Dividing before subtracting rounds down before 1970 as well: half a millisecond before the
    // epoch gives -1, where dividing the difference would give 0. ToUnixTimeSeconds relies on the
    // same order.
    return utc.ticks_ / TimeSpan::TicksPerMillisecond - UnixEpochTicks / TimeSpan::TicksPerMillisecond;
}

int64_t DateTime::ToUnixTimeSeconds() const {
    DateTime utc = ToUniversalTime();
    return utc.ticks_ / TimeSpan::TicksPerSecond - UnixEpochTicks / TimeSpan::TicksPerSecond;
}

std::string DateTime::ToString() const { return ToString("G"); }

std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    // A single character is always taken as a standard format, so an unknown letter throws instead
    // of being printed.
    if (format.size() == 1) {
        std::string_view std = StandardPattern(format[0]);
        if (std.empty()) throw std::invalid_argument("DateTime::ToString: unknown standard format");
        format = std;
    }
    std::string out;
    out.reserve(format.size() + 8);
    FormatCustom(*this, format, out, 0);
    return out;
}

// Parses, settles the hour, fills in missing date parts, then validates and applies the zone. out
// is written only on success.
bool DateTime::TryParseExact(std::string_view text, std::string_view format, DateTime& out) {
    if (format.empty()) return false;
    if (format.size() == 1) {
        std::string_view std = StandardPattern(format[0]);
        if (std.empty()) return false;
        format = std;
    }
    Cursor c{text, 0};
    Parsed p;
    if (!ParseByFormat(c, format, p, 0) || !c.AtEnd()) return false;

    if (p.hour12 >= 0) {
        // 12 AM gives 0 and 12 PM gives 0 + 12 = 12. Without a marker the hour counts as morning,
        // and an hour read by 'h' overrides one read by 'H'.
        int h = p.hour12 % 12;
        if (p.ampm == 1) h += 12;
        p.hour = h;
    } else if (p.ampm >= 0) {
        // A marker beside a 24-hour value: "15 AM" is refused, "3 PM" becomes 15 and "15 PM" stays
        // 15.
        if (p.ampm == 0 && p.hour > 12) return false;
        if (p.ampm == 1 && p.hour < 12) p.hour += 12;
        else if (p.ampm == 0 && p.hour == 12) p.hour = 0;
    }
    if (p.year < 0 && p.month < 0 && p.day < 0) {
        // A time without a date is on today's date (device local).
        Ymd today = TicksToYmd(Clock::Now().Ticks());
        p.year = today.year;
        p.month = today.month;
        p.day = today.day;
    } else {
        // With only part of a date, a missing year is the current one and a missing month or day
        // is 1, so "March 05" falls in this year.
        if (p.year < 0) p.year = TicksToYmd(Clock::Now().Ticks()).year;
        if (p.month < 0) p.month = 1;
        if (p.day < 0) p.day = 1;
    }
    DateTime result;
    // Milliseconds are passed as 0 because the fraction is added afterwards in ticks, which keeps
    // all seven digits.
    if (!TryCreate(p.year, p.month, p.day, p.hour, p.minute, p.second, 0, DateTimeKind::Unspecified, result))
        return false;
    result = result.AddTicks(p.fraction);
    // Checked before the zone shift, since the weekday belongs to the date as written and the
    // shift may cross midnight.
    if (p.dayOfWeek >= 0 && static_cast<int>(result.DayOfWeek()) != p.dayOfWeek) return false;
    if (p.hasZone) {
        // UTC is the written time minus its offset: 12:00+02:00 is 10:00 UTC. The result is then
        // turned into local time, even for text ending in Z; text without a zone stays
        // Unspecified.
        int64_t utcTicks = result.ticks_ - p.offsetMinutes * TimeSpan::TicksPerMinute;
        if (utcTicks < MinTicks || utcTicks > MaxTicks) return false;
        result = DateTime(utcTicks, DateTimeKind::Utc).ToLocalTime();
    }
    out = result;
    return true;
}

// A failure looks the same as text that really names the minimum date; use TryParseExact where the
// difference matters.
DateTime DateTime::ParseExactOrMin(std::string_view text, std::string_view format) {
    DateTime d;
    if (TryParseExact(text, format, d)) return d;
    return MinValue();
}

// Trims the text, then tries each pattern in turn and keeps the first that fits it whole.
// "2024-3-1T08:05Z" fits "yyyy-M-d", "TH:mm" and "K" joined together.
bool DateTime::TryParse(std::string_view text, DateTime& out) {
    auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;

    // With slashes, a text that does not start with a four-digit year is read month first:
    // 3/4/2024 is 4 March.
    static constexpr std::array<std::string_view, 4> kDates = {"yyyy-M-d", "yyyy/M/d", "M/d/yyyy", "yyyy.M.d"};
    static constexpr std::array<std::string_view, 9> kTimes = {
        "",        " H:mm",  " H:mm:ss",  " H:mm:ss.FFFFFFF",   "TH:mm",
        "TH:mm:ss", "TH:mm:ss.FFFFFFF", " h:mm tt", " h:mm:ss tt"};
    static constexpr std::array<std::string_view, 3> kZones = {"", "K", " K"};
    for (auto d : kDates) {
        for (auto t : kTimes) {
            for (auto z : kZones) {
                // A zone is accepted only after a time, which leaves 4 * (1 + 8 * 3) = 100
                // patterns at most.
                if (t.empty() && !z.empty()) continue;
                std::string fmt;
                fmt.append(d).append(t).append(z);
                if (TryParseExact(text, fmt, out)) return true;
            }
        }
    }
    return false;
}

void PrintTo(const TimeSpan& span, std::ostream* os) { *os << span.ToString(); }

void PrintTo(const DateTime& value, std::ostream* os) {
    // The order must follow the enum's numeric values, as the kind is used as the index.
    static constexpr const char* kKinds[] = {"Unspecified", "Utc", "Local"};
    *os << value.ToString("yyyy-MM-dd HH:mm:ss.fffffff") << " (" << kKinds[static_cast<int>(value.Kind()) % 3] << ")";
}

}  // namespace engine
