#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Application.h"
#include "support/KillWhileSaving.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"

namespace fs = std::filesystem;
using engine::AtomicFile;
using engine::Debug;
using engine::LogType;
using engine::PlayerPrefs;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ballsort-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        engine::Application::SetPersistentDataPath(dir_);
        engine::Runtime::ResetForTests();
        PlayerPrefs::ResetForTests();
        Debug::ClearCaptured();
    }
    void TearDown() override {
        PlayerPrefs::ResetForTests();
        engine::Runtime::ResetForTests();
        fs::remove_all(dir_);
    }

    std::string File() const { return dir_ + "/" + PlayerPrefs::kFileName; }

    // What the file on disk holds (empty table when missing or unreadable).
    static engine::PrefsTable OnDisk(const std::string& path) {
        std::string raw, payload, why;
        engine::PrefsTable table;
        if (AtomicFile::Read(path, raw) != AtomicFile::ReadStatus::Ok) return table;
        const std::string magic = raw.substr(0, raw.find('\n'));
        if (!AtomicFile::Open(magic, raw, payload, why) || !engine::prefs_format::Decode(payload, table, why))
            ADD_FAILURE() << path << ": " << why;
        return table;
    }
    engine::PrefsTable OnDisk() const { return OnDisk(File()); }
    static bool DiskHasInt(const engine::PrefsTable& t, const std::string& key, int value) {
        auto it = t.find(key);
        return it != t.end() && std::holds_alternative<int>(it->second) && std::get<int>(it->second) == value;
    }
    static std::string ReadRaw(const std::string& path) {
        std::string raw;
        AtomicFile::Read(path, raw);
        return raw;
    }
    static size_t ErrorCount() {
        size_t n = 0;
        for (const auto& e : Debug::Captured()) n += e.type == LogType::Error;
        return n;
    }

    std::string dir_;
};

}  // namespace

TEST_F(PlayerPrefsTest, FreshStoreReadsDefaultsBeforeAnyFrame) {
    EXPECT_EQ(PlayerPrefs::GetInt("RateLevel", 10), 10);
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("Name", "none"), "none");
    EXPECT_FALSE(PlayerPrefs::HasKey("RateLevel"));
    PlayerPrefs::Save();  // nothing changed: nothing to write
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(PlayerPrefsTest, ValuesOfEveryKindSurviveTheFile) {
    const std::string oddKey("key with space\nnewline \0nul", 27);
    const std::string oddText("multi\nline \0 text ", 18);
    PlayerPrefs::SetInt("min", std::numeric_limits<int>::min());
    PlayerPrefs::SetInt("max", std::numeric_limits<int>::max());
    PlayerPrefs::SetInt("", 7);
    PlayerPrefs::SetFloat("negzero", -0.f);
    PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    PlayerPrefs::SetFloat("third", 1.f / 3.f);
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetString(oddKey, oddText);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();

    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(PlayerPrefs::GetInt(""), 7);
    EXPECT_TRUE(std::signbit(PlayerPrefs::GetFloat("negzero", 1.f)));
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(PlayerPrefs::GetFloat("third"), 1.f / 3.f);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetString(oddKey), oddText);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "d"), "");
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(PlayerPrefsTest, TypedGetOfAnotherTypeReadsTheDefault) {
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "12");
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    // A write of another type replaces the value and its type.
    PlayerPrefs::SetString("i", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(PlayerPrefsTest, WritesStayInMemoryUntilSaved) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::SetInt("b", 3);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_TRUE(DiskHasInt(OnDisk(), "a", 1));
    PlayerPrefs::ReloadForTests();  // unsaved changes are dropped
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, DeletesReachTheFile) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::Save();
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::DeleteKey("never there");
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    EXPECT_TRUE(OnDisk().empty());
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, SavesByItselfWithinASecondOfAChange) {
    // Frames of 0.25 s keep the clock exact.
    PlayerPrefs::SetInt("a", 1);
    engine::Runtime::Frame(0.25);  // nothing saved for a long time: saved at the end of this frame
    EXPECT_TRUE(DiskHasInt(OnDisk(), "a", 1));
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

    PlayerPrefs::SetInt("a", 2);
    for (int i = 0; i < 3; ++i) {
        engine::Runtime::Frame(0.25);  // 0.25 .. 0.75 s after the last save: still waiting
        EXPECT_TRUE(DiskHasInt(OnDisk(), "a", 1)) << "frame " << i;
    }
    engine::Runtime::Frame(0.25);  // one second after the last save
    EXPECT_TRUE(DiskHasInt(OnDisk(), "a", 2));

    // Without changes, frames write nothing.
    fs::remove(File());
    engine::Runtime::Frames(8, 0.25);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PlayerPrefsTest, SavesWhenTheApplicationPausesOrQuits) {
    PlayerPrefs::SetInt("a", 1);
    engine::Runtime::SetPaused(true);
    EXPECT_TRUE(DiskHasInt(OnDisk(), "a", 1));
    engine::Runtime::SetPaused(false);

    PlayerPrefs::SetInt("a", 2);
    engine::Runtime::Quit();
    EXPECT_TRUE(DiskHasInt(OnDisk(), "a", 2));
}

TEST_F(PlayerPrefsTest, ResetForgetsTheFolder) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    const std::string other = dir_ + "/other";
    fs::create_directory(other);
    PlayerPrefs::SetInt("a", 99);  // dropped by the reset, never saved
    PlayerPrefs::ResetForTests();
    engine::Application::SetPersistentDataPath(other);
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::FilePath(), other + "/" + PlayerPrefs::kFileName);
    PlayerPrefs::ResetForTests();
    engine::Application::SetPersistentDataPath(dir_);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, DamagedFileIsReportedKeptAsideAndTheLastGoodCopyUsed) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& good)> damage;
    };
    const Case cases[] = {
        {"flipped byte", [](const std::string& g) { auto d = g; d[d.size() / 2] ^= 0x01; return d; }},
        {"truncated", [](const std::string& g) { return g.substr(0, g.size() - 20); }},
        {"cut after the header", [](const std::string& g) { return g.substr(0, g.find('\n') + 1); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"not ours", [](const std::string&) { return std::string("{\"a\": 5}"); }},
        {"good checksum, bad entries",
         [](const std::string& g) { return AtomicFile::Seal(g.substr(0, g.find('\n')), "count 2\ni 1 a 5\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        PlayerPrefs::ResetForTests();
        PlayerPrefs::SetInt("coins", 1);
        PlayerPrefs::Save();
        PlayerPrefs::SetInt("coins", 2);
        PlayerPrefs::SetString("name", "kept");
        PlayerPrefs::Save();

        const std::string damaged = c.damage(ReadRaw(File()));
        ASSERT_TRUE(AtomicFile::Write(File(), damaged));
        PlayerPrefs::ResetForTests();
        Debug::ClearCaptured();

        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);
        EXPECT_EQ(PlayerPrefs::GetString("name"), "kept");
        EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "damaged"));
        EXPECT_EQ(ReadRaw(File() + ".damaged-1"), damaged);  // kept byte for byte for inspection
        EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 2));       // the good copy is back in place
    }
}

TEST_F(PlayerPrefsTest, BothCopiesDamagedStartsEmptyAndCanSaveAgain) {
    PlayerPrefs::SetInt("coins", 5);
    PlayerPrefs::Save();
    ASSERT_TRUE(AtomicFile::Write(File(), "garbage"));
    ASSERT_TRUE(AtomicFile::Write(File() + ".bak", ReadRaw(File() + ".bak").substr(0, 10)));
    PlayerPrefs::ResetForTests();
    Debug::ClearCaptured();

    EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1);
    EXPECT_GE(ErrorCount(), 2u);
    EXPECT_TRUE(fs::exists(File() + ".damaged-1"));
    EXPECT_TRUE(fs::exists(File() + ".bak.damaged-1"));

    PlayerPrefs::SetInt("coins", 6);
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 6);
}

TEST_F(PlayerPrefsTest, MissingFileFallsBackOnTheCopy) {
    PlayerPrefs::SetInt("coins", 5);
    PlayerPrefs::Save();
    fs::remove(File());
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "last good copy"));
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PlayerPrefsTest, FailingSaveIsReportedOnceAndKeepsTheValues) {
    // A data folder below a plain file can be neither created nor written.
    const std::string blocker = dir_ + "/blocker";
    ASSERT_TRUE(AtomicFile::Write(blocker, "x"));
    PlayerPrefs::ResetForTests();
    engine::Application::SetPersistentDataPath(blocker + "/data");
    PlayerPrefs::SetInt("coins", 3);
    PlayerPrefs::Save();
    PlayerPrefs::Save();
    engine::Runtime::Frames(8, 0.25);
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "cannot save"));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
}

TEST(PrefsFormat, RejectsMalformedTables) {
    engine::PrefsTable t;
    std::string why;
    for (const char* bad : {"", "count 1\n", "count 0\nx", "count 1\ni 1 a x\n", "count 1\ni 5 a 1\n",
                            "count 1\nf 1 a 3f80\n", "count 1\nb 1 a 2\n", "count 1\ns 1 a 9 short\n",
                            "count 1\nq 1 a 1\n", "count 2\ni 1 a 1\ni 1 a 2\n", "count -1\n",
                            "count 1\ni 1 a 99999999999\n"}) {
        EXPECT_FALSE(engine::prefs_format::Decode(bad, t, why)) << bad;
        EXPECT_TRUE(t.empty());
    }
    ASSERT_TRUE(engine::prefs_format::Decode("count 2\nb 1 a 1\ni 1 b -4\n", t, why)) << why;
    EXPECT_EQ(std::get<bool>(t["a"]), true);
    EXPECT_EQ(std::get<int>(t["b"]), -4);
}

// ---------------------------------------------------------------------------------------------
// Crash safety: a child process saves in a loop and is killed at random moments.

namespace {

constexpr int kCrashKeys = 150;

// One generation: every key holds the same number, so a file mixing two saves would show.
void WriteGeneration(int generation) {
    for (int k = 0; k < kCrashKeys; ++k) {
        PlayerPrefs::SetInt("key" + std::to_string(k), generation);
        PlayerPrefs::SetString("text" + std::to_string(k), "generation " + std::to_string(generation));
    }
    PlayerPrefs::SetInt("generation", generation);
}

}  // namespace

TEST_F(PlayerPrefsTest, KilledWhileSavingLeavesTheOldOrTheNewContent) {
    WriteGeneration(0);
    PlayerPrefs::Save();

    int last = 0;
    testsupport::KillWhileSaving(
        30, [] {
            WriteGeneration(PlayerPrefs::GetInt("generation") + 1);
            PlayerPrefs::Save();
        },
        [&](int kill) {
            Debug::ClearCaptured();
            PlayerPrefs::ReloadForTests();
            ASSERT_EQ(ErrorCount(), 0u) << "kill " << kill;
            const int generation = PlayerPrefs::GetInt("generation", -1);
            ASSERT_GE(generation, last) << "kill " << kill;
            for (int k = 0; k < kCrashKeys; ++k) {
                ASSERT_EQ(PlayerPrefs::GetInt("key" + std::to_string(k), -1), generation) << "kill " << kill;
                ASSERT_EQ(PlayerPrefs::GetString("text" + std::to_string(k)), "generation " + std::to_string(generation));
            }
            last = generation;
        });
    EXPECT_GT(last, 0);  // the children did get saves through
    // Nothing was damaged, and the load cleared what the last cut-short write left behind.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}
