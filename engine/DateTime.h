#pragma once
// Dates and durations: 100 ns ticks counted from 0001-01-01 00:00:00, with invariant formatting
// and exact parsing of the texts the game stores.
//
// All arithmetic saturates: a result past the representable range clamps to MinValue/MaxValue
// (never wraps, never undefined behaviour).  NaN inputs to the double-taking helpers act as zero.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    // Days/hours/minutes/seconds[/milliseconds] combined; saturates.
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }

    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // Rounded to the nearest tick; saturating; NaN gives Zero.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    constexpr int64_t Ticks() const { return ticks_; }
    // Components (truncated toward zero, sign of the span).
    int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    int Hours() const { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
    int Minutes() const { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
    int Seconds() const { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }
    int Milliseconds() const { return static_cast<int>((ticks_ / TicksPerMillisecond) % 1000); }

    double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    // Absolute value; MinValue gives MaxValue.
    TimeSpan Duration() const;
    TimeSpan Negate() const { return -*this; }
    TimeSpan Add(TimeSpan other) const { return *this + other; }
    TimeSpan Subtract(TimeSpan other) const { return *this - other; }

    TimeSpan operator-() const;
    TimeSpan operator+() const { return *this; }
    friend TimeSpan operator+(TimeSpan a, TimeSpan b);
    friend TimeSpan operator-(TimeSpan a, TimeSpan b);
    TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
    friend constexpr bool operator==(TimeSpan a, TimeSpan b) { return a.ticks_ == b.ticks_; }
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) { return a.ticks_ <=> b.ticks_; }

    // "[-][d.]hh:mm:ss[.fffffff]", e.g. "1.02:03:04.5000000", "-00:00:01".
    std::string ToString() const;

private:
    int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // Ticks outside [MinTicks, MaxTicks] are clamped.
    constexpr explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks < MinTicks ? MinTicks : (ticks > MaxTicks ? MaxTicks : ticks)), kind_(kind) {}
    // Throws std::invalid_argument for an impossible date or time.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
        : DateTime(year, month, day, hour, minute, second, 0, kind) {}
    static bool TryCreate(int year, int month, int day, int hour, int minute, int second,
                          int millisecond, DateTimeKind kind, DateTime& out);
    static bool TryCreate(int year, int month, int day, int hour, int minute, int second,
                          DateTime& out) {
        return TryCreate(year, month, day, hour, minute, second, 0, DateTimeKind::Unspecified, out);
    }

    static constexpr DateTime MinValue() { return DateTime(MinTicks); }
    static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }
    // 1970-01-01 00:00:00 UTC.
    static constexpr DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }

    // The device clock (engine::Clock).
    static DateTime Now();     // local kind
    static DateTime UtcNow();  // UTC kind
    static DateTime Today();   // local midnight

    static bool IsLeapYear(int year);
    // 0 for an invalid year or month.
    static int DaysInMonth(int year, int month);

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMillisecond) % 1000); }
    engine::DayOfWeek DayOfWeek() const {
        return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
    }
    int DayOfYear() const;
    // Midnight of the same day, same kind.
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    // Saturating at MinValue/MaxValue; kind kept.  The double forms round to the nearest tick.
    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime Subtract(TimeSpan span) const { return *this - span; }
    TimeSpan Subtract(DateTime other) const { return *this - other; }
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // Calendar months/years; the day is clamped to the target month's length (31 Jan + 1 month = 28/29 Feb).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    friend DateTime operator+(DateTime d, TimeSpan s) { return d.AddTicks(s.Ticks()); }
    friend DateTime operator-(DateTime d, TimeSpan s);
    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
    DateTime& operator+=(TimeSpan s) { return *this = *this + s; }
    DateTime& operator-=(TimeSpan s) { return *this = *this - s; }
    // Compare the instants' ticks only; the kind is ignored.
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.ticks_ <=> b.ticks_; }

    static constexpr DateTime SpecifyKind(DateTime d, DateTimeKind kind) { return DateTime(d.ticks_, kind); }
    // Through the Clock's zone.  Unspecified counts as UTC for ToLocalTime and as local for
    // ToUniversalTime; a value already of the target kind is returned unchanged.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    // UTC date-time of a Unix millisecond count; clamps to MinValue/MaxValue when out of range.
    static DateTime FromUnixTimeMilliseconds(int64_t milliseconds);
    static DateTime FromUnixTimeSeconds(int64_t seconds);
    // Milliseconds since 1970-01-01 UTC (floored).  A UTC value is taken as it is; a local or
    // unspecified one is converted to UTC through the Clock's zone first.
    int64_t ToUnixTimeMilliseconds() const;
    int64_t ToUnixTimeSeconds() const;

    // Invariant-culture formatting.  A one-letter format is a standard one (d D f F g G M O R s t T u Y),
    // anything else a custom format: yyyy yy y, MMMM MMM MM M, dddd ddd dd d, HH H, hh h, mm m, ss s,
    // f..fffffff, F..FFFFFFF, tt t, K, z zz zzz, g, ':' '/', 'quoted' "text", \c, %c; other
    // characters are literal.  A broken format (unknown standard letter, unterminated quote, more
    // than seven fraction digits) is a programming error: std::invalid_argument.
    std::string ToString(std::string_view format) const;
    // "MM/dd/yyyy HH:mm:ss" (invariant general form).
    std::string ToString() const;

    // The whole text must match the custom format exactly (yyyy, MM, dd, HH, mm, ss, ff.. are fixed
    // digit counts; M, d, H, h, m, s take one or two digits).  Impossible dates fail.  Result kind
    // Unspecified, except that K/z fields convert to local time like the invariant parser does.
    static bool TryParseExact(std::string_view text, std::string_view format, DateTime& out);
    // MinValue on failure (the game reads MinValue as "never").
    static DateTime ParseExactOrMin(std::string_view text, std::string_view format);
    // Lenient invariant parse of the common forms: "yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d",
    // "M/d/yyyy", each optionally followed by (' ' or 'T') "H:mm[:ss[.fffffff]]" [" AM"/" PM"] and an
    // optional zone "Z" / "+hh:mm" (a zoned text converts to local kind); surrounding white space allowed.
    static bool TryParse(std::string_view text, DateTime& out);

private:
    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// Readable values in test failure messages (GoogleTest finds these by argument lookup).
void PrintTo(const TimeSpan& span, std::ostream* os);
void PrintTo(const DateTime& value, std::ostream* os);

}  // namespace engine
