#include "engine/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

struct ClockState {
    std::mutex mutex;
    bool manual = false;
    int64_t manualUtcTicks = 0;
    bool fixedZone = false;
    int64_t fixedOffsetTicks = 0;
};

ClockState& State() {
    static ClockState state;
    return state;
}

DateTime SystemUtcNow() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // system_clock counts from 1970 in (at least) microseconds; keep 100 ns ticks.
    int64_t ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(since).count();
    return DateTime(DateTime::UnixEpochTicks + ticks, DateTimeKind::Utc);
}

// Offset of the system zone at a UTC instant, through localtime_r.  Instants outside what time_t
// and the C library handle use the offset at the nearest handled year.
TimeSpan SystemOffsetAt(int64_t utcTicks) {
    int64_t seconds = (utcTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
    // Keep to years 1902..2037 so the C library is on safe ground everywhere; zone rules of the
    // far past and future are guesses anyway.
    constexpr int64_t kLow = -2'145'916'800;  // 1902-01-01
    constexpr int64_t kHigh = 2'145'916'800;  // 2037-12-31
    if (seconds < kLow) seconds = kLow;
    if (seconds > kHigh) seconds = kHigh;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return TimeSpan::Zero();
    return TimeSpan(static_cast<int64_t>(tm.tm_gmtoff) * TimeSpan::TicksPerSecond);
}

TimeSpan OffsetAtLocked(ClockState& s, int64_t utcTicks) {
    if (s.fixedZone) return TimeSpan(s.fixedOffsetTicks);
    return SystemOffsetAt(utcTicks);
}

int64_t ClampTicks(int64_t ticks, int64_t delta) {
    int64_t r;
    if (__builtin_add_overflow(ticks, delta, &r)) r = delta > 0 ? DateTime::MaxTicks : DateTime::MinTicks;
    if (r < DateTime::MinTicks) r = DateTime::MinTicks;
    if (r > DateTime::MaxTicks) r = DateTime::MaxTicks;
    return r;
}

}  // namespace

DateTime Clock::UtcNow() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.manual) return DateTime(s.manualUtcTicks, DateTimeKind::Utc);
    return SystemUtcNow();
}

DateTime Clock::Now() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    int64_t utc = s.manual ? s.manualUtcTicks : SystemUtcNow().Ticks();
    return DateTime(ClampTicks(utc, OffsetAtLocked(s, utc).Ticks()), DateTimeKind::Local);
}

TimeSpan Clock::UtcOffset(DateTime utc) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return OffsetAtLocked(s, utc.Ticks());
}

TimeSpan Clock::UtcOffsetForLocal(DateTime local) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.fixedZone) return TimeSpan(s.fixedOffsetTicks);
    // Find an offset o with offset(local - o) == o.  Try the offsets in force a day either side
    // (the standard and the daylight one around a change); in a gap neither fits and the earlier
    // offset is taken.
    int64_t t = local.Ticks();
    TimeSpan before = SystemOffsetAt(ClampTicks(t, -TimeSpan::TicksPerDay));
    TimeSpan after = SystemOffsetAt(ClampTicks(t, TimeSpan::TicksPerDay));
    if (SystemOffsetAt(ClampTicks(t, -before.Ticks())) == before) return before;
    if (SystemOffsetAt(ClampTicks(t, -after.Ticks())) == after) return after;
    return before;
}

void Clock::SetManual(DateTime utcNow) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.manual = true;
    s.manualUtcTicks = utcNow.Ticks();
}

void Clock::Advance(TimeSpan span) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.manual) s.manualUtcTicks = ClampTicks(s.manualUtcTicks, span.Ticks());
}

void Clock::UseSystemClock() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.manual = false;
}

bool Clock::IsManual() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.manual;
}

void Clock::SetFixedUtcOffset(TimeSpan offset) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.fixedZone = true;
    s.fixedOffsetTicks = offset.Ticks();
}

void Clock::UseSystemTimeZone() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.fixedZone = false;
}

bool Clock::IsFixedTimeZone() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.fixedZone;
}

void Clock::OnFrame(double unscaledSeconds) {
    if (!std::isfinite(unscaledSeconds) || unscaledSeconds <= 0) return;
    Advance(TimeSpan::FromSeconds(unscaledSeconds));
}

void Clock::ResetForTests() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.manual = false;
    s.manualUtcTicks = 0;
    s.fixedZone = false;
    s.fixedOffsetTicks = 0;
}

}  // namespace engine
