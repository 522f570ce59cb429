/*
 * Checks DateTime and TimeSpan mostly through tables of inputs and expected results, with a trace
 * that names the failing row. Values are built from calendar fields, ticks, text or Unix time and
 * compared with an equality that ignores the kind, so the kind gets checks of its own. Impossible
 * calendar fields and text are refused, while arithmetic, tick counts and Unix time beyond years 1
 * to 9999 are clamped to the nearer end. Local time and the current time come from the shared
 * Clock, so tests that use them first set an offset or a time, and the fixture resets it around
 * each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Clock.h"
#include "engine/DateTime.h"

using engine::Clock;
using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

// The Clock is static state that outlives a test. Resetting it before the test drops whatever ran
// earlier in the process, and resetting it after keeps a manual time or fixed offset from reaching
// tests that don't use this fixture.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::ResetForTests(); }
    void TearDown() override { Clock::ResetForTests(); }
};

// Gives no kind, so the result is Unspecified. It can still stand as the expected value for a Utc
// or Local time because equality compares ticks alone.
DateTime D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return DateTime(y, mo, d, h, mi, s, ms);
}

}  // namespace

TEST_F(DateTimeTest, CalendarComponents) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        int dayOfWeek, dayOfYear;
    };
    // The day of the week counts from Sunday as 0, so 1 January of year 1, a Monday, gives 1. The
    // day of the year counts from 1: 5 March 2024 is 31 + 29 + 5 = 65, and 31 December is 366 in a
    // leap year but 365 otherwise.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 1, 1},              // Monday
        {1970, 1, 1, 0, 0, 0, 0, 4, 1},           // Thursday
        {2000, 2, 29, 12, 30, 15, 250, 2, 60},    // leap day of a 400-year leap year
        {2024, 3, 5, 14, 7, 9, 0, 2, 65},         // Tuesday
        {2023, 12, 31, 23, 59, 59, 999, 0, 365},  // Sunday
        {2024, 12, 31, 0, 0, 0, 0, 2, 366},
        {9999, 12, 31, 23, 59, 59, 999, 5, 365},  // Friday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        // Local is passed because it differs from the default kind: a Date() that dropped the kind
        // would go unnoticed with an Unspecified value.
        DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, DateTimeKind::Local);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
        EXPECT_EQ(t.Millisecond(), c.ms);
        EXPECT_EQ(static_cast<int>(t.DayOfWeek()), c.dayOfWeek);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
        EXPECT_EQ(t.Kind(), DateTimeKind::Local);
        EXPECT_EQ(t.Date(), DateTime(c.y, c.mo, c.d));
        EXPECT_EQ(t.Date().Kind(), DateTimeKind::Local);
        // Splitting a value into its midnight and its time of day must lose nothing, down to the
        // 999 ms of the last row.
        EXPECT_EQ(t.Date() + t.TimeOfDay(), t);
    }
    EXPECT_EQ(D(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
    // A tick is 100 ns, so a millisecond holds 10,000 of them. The constructor stops at
    // milliseconds, and 9,999 more ticks reach the very last tick before year 10000.
    EXPECT_EQ(D(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999), DateTime::MaxValue());
}

TEST_F(DateTimeTest, ImpossibleDatesAreRejected) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    // Each row has a single bad field, so a check missing for that field shows up by itself. 1900
    // is no leap year, since a century year must divide by 400; second 60 is refused too, as leap
    // seconds have no representation.
    const Case cases[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},  {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
        {2024, 1, 1, -1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":"
                                        << c.s << "." << c.ms);
        EXPECT_THROW(DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), std::invalid_argument);
        // The preset value makes a partial write visible: TryCreate must report failure and leave
        // its output as it was, where the constructor throws for the same fields.
        DateTime out = D(2020, 1, 1);
        EXPECT_FALSE(DateTime::TryCreate(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, DateTimeKind::Utc, out));
        EXPECT_EQ(out, D(2020, 1, 1));
    }
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(2100));
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
    // A month that doesn't exist has 0 days and raises no exception, so a caller comparing a day
    // against this count rejects every day from 1 up.
    EXPECT_EQ(DateTime::DaysInMonth(2023, 13), 0);
}

TEST_F(DateTimeTest, FormatsInvariantCustomAndStandard) {
    // The 45 ms make the fraction formats tell apart leading digits: as seven digits it is
    // 0450000, so f prints 0, ff prints 04 and fff prints 045. The digits are cut off there, not
    // rounded.
    const DateTime t(2024, 3, 5, 14, 7, 9, 45);
    // Five past midnight covers the 12-hour clock's special case: hour 0 prints as 12 with A, not
    // as 0.
    const DateTime morning(2024, 11, 24, 0, 5, 3);
    struct Case {
        DateTime value;
        const char* format;
        const char* expected;
    };
    // A format of one letter is a standard format, so "d" prints the whole date 03/05/2024; the
    // percent sign turns it into a custom one, and "%d" prints 5. Quoted text and a character
    // after a backslash are copied as they are, and two quoted pieces side by side join without a
    // quote between them. "u" adds its Z without converting the time, while "o" adds one just for
    // the Utc kind.
    const Case cases[] = {
        {t, "yyyy-MM-dd HH:mm:ss", "2024-03-05 14:07:09"},
        {t, "yyyy/MM/dd HH:mm:ss", "2024/03/05 14:07:09"},
        {t, "yyyy/MM/dd", "2024/03/05"},
        {t, "M/d/yy H:m:s", "3/5/24 14:7:9"},
        {t, "HH:mm:ss.fff", "14:07:09.045"},
        {t, "ss.f ss.ff ss.fffffff", "09.0 09.04 09.0450000"},
        {D(2024, 3, 5, 1, 2, 3), "ss.FFF", "03"},  // F drops trailing zeros and a bare point
        {t, "ss.FFF", "09.045"},
        {t, "hh:mm tt", "02:07 PM"},
        {morning, "h:mm t", "12:05 A"},
        {t, "yyyy'T'HH 'o''clock'", "2024T14 oclock"},
        {t, "yyyyMMdd\\THHmm", "20240305T1407"},
        {t, "ddd, dd MMM yyyy", "Tue, 05 Mar 2024"},
        {t, "dddd d MMMM", "Tuesday 5 March"},
        {t, "%d", "5"},
        {t, "%M", "3"},
        {D(5, 1, 2), "yyyy yy y", "0005 05 5"},
        {t, "s", "2024-03-05T14:07:09"},
        {t, "o", "2024-03-05T14:07:09.0450000"},
        {DateTime::SpecifyKind(t, DateTimeKind::Utc), "o", "2024-03-05T14:07:09.0450000Z"},
        {t, "u", "2024-03-05 14:07:09Z"},
        {t, "G", "03/05/2024 14:07:09"},
        {t, "d", "03/05/2024"},
        {t, "T", "14:07:09"},
        {DateTime::MaxValue(), "yyyy-MM-dd HH:mm:ss.fffffff", "9999-12-31 23:59:59.9999999"},
        {DateTime::MinValue(), "yyyy/MM/dd HH:mm:ss", "0001/01/01 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.value.ToString(c.format), c.expected);
    }
    EXPECT_EQ(t.ToString(), "03/05/2024 14:07:09");
}

// Exact parsing must consume the whole text and follow the format's separators and digit counts. A
// double letter such as MM wants two digits, whereas a single M takes one or two, as in 3/5/2024
// and 12/25/2024.
TEST_F(DateTimeTest, ParseExactOfTheStoredFormats) {
    constexpr const char* kDash = "yyyy-MM-dd HH:mm:ss";
    constexpr const char* kSlash = "yyyy/MM/dd HH:mm:ss";
    struct Case {
        const char* text;
        const char* format;
        bool ok;
        DateTime expected;
    };
    // With tt the hour is read on the 12-hour clock: 02:07 PM becomes 14:07 and 12:00:00 AM
    // becomes hour 0. Seven fraction digits are ticks, so .1230000 adds 1,230,000 of them. A
    // weekday in the text is checked against the date, not skipped.
    const Case cases[] = {
        {"2024-03-05 14:07:09", kDash, true, D(2024, 3, 5, 14, 7, 9)},
        {"2024/03/05 14:07:09", kSlash, true, D(2024, 3, 5, 14, 7, 9)},
        {"0001/01/01 00:00:00", kSlash, true, DateTime::MinValue()},
        {"9999-12-31 23:59:59", kDash, true, D(9999, 12, 31, 23, 59, 59)},
        {"2024-02-29 23:59:59", kDash, true, D(2024, 2, 29, 23, 59, 59)},
        {"2024/03/05", "yyyy/MM/dd", true, D(2024, 3, 5)},
        {"3/5/2024 7:08:09", "M/d/yyyy H:mm:ss", true, D(2024, 3, 5, 7, 8, 9)},
        {"12/25/2024 11:08:09", "M/d/yyyy H:mm:ss", true, D(2024, 12, 25, 11, 8, 9)},
        {"05 Mar 2024 02:07 PM", "dd MMM yyyy hh:mm tt", true, D(2024, 3, 5, 14, 7)},
        {"12:00:00 AM 2024-01-01", "hh:mm:ss tt yyyy-MM-dd", true, D(2024, 1, 1)},
        {"2024-03-05 14:07:09.1230000", "yyyy-MM-dd HH:mm:ss.fffffff", true,
         D(2024, 3, 5, 14, 7, 9).AddTicks(1'230'000)},
        {"2024-03-05T14:07:09", "yyyy-MM-dd'T'HH:mm:ss", true, D(2024, 3, 5, 14, 7, 9)},
        // Impossible dates and times.
        {"2023-02-29 00:00:00", kDash, false, {}},
        {"2024-04-31 00:00:00", kDash, false, {}},
        {"2024-13-01 00:00:00", kDash, false, {}},
        {"2024-00-10 00:00:00", kDash, false, {}},
        {"2024-01-01 24:00:00", kDash, false, {}},
        {"2024-01-01 23:60:00", kDash, false, {}},
        {"2024-01-01 23:59:60", kDash, false, {}},
        {"0000-01-01 00:00:00", kDash, false, {}},
        // The two stored formats are not interchangeable.
        {"2024-03-05 14:07:09", kSlash, false, {}},
        {"2024/03/05 14:07:09", kDash, false, {}},
        {"2024-03-05T14:07:09", kDash, false, {}},
        // Fixed digit counts.
        {"2024-3-5 14:07:09", kDash, false, {}},
        {"24-03-05 14:07:09", kDash, false, {}},
        {"2024-03-05 4:07:09", kDash, false, {}},
        {"02024-03-05 14:07:09", kDash, false, {}},
        // Junk around or inside.
        {" 2024-03-05 14:07:09", kDash, false, {}},
        {"2024-03-05 14:07:09 ", kDash, false, {}},
        {"2024-03-05 14:07:09Z", kDash, false, {}},
        {"x2024-03-05 14:07:09", kDash, false, {}},
        {"2024-03-05  14:07:09", kDash, false, {}},
        {"2024-03-05 14:07", kDash, false, {}},
        {"", kDash, false, {}},
        {"2024-03-05 14:07:09.12", "yyyy-MM-dd HH:mm:ss.fff", false, {}},
        {"Mon, 05 Mar 2024", "ddd, dd MMM yyyy", false, {}},  // 5 March 2024 was a Tuesday
        {"2024-03-05 14:07:09", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" as \"" << c.format << '"');
        // No row expects this date, so a successful parse that forgot to write its output would
        // fail as well.
        DateTime out = D(2000, 1, 1);
        EXPECT_EQ(DateTime::TryParseExact(c.text, c.format, out), c.ok);
        // This form reports failure as MinValue, which is also what the valid text 0001/01/01
        // 00:00:00 yields. A caller that must tell the two apart needs TryParseExact.
        DateTime orMin = DateTime::ParseExactOrMin(c.text, c.format);
        if (c.ok) {
            EXPECT_EQ(out, c.expected);
            EXPECT_EQ(out.Kind(), DateTimeKind::Unspecified);
            EXPECT_EQ(orMin, c.expected);
        } else {
            EXPECT_EQ(out, D(2000, 1, 1)) << "out must be left alone on failure";
            EXPECT_EQ(orMin, DateTime::MinValue());
        }
    }
}

TEST_F(DateTimeTest, StoredFormatsRoundTrip) {
    // The values are whole seconds because the first two formats write no fraction; a value with
    // milliseconds would come back shorter. They are also Unspecified, so "o" writes no zone at
    // its end.
    const DateTime values[] = {DateTime::MinValue(), D(1970, 1, 1), D(2000, 2, 29, 23, 59, 59), D(2024, 3, 5, 14, 7, 9),
                               D(9999, 12, 31, 23, 59, 59)};
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss", "o"}) {
        for (const DateTime& v : values) {
            SCOPED_TRACE(testing::Message() << format << " " << v.ToString("o"));
            EXPECT_EQ(DateTime::ParseExactOrMin(v.ToString(format), format), v);
        }
    }
}

TEST_F(DateTimeTest, LenientParseOfCommonForms) {
    // Text with a zone is converted to local time, so the offset must be fixed for the result to
    // be known. With +2 hours, 10:00Z becomes 12:00, and 10:00+05:00 is 05:00 UTC and so 07:00.
    // Text without a zone is not shifted and stays Unspecified.
    Clock::SetFixedUtcOffset(TimeSpan::FromHours(2));
    struct Case {
        const char* text;
        bool ok;
        DateTime expected;
        DateTimeKind kind;
    };
    // Unlike exact parsing, this one allows spaces around the text and single-digit months and
    // days. With the year last, the month comes first: 12/01/2024 is 1 December. Trailing words
    // still make it fail.
    const Case cases[] = {
        {"2024-12-01", true, D(2024, 12, 1), DateTimeKind::Unspecified},
        {"  2024/12/01  ", true, D(2024, 12, 1), DateTimeKind::Unspecified},
        {"2024-1-2", true, D(2024, 1, 2), DateTimeKind::Unspecified},
        {"12/01/2024", true, D(2024, 12, 1), DateTimeKind::Unspecified},
        {"2024-12-01 10:30", true, D(2024, 12, 1, 10, 30), DateTimeKind::Unspecified},
        {"2024-12-01T10:30:15.5", true, D(2024, 12, 1, 10, 30, 15, 500), DateTimeKind::Unspecified},
        {"12/01/2024 3:04:05 PM", true, D(2024, 12, 1, 15, 4, 5), DateTimeKind::Unspecified},
        {"2024-12-01T10:00:00Z", true, D(2024, 12, 1, 12), DateTimeKind::Local},
        {"2024-12-01T10:00:00+05:00", true, D(2024, 12, 1, 7), DateTimeKind::Local},
        {"2024-02-30", false, {}, {}},
        {"2024-12-01 25:00", false, {}, {}},
        {"tomorrow", false, {}, {}},
        {"", false, {}, {}},
        {"2024-12-01 junk", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime out;
        ASSERT_EQ(DateTime::TryParse(c.text, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.expected);
            EXPECT_EQ(out.Kind(), c.kind);
        }
    }
}

TEST_F(DateTimeTest, CalendarArithmetic) {
    // The next day of the last second of a year is New Year's midnight.
    const DateTime last(2023, 12, 31, 23, 59, 59);
    EXPECT_EQ(last.AddSeconds(1), D(2024, 1, 1));
    // AddDays keeps the time of day, giving 23:59:59 on 1 January, so Date() is needed to reach
    // midnight.
    EXPECT_EQ(last.AddDays(1).Date(), D(2024, 1, 1));
    EXPECT_EQ((last + TimeSpan::FromDays(1)).Date(), D(2024, 1, 1));
    EXPECT_EQ(D(2024, 2, 28, 12).AddDays(1).Date(), D(2024, 2, 29));
    EXPECT_EQ(D(2023, 2, 28, 12).AddDays(1).Date(), D(2023, 3, 1));
    EXPECT_EQ(D(2024, 1, 1) - D(2023, 12, 31, 23, 59, 59), TimeSpan::FromSeconds(1));
    EXPECT_EQ(D(2023, 12, 31) - D(2024, 1, 1), TimeSpan::FromDays(-1));
    // Fractional amounts count: half an hour back from midnight is 23:30 the day before, and 1.5
    // ms is 15,000 ticks, not rounded to a whole millisecond.
    EXPECT_EQ(D(2024, 1, 1).AddHours(-0.5), D(2023, 12, 31, 23, 30));
    EXPECT_EQ(D(2024, 1, 1).AddMilliseconds(1.5), D(2024, 1, 1).AddTicks(15'000));

    struct MonthCase {
        DateTime from;
        int months;
        DateTime expected;
    };
    // Adding months keeps the day and the time where it can and otherwise takes the target month's
    // last day. 31 January plus 1 month is 29 February in 2024 but 28 February in 2023, and 08:00
    // stays 08:00. Minus 13 months crosses two year ends, from January 2024 to December 2022.
    const MonthCase months[] = {
        {D(2024, 1, 31, 8), 1, D(2024, 2, 29, 8)}, {D(2023, 1, 31), 1, D(2023, 2, 28)},
        {D(2024, 3, 31), -1, D(2024, 2, 29)},      {D(2024, 2, 29), 12, D(2025, 2, 28)},
        {D(2024, 11, 15), 2, D(2025, 1, 15)},      {D(2024, 1, 15), -13, D(2022, 12, 15)},
    };
    for (const auto& c : months) {
        SCOPED_TRACE(c.from.ToString("o"));
        EXPECT_EQ(c.from.AddMonths(c.months), c.expected);
    }
    EXPECT_EQ(D(2024, 2, 29).AddYears(1), D(2025, 2, 28));
    EXPECT_EQ(D(2024, 2, 29).AddYears(4), D(2028, 2, 29));

    // Comparisons ignore the kind.
    DateTime utc = DateTime::SpecifyKind(D(2024, 1, 1), DateTimeKind::Utc);
    EXPECT_EQ(utc, D(2024, 1, 1));
    EXPECT_LT(D(2023, 12, 31), utc);
    // Arithmetic hands the kind on, although comparisons ignore it.
    EXPECT_EQ(utc.AddDays(1).Kind(), DateTimeKind::Utc);
}

TEST_F(DateTimeTest, DateArithmeticSaturatesAtBothEnds) {
    const DateTime maxUtc = DateTime::SpecifyKind(DateTime::MaxValue(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
    EXPECT_EQ(maxUtc.AddDays(1).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::MaxValue().AddTicks(1), DateTime::MaxValue());
    // The sum of ticks would overflow 64 bits here, so the limit has to be found without first
    // computing a wrapped result.
    EXPECT_EQ(DateTime::MaxValue().AddTicks(INT64_MAX), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue() + TimeSpan::MaxValue(), DateTime::MaxValue());
    // Subtracting the smallest span can't be done by negating it and adding, since its magnitude
    // doesn't fit a signed 64-bit count. The answer is still the upper end.
    EXPECT_EQ(DateTime::MaxValue() - TimeSpan::MinValue(), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue().AddMonths(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue().AddYears(INT_MAX), DateTime::MaxValue());
    EXPECT_EQ(D(2024, 1, 1).AddMonths(INT_MAX), DateTime::MaxValue());
    // A month past December 9999 gives MaxValue itself, not the 15th or the last day at the same
    // time of day.
    EXPECT_EQ(D(9999, 12, 15).AddMonths(1), DateTime::MaxValue());

    EXPECT_EQ(DateTime::MinValue().AddTicks(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().AddTicks(INT64_MIN), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue() - TimeSpan::FromTicks(1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue() - TimeSpan::MaxValue(), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue() + TimeSpan::MinValue(), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().AddDays(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().AddMonths(-1), DateTime::MinValue());
    EXPECT_EQ(D(2024, 1, 1).AddYears(INT_MIN), DateTime::MinValue());
    EXPECT_EQ(D(2024, 1, 1).AddMonths(INT_MIN), DateTime::MinValue());

    // Doubles can hold amounts no tick count can, and converting such a double straight to an
    // integer is undefined in C++. Huge and infinite amounts go to the end their sign points to,
    // and NaN counts as adding nothing.
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(D(2024, 1, 1).AddDays(1e300), DateTime::MaxValue());
    EXPECT_EQ(D(2024, 1, 1).AddSeconds(kInf), DateTime::MaxValue());
    EXPECT_EQ(D(2024, 1, 1).AddMilliseconds(-kInf), DateTime::MinValue());
    EXPECT_EQ(D(2024, 1, 1).AddHours(kNan), D(2024, 1, 1));
    // A raw tick count out of range is clamped, where calendar fields out of range throw.
    EXPECT_EQ(DateTime(INT64_MAX), DateTime::MaxValue());
    EXPECT_EQ(DateTime(-5), DateTime::MinValue());

    // The widest difference still fits a TimeSpan.
    EXPECT_EQ((DateTime::MaxValue() - DateTime::MinValue()).Ticks(), DateTime::MaxTicks);
    EXPECT_EQ((DateTime::MinValue() - DateTime::MaxValue()).Ticks(), -DateTime::MaxTicks);
}

TEST_F(DateTimeTest, TimeSpanComponentsTextAndSaturation) {
    struct Case {
        TimeSpan span;
        const char* text;
        int days, hours, minutes, seconds, ms;
    };
    // Every component carries the sign of the span, while the text has a single minus in front:
    // -90 minutes has hours -1 and minutes -30 and prints as -01:30:00. Days and the seven-digit
    // fraction are printed when they aren't zero. The smallest span prints a magnitude ending in
    // 808, one tick more than the largest span's 807.
    const Case cases[] = {
        {TimeSpan::Zero(), "00:00:00", 0, 0, 0, 0, 0},
        {TimeSpan(1, 2, 3, 4, 500), "1.02:03:04.5000000", 1, 2, 3, 4, 500},
        {TimeSpan::FromSeconds(-1), "-00:00:01", 0, 0, 0, -1, 0},
        {TimeSpan::FromMinutes(-90), "-01:30:00", 0, -1, -30, 0, 0},
        {TimeSpan::FromTicks(1), "00:00:00.0000001", 0, 0, 0, 0, 0},
        {TimeSpan(23, 59, 59), "23:59:59", 0, 23, 59, 59, 0},
        {TimeSpan::MaxValue(), "10675199.02:48:05.4775807", 10675199, 2, 48, 5, 477},
        {TimeSpan::MinValue(), "-10675199.02:48:05.4775808", -10675199, -2, -48, -5, -477},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.span.ToString(), c.text);
        EXPECT_EQ(c.span.Days(), c.days);
        EXPECT_EQ(c.span.Hours(), c.hours);
        EXPECT_EQ(c.span.Minutes(), c.minutes);
        EXPECT_EQ(c.span.Seconds(), c.seconds);
        EXPECT_EQ(c.span.Milliseconds(), c.ms);
    }
    EXPECT_DOUBLE_EQ(TimeSpan::FromHours(36).TotalDays(), 1.5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromMilliseconds(1500).TotalSeconds(), 1.5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromSeconds(90).TotalMinutes(), 1.5);
    EXPECT_EQ(TimeSpan::FromSeconds(0.2).Ticks(), 2'000'000);  // to the nearest tick, not a millisecond

    const TimeSpan one = TimeSpan::FromTicks(1);
    EXPECT_EQ(TimeSpan::MaxValue() + one, TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::MinValue() - one, TimeSpan::MinValue());
    EXPECT_EQ(TimeSpan::MinValue() + TimeSpan::MinValue(), TimeSpan::MinValue());
    EXPECT_EQ(TimeSpan::MaxValue() - TimeSpan::MinValue(), TimeSpan::MaxValue());
    // The exact negation would be one tick above the largest span, so it saturates; Duration()
    // meets the same case.
    EXPECT_EQ(-TimeSpan::MinValue(), TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::MinValue().Duration(), TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::FromSeconds(-5).Duration(), TimeSpan::FromSeconds(5));
    // The days alone, about 2.1 billion times 864 billion ticks, exceed 64 bits, so the components
    // can't simply be multiplied and summed in that width.
    EXPECT_EQ(TimeSpan(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX), TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::FromDays(1e20), TimeSpan::MaxValue());
    EXPECT_EQ(TimeSpan::FromDays(-1e20), TimeSpan::MinValue());
    EXPECT_EQ(TimeSpan::FromSeconds(-std::numeric_limits<double>::infinity()), TimeSpan::MinValue());
    EXPECT_EQ(TimeSpan::FromMilliseconds(std::numeric_limits<double>::quiet_NaN()), TimeSpan::Zero());
    EXPECT_LT(TimeSpan::FromSeconds(1), TimeSpan::FromMinutes(1));
}

TEST_F(DateTimeTest, UnixMillisecondsRoundTripAndClamp) {
    constexpr int64_t kMinMs = -62'135'596'800'000;  // 0001-01-01
    constexpr int64_t kMaxMs = 253'402'300'799'999;  // 9999-12-31 23:59:59.999
    struct Case {
        int64_t ms;
        DateTime expected;
        int64_t roundTrip;
    };
    // The last column is what comes back after clamping, so it differs from the input for values
    // out of range. One millisecond past the end gives MaxValue, whose extra 9,999 ticks are
    // dropped on the way back, leaving kMaxMs. -1 is the last millisecond of 1969.
    const Case cases[] = {
        {0, D(1970, 1, 1), 0},
        {1'700'000'000'123, D(2023, 11, 14, 22, 13, 20, 123), 1'700'000'000'123},
        {-1, D(1969, 12, 31, 23, 59, 59, 999), -1},
        {kMinMs, DateTime::MinValue(), kMinMs},
        {kMaxMs, D(9999, 12, 31, 23, 59, 59, 999), kMaxMs},
        {kMinMs - 1, DateTime::MinValue(), kMinMs},
        {kMaxMs + 1, DateTime::MaxValue(), kMaxMs},
        {INT64_MAX, DateTime::MaxValue(), kMaxMs},
        {INT64_MIN, DateTime::MinValue(), kMinMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        DateTime t = DateTime::FromUnixTimeMilliseconds(c.ms);
        EXPECT_EQ(t, c.expected);
        EXPECT_EQ(t.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(t.ToUnixTimeMilliseconds(), c.roundTrip);
    }
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(86'400), DateTime::SpecifyKind(D(1970, 1, 2), DateTimeKind::Utc));
    // Scaling this many seconds to ticks would overflow, so it must saturate like the millisecond
    // form.
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(INT64_MAX), DateTime::MaxValue());
}

TEST_F(DateTimeTest, LocalAndUniversalThroughAFixedZone) {
    struct Case {
        int64_t offsetMinutes;
        DateTime utc;
        DateTime local;
    };
    // The offset is local time minus UTC: +330 minutes turns 00:00 into 05:30, and -480 turns
    // 03:00 into 19:00 of the previous day, across the year's end.
    const Case cases[] = {
        {330, D(2024, 1, 1), D(2024, 1, 1, 5, 30)},
        {-480, D(2024, 1, 1, 3), D(2023, 12, 31, 19)},
        {0, D(2024, 7, 1, 12), D(2024, 7, 1, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetMinutes);
        Clock::SetFixedUtcOffset(TimeSpan::FromMinutes(static_cast<double>(c.offsetMinutes)));
        DateTime utc = DateTime::SpecifyKind(c.utc, DateTimeKind::Utc);
        DateTime local = utc.ToLocalTime();
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        // A value already Local is left as it is; applying the offset again would turn 05:30 into
        // 11:00.
        EXPECT_EQ(local.ToLocalTime(), local);
        DateTime back = local.ToUniversalTime();
        EXPECT_EQ(back, c.utc);
        EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
        // Unspecified reads as UTC going local and as local going UTC.
        EXPECT_EQ(c.utc.ToLocalTime(), c.local);
        EXPECT_EQ(c.local.ToUniversalTime(), c.utc);
        // Unix time is the instant, whatever the kind it is seen in.
        EXPECT_EQ(local.ToUnixTimeMilliseconds(), utc.ToUnixTimeMilliseconds());
    }

    Clock::SetFixedUtcOffset(TimeSpan::FromMinutes(-330));
    DateTime local = DateTime(2024, 3, 5, 14, 7, 9, DateTimeKind::Local);
    // The minutes are left out of zz and z without rounding the hour, so -05:30 shows as -05 and
    // -5, not -06.
    EXPECT_EQ(local.ToString("zzz|zz|z|K"), "-05:30|-05|-5|-05:30");
    EXPECT_EQ(local.ToString("o"), "2024-03-05T14:07:09.0000000-05:30");
    EXPECT_EQ(DateTime::SpecifyKind(local, DateTimeKind::Utc).ToString("zzz"), "+00:00");
    // Conversion at the ends clamps instead of leaving the range.
    EXPECT_EQ(DateTime::MinValue().ToLocalTime(), DateTime::MinValue());
    // A zone ahead of UTC tests the opposite directions: going local adds 14 hours to the last
    // instant, and going to UTC takes 14 hours from the first.
    Clock::SetFixedUtcOffset(TimeSpan::FromHours(14));
    EXPECT_EQ(DateTime::MaxValue().ToLocalTime(), DateTime::MaxValue());
    EXPECT_EQ(DateTime::SpecifyKind(DateTime::MinValue(), DateTimeKind::Local).ToUniversalTime(), DateTime::MinValue());
}

TEST_F(DateTimeTest, NowUtcNowAndTodayReadTheClock) {
    // The manual time is read as UTC. Three hours ahead, 22:15 on 30 June is already 01:15 on 1
    // July, so Today() must take its date from local time.
    Clock::SetManual(D(2024, 6, 30, 22, 15));
    Clock::SetFixedUtcOffset(TimeSpan::FromHours(3));
    EXPECT_EQ(DateTime::UtcNow(), D(2024, 6, 30, 22, 15));
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::Now(), D(2024, 7, 1, 1, 15));
    EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::Today(), D(2024, 7, 1));
    EXPECT_EQ(DateTime::Today().Kind(), DateTimeKind::Local);
}
