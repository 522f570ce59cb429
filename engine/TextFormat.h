#pragma once
// Small texts the game shows: composite formats and clock readings.
//
//   FormatText("Tube x{0}", {"3"})                                  -> "Tube x3"
//   FormatText("{0}_key_{1}", {"dict", "2"})                         -> "dict_key_2"
//   ClockText(TimeSpan::FromSeconds(3725), ClockForm::TotalHours)    -> "01:02:05"
//
// FormatText replaces every "{N}" (N one digit with an argument) by argument N and leaves all
// other text, "{N}" without an argument included, as it stands.  ClockText writes two digits at
// least for each field and reads a negative span as zero.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/DateTime.h"

namespace engine {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

// At least two digits: 7 -> "07", 123 -> "123".
std::string TwoDigits(long long value);

enum class ClockForm {
    MinutesSeconds,             // "MM:SS", the minutes of the hour
    HoursOfDayMinutesSeconds,   // "HH:MM:SS", the hours of the day (a span over a day drops the days)
    TotalHours,                 // "HH:MM:SS", the whole hours however many ("37:05:09")
    TotalHoursOrMinutes,        // TotalHours, or "MM:SS" under an hour
    DaysHoursMinutes,           // "Dd HHh MMm" ("2d 03h 04m")
};
std::string ClockText(TimeSpan span, ClockForm form);

}  // namespace engine
