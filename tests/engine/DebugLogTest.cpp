/*
 * Checks the log file that Debug writes: the stamp and kind before each message, rotation at a
 * size limit, refusal of paths it can't open, and the line that marks a run's start. The tests log
 * through Debug's static functions into a temporary folder, then read the files back and compare
 * them with fixed shapes or with the messages Debug also captures in memory. Since Debug's
 * settings are shared by the process, the fixture clears or restores them around each test. The
 * timestamp function is tested apart, under a time zone set to UTC.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "support/TempFolder.h"

using engine::Debug;
using engine::LogType;

namespace {

// Binary mode keeps the byte count exact for the size check. A file that can't be opened reads as
// empty text.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The newline at the end of the text doesn't produce an extra empty line, so the count equals the
// number of lines logged.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// True if `text` at `at` has the shape of `pattern`, where '9' stands for any digit and '+' for a sign.
bool Shaped(const std::string& text, size_t at, std::string_view pattern) {
    // `at` must be a real position: npos would wrap around in this sum, so callers check the
    // result of find first.
    if (at + pattern.size() > text.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[at + i];
        const bool ok = pattern[i] == '9' ? (c >= '0' && c <= '9') : pattern[i] == '+' ? (c == '+' || c == '-') : c == pattern[i];
        if (!ok) return false;
    }
    return true;
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { Debug::ClearCaptured(); }
    // Runs before folder_ is destroyed, so the log settings are put back while the folder still
    // exists.
    void TearDown() override {
        Debug::SetLogFile("");
        Debug::SetLogFileLimit(Debug::kDefaultLogFileLimit);
    }
    TempFolder folder_;
};

TEST_F(LogFileTest, EveryLineStartsWithTheTimeToTheMillisecondAndItsKind) {
    const std::string path = folder_ / "log.txt";
    ASSERT_TRUE(Debug::SetLogFile(path));
    Debug::Log("first");
    Debug::LogWarning("second");
    Debug::LogError("third");
    Debug::LogException("Update", "boom");
    const auto lines = Lines(Read(path));
    ASSERT_EQ(lines.size(), 4u);
    const char* kinds[] = {"[log] first", "[warning] second", "[error] third", "[exception] Update: boom"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(Shaped(lines[i], 0, "9999-99-99 99:99:99.999 ")) << lines[i];
        // The stamp is 23 characters and a space, so the kind begins at 24.
        EXPECT_EQ(lines[i].substr(24), kinds[i]);
    }
    // Captured lines are the messages alone.
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "second"));
    EXPECT_EQ(Debug::Captured().back().message, "Update: boom");
}

TEST_F(LogFileTest, TheFileIsRotatedAtItsLimitKeepingTwoOlderFiles) {
    const std::string path = folder_ / "log.txt";
    Debug::SetLogFileLimit(300);
    ASSERT_TRUE(Debug::SetLogFile(path));
    // Each line is about 50 bytes: 40 lines fill the current and both old files several times over.
    for (int i = 0; i < 40; ++i) Debug::Log("line " + std::to_string(i) + " of the rotation test");
    const std::string old1 = folder_ / "log.1.txt", old2 = folder_ / "log.2.txt";
    ASSERT_TRUE(std::filesystem::exists(old1));
    ASSERT_TRUE(std::filesystem::exists(old2));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "log.3.txt"));
    for (const std::string& f : {path, old1, old2}) EXPECT_LE(std::filesystem::file_size(f), 300u) << f;
    // Oldest to newest, the kept lines run on without a gap and end with the last one.
    std::vector<int> numbers;
    // A higher number in the name means an older file, so this order reads the lines as they were
    // logged.
    for (const std::string& f : {old2, old1, path})
        for (const auto& line : Lines(Read(f))) {
            const size_t at = line.find("line ");
            ASSERT_NE(at, std::string::npos) << line;
            numbers.push_back(std::stoi(line.substr(at + 5)));
        }
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), 39);
    // A line lost or written twice during a rotation would break the sequence. The first number
    // kept isn't fixed.
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
}

TEST_F(LogFileTest, AFileLeftOverTheLimitByAnEarlierRunIsRotatedAtTheFirstLine) {
    const std::string path = folder_ / "log.txt";
    // The temporary stream closes at the end of this statement, so all 501 bytes are on disk
    // before Debug opens the file.
    std::ofstream(path) << std::string(500, 'x') << '\n';
    Debug::SetLogFileLimit(300);
    ASSERT_TRUE(Debug::SetLogFile(path));
    Debug::Log("new run");
    EXPECT_EQ(Read(folder_ / "log.1.txt").size(), 501u);
    EXPECT_NE(Read(path).find("new run"), std::string::npos);
    EXPECT_EQ(Read(path).find('x'), std::string::npos);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedWithItsReason) {
    std::filesystem::create_directories(folder_ / "log.txt");
    std::filesystem::create_symlink(folder_ / "elsewhere.txt", folder_ / "linked.txt");
    // The three names fail for different reasons: a directory, a symbolic link and a parent folder
    // that doesn't exist. The link's target is absent too, so an open that followed the link could
    // create it.
    for (const std::string name : {"log.txt", "linked.txt", "missing/log.txt"}) {
        std::string err;
        EXPECT_FALSE(Debug::SetLogFile(folder_ / name, &err)) << name;
        EXPECT_NE(err.find(folder_ / name), std::string::npos) << err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere.txt"));  // never written through a link
}

TEST_F(LogFileTest, TheRunLineNamesTheBuildAndTheDataFolder) {
    engine::Application::SetPersistentDataPath(folder_.path().string());
    Debug::LogRunStart("ballsort");
    ASSERT_FALSE(Debug::Captured().empty());
    const std::string line = Debug::Captured().back().message;
    // Searching backwards from position 0 can match just at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(line.rfind("ballsort " + engine::Application::buildDescription() + " started ", 0), 0u) << line;
    const size_t started = line.find(" started ");
    ASSERT_NE(started, std::string::npos) << line;
    EXPECT_TRUE(Shaped(line, started, " started 9999-99-99 99:99:99 +9999, ")) << line;
    EXPECT_NE(line.find(", data folder " + folder_.path().string()), std::string::npos) << line;
    EXPECT_NE(engine::Application::buildDescription().find(engine::Application::version()), std::string::npos);
}

}  // namespace

// Times before 1970 (a clock set back, a test's manual clock) print as the calendar says: the
// milliseconds count up within their second, never negative.
TEST(LogTimestamp, PrintsEveryTimeAlsoBefore1970) {
    const char* zone = std::getenv("TZ");
    // Copied because the setenv call may invalidate the pointer; afterwards `zone` just tells
    // whether TZ was set at all.
    const std::string saved = zone ? zone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    // Seconds must be rounded down, not toward zero: -1001 ms is second -2 plus 999 ms, hence
    // 23:59:58.999. Even -1 microsecond falls into the last millisecond of 1969.
    struct Case {
        system_clock::duration since;
        const char* text;
    } cases[] = {
        {milliseconds(0), "1970-01-01 00:00:00.000"},
        {milliseconds(1), "1970-01-01 00:00:00.001"},
        {milliseconds(-1), "1969-12-31 23:59:59.999"},
        {milliseconds(-250), "1969-12-31 23:59:59.750"},
        {milliseconds(-1000), "1969-12-31 23:59:59.000"},
        {milliseconds(-1001), "1969-12-31 23:59:58.999"},
        {microseconds(-1), "1969-12-31 23:59:59.999"},
        {seconds(-86400LL * 365) - milliseconds(5), "1968-12-31 23:59:59.995"},
        {seconds(1748772672) + milliseconds(345), "2025-06-01 10:11:12.345"},
    };
    for (const Case& c : cases) EXPECT_EQ(Debug::Timestamp(epoch + c.since), c.text);
    // TZ belongs to the whole process, so it is put back, or removed if it was unset. The checks
    // above don't end the test on failure, so this is reached either way.
    if (zone) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}
