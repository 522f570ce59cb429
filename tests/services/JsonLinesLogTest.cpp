// The services' JSON-lines records and the engine log on disk: whole lines only, even when the disk
// fills up; rotation like the log's; nothing held in memory; the file is followed when it moves.
#include "services/JsonLinesLog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "services/Analytics.h"
#include "support/SavedDataFixture.h"

namespace fs = std::filesystem;
using services::JsonLinesLog;

namespace {

class JsonLinesLogTest : public SavedDataTest {
protected:
    void TearDown() override {
        engine::Debug::SetLogFile("");
        JsonLinesLog::KeepLinesForTests(true);
        SavedDataTest::TearDown();
    }
    std::string Text(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Every line of the file is whole: it ends with a newline and (for a JSON-lines file) parses.
    void ExpectWholeLines(const std::string& name, bool json) const {
        const std::string text = Text(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.back(), '\n') << name << " ends in half a line";
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (json) EXPECT_TRUE(nlohmann::json::accept(line)) << name << ": " << line;
            else EXPECT_EQ(line.rfind("20", 0), 0u) << name << ": " << line;  // each line starts with its date
        }
    }
};

}  // namespace

// A full disk, played by a file size limit in a child process: the writes that do not fit are cut
// short by the system, and each writer takes back what it wrote of that line.
TEST_F(JsonLinesLogTest, AFullDiskLeavesNoHalfLineInTheRecordsOrTheLog) {
    for (const size_t room : {size_t{700}, size_t{4096}, size_t{9999}}) {
        SCOPED_TRACE(room);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const pid_t pid = fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{room, room};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            engine::Debug::SetEchoToStderr(false);
            if (!engine::Debug::SetLogFile(dir_ + "/log.txt")) _exit(4);
            JsonLinesLog analytics("analytics.jsonl");
            for (int i = 0; i < 300; ++i) {
                analytics.Append({{"kind", "event"}, {"name", "level_won_" + std::to_string(i)}, {"filler", std::string(i % 37, 'x')}});
                engine::Debug::Log("level " + std::to_string(i) + " won" + std::string(i % 23, '.'));
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_LE(fs::file_size(dir_ + "/analytics.jsonl"), room);
        ExpectWholeLines("analytics.jsonl", true);
        ExpectWholeLines("log.txt", false);
    }
}

TEST_F(JsonLinesLogTest, RotatedLikeTheLogKeepingTwoOldFiles) {
    JsonLinesLog log("analytics.jsonl");
    log.SetRotationLimit(400);
    for (int i = 0; i < 40; ++i) log.Append({{"name", "event_number_" + std::to_string(i)}});
    for (const char* name : {"analytics.jsonl", "analytics.1.jsonl", "analytics.2.jsonl"}) {
        SCOPED_TRACE(name);
        EXPECT_LE(fs::file_size(dir_ + "/" + name), 400u);
        ExpectWholeLines(name, true);
    }
    EXPECT_FALSE(fs::exists(dir_ + "/analytics.3.jsonl"));
    // The newest line is last in the current file, and the old files hold the lines just before.
    const std::string current = Text("analytics.jsonl");
    EXPECT_NE(current.find("event_number_39"), std::string::npos);
    const std::string older = Text("analytics.1.jsonl");
    const auto firstSeq = nlohmann::json::parse(current.substr(0, current.find('\n')))["seq"].get<int>();
    const auto lastOld = nlohmann::json::parse(older.substr(older.rfind('\n', older.size() - 2) + 1))["seq"].get<int>();
    EXPECT_EQ(lastOld + 1, firstSeq);
    EXPECT_EQ(services::JsonLinesLog("x").FilePath(), dir_ + "/x");
    EXPECT_EQ(engine::RotatingFile::kDefaultLimit, size_t{1} << 20);
}

TEST_F(JsonLinesLogTest, NothingIsKeptInMemoryUnlessATestAsks) {
    JsonLinesLog::KeepLinesForTests(false);
    services::LocalAnalytics analytics;
    for (int i = 0; i < 50; ++i) analytics.LogEvent("e" + std::to_string(i));
    EXPECT_TRUE(analytics.Log().Lines().empty());
    EXPECT_NE(Text(services::LocalAnalytics::kFileName).find("\"name\":\"e49\""), std::string::npos);
    JsonLinesLog::KeepLinesForTests(true);
    analytics.LogEvent("kept");
    ASSERT_EQ(analytics.Log().Lines().size(), 1u);
    EXPECT_EQ(analytics.Log().Lines()[0]["seq"], 51);
}

// The file stays open between lines, and follows the data folder: a file taken away is made
// again, another folder gets its own file, and something that is not a file is refused once.
TEST_F(JsonLinesLogTest, FollowsItsFileAndRefusesWhatIsNoFile) {
    JsonLinesLog log("records.jsonl");
    log.Append({{"n", 1}});
    fs::remove(dir_ + "/records.jsonl");
    log.Append({{"n", 2}});
    EXPECT_NE(Text("records.jsonl").find("\"n\":2"), std::string::npos);

    const std::string other = dir_ + "/other";
    fs::create_directory(other);
    engine::Application::SetPersistentDataPath(other);
    log.Append({{"n", 3}});
    engine::Application::SetPersistentDataPath(dir_);
    EXPECT_NE(Text("other/records.jsonl").find("\"n\":3"), std::string::npos);
    EXPECT_EQ(Text("records.jsonl").find("\"n\":3"), std::string::npos);

    engine::Debug::SetCapture(true);
    fs::remove(dir_ + "/records.jsonl");
    ASSERT_EQ(::mkfifo((dir_ + "/records.jsonl").c_str(), 0600), 0);
    engine::Debug::ClearCaptured();
    log.Append({{"n", 4}});
    log.Append({{"n", 5}});
    EXPECT_TRUE(fs::is_fifo(dir_ + "/records.jsonl"));
    size_t warnings = 0;
    for (const auto& e : engine::Debug::Captured()) warnings += e.message.find("is a FIFO") != std::string::npos;
    EXPECT_EQ(warnings, 1u) << "once per failure streak";
}
