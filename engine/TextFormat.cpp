/*
 * Fills numbered placeholders in a single left-to-right pass, and builds clock readings from a
 * span clamped at zero, padding each field but the days through TwoDigits.
 */
#include "engine/TextFormat.h"

namespace engine {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' &&
            static_cast<size_t>(format[i + 1] - '0') < args.size()) {
            // The argument goes straight to the output and is not scanned again, so a "{0}" inside
            // it stays literal.
            out += *(args.begin() + (format[i + 1] - '0'));
            // Together with the loop's own step this passes all three characters of the
            // placeholder.
            i += 2;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string TwoDigits(long long value) {
    std::string digits = std::to_string(value);
    return value >= 0 && value < 10 ? "0" + digits : digits;
}

std::string ClockText(TimeSpan span, ClockForm form) {
    if (span < TimeSpan::Zero()) span = TimeSpan::Zero();
    const long long totalHours = span.Ticks() / TimeSpan::TicksPerHour;
    const std::string minutesSeconds = TwoDigits(span.Minutes()) + ":" + TwoDigits(span.Seconds());
    switch (form) {
        case ClockForm::MinutesSeconds: return minutesSeconds;
        case ClockForm::HoursOfDayMinutesSeconds: return TwoDigits(span.Hours()) + ":" + minutesSeconds;
        case ClockForm::TotalHoursOrMinutes:
            // 3725 s holds one whole hour and falls through to "01:02:05"; 125 s holds none and
            // gives "02:05".
            if (totalHours <= 0) return minutesSeconds;
            [[fallthrough]];
        case ClockForm::TotalHours: return TwoDigits(totalHours) + ":" + minutesSeconds;
        case ClockForm::DaysHoursMinutes:
            return std::to_string(span.Days()) + "d " + TwoDigits(span.Hours()) + "h " + TwoDigits(span.Minutes()) + "m";
    }
    return minutesSeconds;
}

}  // namespace engine
