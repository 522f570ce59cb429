#include "engine/TextFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ClockForm;
using engine::ClockText;
using engine::FormatText;
using engine::TimeSpan;

TEST(FormatText, ReplacesEveryNumberedPlaceThatHasAnArgument) {
    const struct {
        const char* format;
        std::initializer_list<std::string_view> args;
        const char* text;
    } cases[] = {
        {"Tube x{0}", {"3"}, "Tube x3"},
        {"{0}", {"12"}, "12"},
        {"", {"12"}, ""},
        {"no place", {"12"}, "no place"},
        {"Skip-Ad\r\nCards x{0}", {"5"}, "Skip-Ad\r\nCards x5"},
        {"{0} and {0}", {"a"}, "a and a"},                       // every place, not only the first
        {"{0}_key_{1}", {"dict", "2"}, "dict_key_2"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{1} stays without a second argument", {"a"}, "{1} stays without a second argument"},
        {"{0}", {}, "{0}"},
        {"{2}_{0}", {"a", "b"}, "{2}_a"},
        {"{0", {"a"}, "{0"},                                      // cut short at the end
        {"{{0}}", {"a"}, "{a}"},
        {"{x} {-1} {00}", {"a"}, "{x} {-1} {00}"},
        {"{0}", {""}, ""},
        {"{0}", {"{1}"}, "{1}"},                                  // an argument is not read again
    };
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.text) << '"' << c.format << '"';
    // A format that ends inside a longer buffer: nothing past its end is read.
    const std::string buffer = "x{0}";
    EXPECT_EQ(FormatText(std::string_view(buffer).substr(0, 3), {"a"}), "x{0");
}

TEST(TwoDigits, PadsOnlyOneDigit) {
    const struct {
        long long v;
        const char* text;
    } cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {59, "59"}, {123, "123"}, {-5, "-5"}};
    for (const auto& c : cases) EXPECT_EQ(engine::TwoDigits(c.v), c.text) << c.v;
}

TimeSpan Span(int days, int hours, int minutes, int seconds, int64_t extraTicks = 0) {
    return TimeSpan::FromTicks(((((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60) + seconds) *
                                   TimeSpan::TicksPerSecond +
                               extraTicks);
}

TEST(ClockText, EachFormAsTheCountdownsShowIt) {
    const int64_t almostASecond = TimeSpan::TicksPerSecond - 1;
    const struct {
        TimeSpan span;
        ClockForm form;
        const char* text;
    } cases[] = {
        // Minutes of the hour: the lives' and the tickets' next arrival.
        {Span(0, 0, 0, 0), ClockForm::MinutesSeconds, "00:00"},
        {Span(0, 0, 29, 5), ClockForm::MinutesSeconds, "29:05"},
        {Span(0, 0, 29, 5, almostASecond), ClockForm::MinutesSeconds, "29:05"},  // whole seconds, cut down
        {Span(0, 1, 2, 3), ClockForm::MinutesSeconds, "02:03"},
        {Span(0, 0, 0, -1), ClockForm::MinutesSeconds, "00:00"},                 // past its end
        // Hours of the day: the daily tasks' reset.
        {Span(0, 23, 59, 59), ClockForm::HoursOfDayMinutesSeconds, "23:59:59"},
        {Span(0, 5, 4, 3), ClockForm::HoursOfDayMinutesSeconds, "05:04:03"},
        {Span(1, 1, 0, 0), ClockForm::HoursOfDayMinutesSeconds, "01:00:00"},
        {Span(0, 0, 0, -30), ClockForm::HoursOfDayMinutesSeconds, "00:00:00"},
        // Whole hours: the coupon, the holiday bundle under 36 hours, the no-ads pass.
        {Span(0, 0, 0, 0), ClockForm::TotalHours, "00:00:00"},
        {Span(0, 0, 59, 59, almostASecond), ClockForm::TotalHours, "00:59:59"},
        {Span(0, 1, 2, 5), ClockForm::TotalHours, "01:02:05"},
        {Span(1, 12, 0, 0), ClockForm::TotalHours, "36:00:00"},
        {Span(30, 0, 0, 1), ClockForm::TotalHours, "720:00:01"},
        {Span(0, -1, 0, 0), ClockForm::TotalHours, "00:00:00"},
        // Whole hours, or minutes under an hour: the store's daily coins.
        {Span(0, 0, 59, 59), ClockForm::TotalHoursOrMinutes, "59:59"},
        {Span(0, 1, 0, 0), ClockForm::TotalHoursOrMinutes, "01:00:00"},
        {Span(1, 2, 3, 4), ClockForm::TotalHoursOrMinutes, "26:03:04"},
        {Span(0, 0, 0, 0), ClockForm::TotalHoursOrMinutes, "00:00"},
        // Days: the holiday bundle over 36 hours.
        {Span(1, 12, 0, 1), ClockForm::DaysHoursMinutes, "1d 12h 00m"},
        {Span(2, 3, 4, 59), ClockForm::DaysHoursMinutes, "2d 03h 04m"},
        {Span(12, 23, 59, 0), ClockForm::DaysHoursMinutes, "12d 23h 59m"},
        {Span(0, 0, 0, -1), ClockForm::DaysHoursMinutes, "0d 00h 00m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClockText(c.span, c.form), c.text) << c.span.Ticks() << " ticks, form " << static_cast<int>(c.form);
}

}  // namespace
