#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/DateTime.h"
#include "engine/Runtime.h"

using engine::Clock;
using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::ResetForTests(); }
    void TearDown() override { Clock::ResetForTests(); }
};

// Sets TZ for the test's lifetime (POSIX rule strings need no zone database).
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

int64_t SystemUnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST_F(ClockTest, ManualClockStandsStillAndMovesByHand) {
    EXPECT_FALSE(Clock::IsManual());
    Clock::SetManual(DateTime(2025, 1, 1, 12, 0, 0, DateTimeKind::Local));  // kind ignored: it is UTC
    Clock::SetFixedUtcOffset(TimeSpan::FromHours(-5));
    ASSERT_TRUE(Clock::IsManual());

    EXPECT_EQ(Clock::UtcNow(), DateTime(2025, 1, 1, 12, 0, 0));
    EXPECT_EQ(Clock::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(Clock::UtcNow(), Clock::UtcNow());
    EXPECT_EQ(Clock::Now(), DateTime(2025, 1, 1, 7, 0, 0));
    EXPECT_EQ(Clock::Now().Kind(), DateTimeKind::Local);

    Clock::Advance(TimeSpan::FromHours(13));
    EXPECT_EQ(Clock::UtcNow(), DateTime(2025, 1, 2, 1, 0, 0));
    EXPECT_EQ(Clock::Now(), DateTime(2025, 1, 1, 20, 0, 0));
    Clock::Advance(TimeSpan::FromDays(-2));
    EXPECT_EQ(Clock::UtcNow(), DateTime(2024, 12, 31, 1, 0, 0));

    // The manual clock saturates at both ends.
    Clock::SetManual(DateTime::MaxValue().AddSeconds(-1));
    Clock::Advance(TimeSpan::FromDays(1));
    EXPECT_EQ(Clock::UtcNow(), DateTime::MaxValue());
    Clock::Advance(TimeSpan::MaxValue());
    EXPECT_EQ(Clock::UtcNow(), DateTime::MaxValue());
    Clock::SetManual(DateTime::MinValue());
    Clock::Advance(TimeSpan::MinValue());
    EXPECT_EQ(Clock::UtcNow(), DateTime::MinValue());
    EXPECT_EQ(Clock::Now(), DateTime::MinValue());  // -5 h at year 1 clamps too
}

TEST_F(ClockTest, FramesDriveTheManualClock) {
    Clock::SetManual(DateTime(2025, 1, 1, 23, 59, 59));
    for (int i = 0; i < 50; ++i) Clock::OnFrame(0.02);
    EXPECT_EQ(Clock::UtcNow(), DateTime(2025, 1, 2, 0, 0, 0));  // 50 × 0.02 s lands exactly on the second

    // Nonsense frame times leave the clock alone.
    const double ignored[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double s : ignored) Clock::OnFrame(s);
    EXPECT_EQ(Clock::UtcNow(), DateTime(2025, 1, 2, 0, 0, 0));

    // The player loop passes its frame time to the clock.
    engine::Runtime::Frame(0.5);
    EXPECT_EQ(Clock::UtcNow(), DateTime(2025, 1, 2, 0, 0, 0, 500));
}

TEST_F(ClockTest, SystemClockIgnoresFramesAndResetRestoresIt) {
    Clock::SetManual(DateTime(2001, 1, 1));
    Clock::UseSystemClock();
    EXPECT_FALSE(Clock::IsManual());
    const int64_t before = SystemUnixMs();
    Clock::OnFrame(3600.0);
    Clock::Advance(TimeSpan::FromDays(365));
    const int64_t read = Clock::UtcNow().ToUnixTimeMilliseconds();
    const int64_t after = SystemUnixMs();
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);

    Clock::SetManual(DateTime(2001, 1, 1));
    Clock::SetFixedUtcOffset(TimeSpan::FromHours(9));
    Clock::ResetForTests();
    EXPECT_FALSE(Clock::IsManual());
    EXPECT_FALSE(Clock::IsFixedTimeZone());
    EXPECT_GE(Clock::UtcNow().ToUnixTimeMilliseconds(), after);
}

TEST_F(ClockTest, SystemZoneFollowsDaylightSaving) {
    ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");  // US Eastern rules: DST from 2nd Sunday of March to 1st of November
    struct Case {
        DateTime utc;
        int offsetHours;
        bool unambiguous = true;
    };
    const Case cases[] = {
        {DateTime(2024, 1, 15, 12, 0, 0), -5},
        {DateTime(2024, 7, 15, 12, 0, 0), -4},
        {DateTime(2024, 3, 10, 6, 59, 59), -5},  // one second before the spring change (02:00 local)
        {DateTime(2024, 3, 10, 7, 0, 0), -4},
        {DateTime(2024, 11, 3, 5, 59, 59), -4},
        {DateTime(2024, 11, 3, 6, 0, 0), -5, false},  // local 01:00 again: the hour repeats
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc.ToString("o"));
        EXPECT_EQ(Clock::UtcOffset(c.utc), TimeSpan::FromHours(c.offsetHours));
        DateTime local = DateTime::SpecifyKind(c.utc, DateTimeKind::Utc).ToLocalTime();
        EXPECT_EQ(local, c.utc + TimeSpan::FromHours(c.offsetHours));
        if (c.unambiguous) {
            EXPECT_EQ(local.ToUniversalTime(), c.utc);
        }
    }
    // A repeated local hour reads as its first occurrence (daylight time).
    EXPECT_EQ(DateTime(2024, 11, 3, 1, 0, 0, DateTimeKind::Local).ToUniversalTime(), DateTime(2024, 11, 3, 5, 0, 0));
    // A local time inside the spring gap still converts (with the offset before the change).
    DateTime gap = DateTime(2024, 3, 10, 2, 30, 0, DateTimeKind::Local);
    EXPECT_EQ(gap.ToUniversalTime(), DateTime(2024, 3, 10, 7, 30, 0));

    Clock::SetManual(DateTime(2024, 7, 15, 12, 0, 0));
    EXPECT_EQ(Clock::Now(), DateTime(2024, 7, 15, 8, 0, 0));
    // A fixed zone overrides the system one and has no daylight saving.
    Clock::SetFixedUtcOffset(TimeSpan::FromHours(1));
    EXPECT_EQ(Clock::Now(), DateTime(2024, 7, 15, 13, 0, 0));
    EXPECT_EQ(Clock::UtcOffset(DateTime(2024, 1, 15)), TimeSpan::FromHours(1));
    Clock::UseSystemTimeZone();
    EXPECT_EQ(Clock::Now(), DateTime(2024, 7, 15, 8, 0, 0));
    // Instants far outside what the C library handles still get an offset, and clamp.
    EXPECT_EQ(Clock::UtcOffset(DateTime::MaxValue()), TimeSpan::FromHours(-5));
    EXPECT_EQ(DateTime::MinValue().ToLocalTime(), DateTime::MinValue());
}
