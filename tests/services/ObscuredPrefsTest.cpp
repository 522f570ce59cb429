/*
 * Exercises the encrypted preference store through its static interface: typed values, damaged
 * files, lost or unreadable keys, automatic saves and kills during a save. The usual path is to
 * set and save, change the files or the key setting, drop the state in memory with ResetForTests,
 * and read again. Loading happens at the first access after a reset, so the log is cleared between
 * the reset and that access. The data file and the key file each have a ".bak" copy, and many
 * tests turn on which of the four files is used, replaced or set aside.
 */
#include "services/ObscuredPrefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <sys/stat.h>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Crypto.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "support/StoreFolderFixture.h"

namespace fs = std::filesystem;
using engine::AtomicFile;
using engine::Debug;
using engine::LogType;
using services::LocalObscuredStore;
using services::ObscuredPrefs;

namespace {

class ObscuredPrefsTest : public testsupport::StoreFolderTest {
protected:
    ObscuredPrefsTest() : StoreFolderTest("obscured") {}

    void SetUp() override {
        // The text is copied because the pointer from getenv may not survive the unsetenv below.
        if (const char* v = getenv(LocalObscuredStore::kKeyEnvironmentVariable)) savedEnv_ = v;
        // A key inherited from the environment would take the place of the key file, and the tests
        // that expect that file would fail.
        unsetenv(LocalObscuredStore::kKeyEnvironmentVariable);
        StoreFolderTest::SetUp();
    }
    void TearDown() override {
        StoreFolderTest::TearDown();
        // The outer value returns only after the base class has finished, so the test's store is
        // never used with it.
        if (savedEnv_) setenv(LocalObscuredStore::kKeyEnvironmentVariable, savedEnv_->c_str(), 1);
        else unsetenv(LocalObscuredStore::kKeyEnvironmentVariable);
    }

    std::string File() const { return dir_ + "/" + LocalObscuredStore::kFileName; }
    std::string KeyFile() const { return dir_ + "/" + LocalObscuredStore::kKeyFileName; }
    // The file's bytes once the writer is idle.
    static std::string ReadRaw(const std::string& path) {
        // Without the flush this could read the result of an earlier save. Read's own result is
        // dropped, so a test that empty text would satisfy must check for it, as
        // FileShowsNeitherKeysNorValues does.
        ObscuredPrefs::Flush();
        std::string raw;
        AtomicFile::Read(path, raw);
        return raw;
    }
    static size_t ErrorsWith(std::string_view text) { return Count(LogType::Error, text); }
    // Only the permission bits are kept. A file that cannot be examined gives 0, which fails the
    // comparison with 0600.
    static unsigned Mode(const std::string& path) {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // Searches messages of every type, unlike ErrorsWith, because a secret must not show up at any
    // log level.
    static bool LogMentions(std::string_view text) {
        for (const auto& e : Debug::Captured())
            if (e.message.find(text) != std::string::npos) return true;
        return false;
    }
    // Tests pass a different number for each save, so the value read back tells which save was
    // loaded.
    void SaveCoins(int coins) {
        ObscuredPrefs::SetInt("Diamond", coins);
        ObscuredPrefs::SetString("Owner", "player one");
        ObscuredPrefs::Save();
    }

    // Empty means the variable was not set, which TearDown must tell apart from a variable set to
    // empty text.
    std::optional<std::string> savedEnv_;
};

}  // namespace

TEST_F(ObscuredPrefsTest, FreshStoreReadsDefaults) {
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 0);
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond", 5), 5);
    EXPECT_FALSE(ObscuredPrefs::GetBool("IsMigrated"));
    EXPECT_EQ(ObscuredPrefs::GetString("FirstOpenTimeStr"), "");
    EXPECT_EQ(ObscuredPrefs::GetFloat("f", 1.5f), 1.5f);
    // Reading with a default, such as 5 above, must not create the key.
    EXPECT_FALSE(ObscuredPrefs::HasKey("Diamond"));
    // Having no file yet is the normal first start and must not be logged as an error.
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ObscuredPrefsTest, ValuesSurviveTheFileWithTheirTypes) {
    ObscuredPrefs::SetInt("i", -42);
    // 0.1f has no exact binary form and EXPECT_EQ compares floats exactly, so a value rounded
    // through too few digits would fail.
    ObscuredPrefs::SetFloat("f", 0.1f);
    ObscuredPrefs::SetBool("b", true);
    // The length of 5 keeps the NUL and what follows; without it the string would end after "a".
    // The line break matters because the file itself is laid out in lines.
    ObscuredPrefs::SetString("s", std::string("a\0b\nc", 5));
    ObscuredPrefs::Save();
    ObscuredPrefs::ReloadForTests();
    EXPECT_EQ(ObscuredPrefs::GetInt("i"), -42);
    EXPECT_EQ(ObscuredPrefs::GetFloat("f"), 0.1f);
    EXPECT_TRUE(ObscuredPrefs::GetBool("b"));
    EXPECT_EQ(ObscuredPrefs::GetString("s"), std::string("a\0b\nc", 5));
    // Another type's getter reads the default.
    EXPECT_FALSE(ObscuredPrefs::GetBool("i"));
    // b holds true, yet the int getter answers the caller's 9 and not 1: values are not converted
    // between types.
    EXPECT_EQ(ObscuredPrefs::GetInt("b", 9), 9);
    EXPECT_EQ(ObscuredPrefs::GetString("i", "d"), "d");

    ObscuredPrefs::DeleteKey("i");
    ObscuredPrefs::Save();
    ObscuredPrefs::ReloadForTests();
    EXPECT_FALSE(ObscuredPrefs::HasKey("i"));
    ObscuredPrefs::DeleteAll();
    // An empty table has to be written like any other, or b would come back from the old file.
    ObscuredPrefs::Save();
    ObscuredPrefs::ReloadForTests();
    EXPECT_FALSE(ObscuredPrefs::HasKey("b"));
}

TEST_F(ObscuredPrefsTest, FileShowsNeitherKeysNorValues) {
    ObscuredPrefs::SetInt("SecretCounterName", 987654321);
    ObscuredPrefs::SetString("AnotherName", "visible treasure");
    ObscuredPrefs::Save();
    const std::string raw = ReadRaw(File());
    ASSERT_FALSE(raw.empty());
    for (const char* plain : {"SecretCounterName", "987654321", "AnotherName", "visible treasure"})
        EXPECT_EQ(raw.find(plain), std::string::npos) << plain;
    // Two saves of the same table differ (fresh IV each time).
    ObscuredPrefs::SetInt("SecretCounterName", 1);
    ObscuredPrefs::Save();
    ObscuredPrefs::SetInt("SecretCounterName", 987654321);
    ObscuredPrefs::Save();
    EXPECT_NE(ReadRaw(File()), raw);
}

TEST_F(ObscuredPrefsTest, EditedFileIsReportedSetAsideAndTheLastGoodCopyUsed) {
    SaveCoins(100);
    const std::string good = ReadRaw(File());
    const std::string magic = good.substr(0, good.find('\n'));
    // The sealed payload (IV and ciphertext) lies between the length line and the tag line.
    const size_t start = good.find('\n', magic.size() + 1) + 1;
    // rfind, because the encrypted bytes could contain the same sequence by chance; the last match
    // is the real tag line.
    const size_t length = good.rfind("\ntag ") - start;
    std::string flipped = good.substr(start, length);
    // Flips one bit near the end, in the ciphertext and not in the IV. The size is unchanged, so
    // the length line still fits and only the tag can reveal the edit.
    flipped[flipped.size() - 3] ^= 0x01;

    struct Case {
        const char* name;
        std::string content;
    };
    // The second case is consistent in itself but sealed without the key, so a checksum anyone can
    // compute must not be enough. The last two lack the tag or everything.
    const Case cases[] = {
        {"edited ciphertext, tag kept", good.substr(0, start) + flipped + good.substr(start + length)},
        {"edited and resealed with a plain checksum", AtomicFile::Seal(magic, flipped)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& content = c.content;
        ASSERT_TRUE(AtomicFile::Write(File(), content));
        // Removes the copy set aside by the previous case, so the one compared below can only be
        // this case's.
        fs::remove(File() + ".damaged-1");
        ObscuredPrefs::ResetForTests();
        Debug::ClearCaptured();
        EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 100);
        EXPECT_EQ(ObscuredPrefs::GetString("Owner"), "player one");
        EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "damaged"));
        EXPECT_EQ(ReadRaw(File() + ".damaged-1"), content);
        EXPECT_EQ(ReadRaw(File()), good);  // the last good copy is back in place
    }
}

TEST_F(ObscuredPrefsTest, PerInstallKeyIsMadeOnceAndKeptSecret) {
    SaveCoins(7);
    ASSERT_TRUE(fs::exists(KeyFile()));
    const std::string keyFile = ReadRaw(KeyFile());
    EXPECT_EQ(Mode(KeyFile()), 0600u);
    EXPECT_EQ(Mode(KeyFile() + ".bak"), 0600u);
    EXPECT_EQ(Mode(File()), 0600u);
    ObscuredPrefs::ResetForTests();
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 7);
    EXPECT_EQ(ReadRaw(KeyFile()), keyFile);  // not replaced

    // The key's text (the Base64 line inside the key file) never reaches the log.
    const std::string keyLine = keyFile.substr(keyFile.find("length"));
    // Only the encoded line is taken, since a search for the whole key file would miss a message
    // that holds just the key.
    const std::string encoded = keyLine.substr(keyLine.find('\n') + 1, 44);
    const std::string store = ReadRaw(File());
    // Both files must go, because the copy alone can serve as the key.
    fs::remove(KeyFile());
    fs::remove(KeyFile() + ".bak");
    ObscuredPrefs::ResetForTests();
    Debug::ClearCaptured();
    // Without its key the data cannot be read: said so, set aside and kept, never a crash.
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 0);
    // Data sealed under another key must be told apart from damage: one message for the whole
    // load, and both the file and its copy are kept under "wrongkey" names.
    EXPECT_EQ(ErrorsWith("the install key is missing or changed"), 1u);
    EXPECT_EQ(ErrorsWith("damaged"), 0u);
    EXPECT_EQ(ReadRaw(File() + ".wrongkey-1"), store);
    EXPECT_TRUE(fs::exists(File() + ".bak.wrongkey-1"));
    EXPECT_FALSE(LogMentions(encoded));
    EXPECT_TRUE(fs::exists(KeyFile()));
    // The store goes on under the new key.
    SaveCoins(8);
    ObscuredPrefs::ResetForTests();
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 8);
    // Saves under the new key must leave the set-aside file alone, as it is readable again if the
    // old key returns.
    EXPECT_EQ(ReadRaw(File() + ".wrongkey-1"), store);
}

TEST_F(ObscuredPrefsTest, KeyFileWrittenByAnOlderVersionIsMadePrivate) {
    SaveCoins(7);
    // Waits for the writer first, so a late write cannot replace the key file after its mode has
    // been changed.
    ObscuredPrefs::Flush();
    // This is mode 0644. The next load must narrow it to 0600 and still read the same key, which
    // the 7 proves.
    fs::permissions(KeyFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read);
    ObscuredPrefs::ResetForTests();
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 7);
    EXPECT_EQ(Mode(KeyFile()), 0600u);
}

// A key that cannot be read is not a missing key: no new key is made, and the store leaves its
// file alone for the run.  Unreadable means a folder in the key file's place (a real EISDIR read
// failure) or an open failure injected through the file layer's test hook (tests run as root).
TEST_F(ObscuredPrefsTest, UnreadableKeyMakesNoNewKeyAndLeavesTheStoreAlone) {
    struct Case {
        const char* name;
        int injected;     // errno for opening the key file; 0: folders replace it and its copy
        bool copyToo;     // the key's copy is unreadable as well
        const char* text;
    };
    // Each text is the wording for the cause, so the log must name the actual reason and not just
    // say that the key failed.
    const Case cases[] = {
        {"folders in their place", 0, true, "is a folder"},
        {"permission denied", EACCES, true, "Permission denied"},
        {"input/output error", EIO, true, "Input/output error"},
        {"too many open files", EMFILE, true, "Too many open files"},
        {"only the key, its copy is good", EACCES, false, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The faults of the previous case must be lifted before anything else, or no new key could
        // be set up. Each case then starts from an empty folder with its own key and store.
        AtomicFile::SetFaultsForTests({});
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        ObscuredPrefs::ResetForTests();
        SaveCoins(7);
        const std::string key = ReadRaw(KeyFile()), keyCopy = ReadRaw(KeyFile() + ".bak");
        const std::string store = ReadRaw(File()), storeCopy = ReadRaw(File() + ".bak");
        if (c.injected == 0) {
            for (const std::string& f : {KeyFile(), KeyFile() + ".bak"}) {
                fs::remove(f);
                fs::create_directory(f);
            }
        } else {
            // The hook outlives this block, so it captures plain local copies by value.
            const std::string k = KeyFile(), kc = KeyFile() + ".bak";
            const int error = c.injected;
            const bool copyToo = c.copyToo;
            AtomicFile::SetFaultsForTests(
                {[=](const std::string& p) { return p == k || (copyToo && p == kc) ? error : 0; }, {}, {}});
        }
        ObscuredPrefs::ResetForTests();
        Debug::ClearCaptured();

        if (!c.copyToo) {
            EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 7);  // the key's copy serves
            // With a usable copy the store is fully working, so 9 is saved and must load again
            // once the key file itself can be read.
            SaveCoins(9);
            AtomicFile::SetFaultsForTests({});
            ObscuredPrefs::ResetForTests();
            EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 9);
            EXPECT_EQ(ReadRaw(KeyFile()), key);
            continue;
        }
        EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 0);
        EXPECT_GE(ErrorsWith(c.text), 1u);
        SaveCoins(9);
        // Eight frames of 0.25 make two seconds, twice the interval between automatic saves, so a
        // store that still saved by itself would do so here.
        engine::Runtime::Frames(8, 0.25);
        ObscuredPrefs::Flush();
        // Several saves were attempted, but the refusal is reported once.
        EXPECT_EQ(ErrorsWith("not saving in this run"), 1u);
        EXPECT_EQ(ErrorsWith("missing or changed"), 0u);
        EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 9);  // kept in memory for the run

        AtomicFile::SetFaultsForTests({});
        // Neither file may change while the key is unreadable, since anything written then could
        // not belong to the old key.
        EXPECT_EQ(ReadRaw(File()), store);
        EXPECT_EQ(ReadRaw(File() + ".bak"), storeCopy);
        for (const auto& entry : fs::directory_iterator(dir_)) {
            EXPECT_EQ(entry.path().string().find("wrongkey"), std::string::npos) << entry.path();
            EXPECT_EQ(entry.path().string().find("damaged"), std::string::npos) << entry.path();
        }
        if (c.injected == 0) {
            EXPECT_TRUE(fs::is_directory(KeyFile()));
            // remove can delete the folders because they are empty; the saved key texts then take
            // their places again.
            for (const std::string& f : {KeyFile(), KeyFile() + ".bak"}) fs::remove(f);
            ASSERT_TRUE(AtomicFile::Write(KeyFile(), key));
            ASSERT_TRUE(AtomicFile::Write(KeyFile() + ".bak", keyCopy));
        } else {
            EXPECT_EQ(ReadRaw(KeyFile()), key);
        }
        // Readable again: every value is still there.
        ObscuredPrefs::ResetForTests();
        // The 7 from disk and not the 9, which existed only in the memory of the blocked run.
        EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 7);
    }
}

TEST_F(ObscuredPrefsTest, KeyFromTheSettingReplacesTheKeyFile) {
    // Set before the first access, because the key is picked up when the store loads.
    setenv(LocalObscuredStore::kKeyEnvironmentVariable, "correct horse battery staple", 1);
    SaveCoins(11);
    EXPECT_FALSE(fs::exists(KeyFile()));
    ObscuredPrefs::ResetForTests();
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 11);

    const std::string store = ReadRaw(File());
    setenv(LocalObscuredStore::kKeyEnvironmentVariable, "another secret", 1);
    ObscuredPrefs::ResetForTests();
    Debug::ClearCaptured();
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 0);
    EXPECT_EQ(ErrorsWith("the install key is missing or changed"), 1u);
    EXPECT_EQ(ReadRaw(File() + ".wrongkey-1"), store);  // kept for the right key
    EXPECT_FALSE(LogMentions("another secret"));
    EXPECT_FALSE(LogMentions("correct horse"));

    // An edit is still damage, not a key change: the last good copy serves.
    setenv(LocalObscuredStore::kKeyEnvironmentVariable, "correct horse battery staple", 1);
    // Clears the way for the rename, so the load below can only use the file that was set aside.
    // remove does not fail on a missing file.
    fs::remove(File());
    fs::remove(File() + ".bak");
    fs::rename(File() + ".wrongkey-1", File());
    ObscuredPrefs::ResetForTests();
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 11);
}

TEST_F(ObscuredPrefsTest, SavesByItselfAtFrameEndPauseAndQuit) {
    auto onDisk = [&] {
        LocalObscuredStore reader;  // a second store over the same folder reads what is on disk
        // The default of -1 tells "nothing saved" apart from a stored 0.
        return reader.GetInt("Diamond", -1);
    };
    ObscuredPrefs::SetInt("Diamond", 1);
    EXPECT_EQ(onDisk(), -1);
    // The first change is written at the end of the next frame, as no earlier save holds it back.
    engine::Runtime::Frame(0.25);
    EXPECT_EQ(onDisk(), 1);
    ObscuredPrefs::SetInt("Diamond", 2);
    // Three frames are 0.75 seconds after the last save, so 2 has to wait; the fourth completes
    // the second. 0.25 is exact in binary, so the sum carries no rounding error.
    engine::Runtime::Frames(3, 0.25);
    EXPECT_EQ(onDisk(), 1);  // within the second since the last save
    engine::Runtime::Frame(0.25);
    EXPECT_EQ(onDisk(), 2);

    ObscuredPrefs::SetInt("Diamond", 3);
    // No frame runs between the change and the pause, so the pause itself must save, whatever time
    // has passed. Quitting is checked the same way.
    engine::Runtime::SetPaused(true);
    EXPECT_EQ(onDisk(), 3);
    engine::Runtime::SetPaused(false);
    ObscuredPrefs::SetInt("Diamond", 4);
    engine::Runtime::Quit();
    EXPECT_EQ(onDisk(), 4);
    // The short-lived readers left no subscriptions behind.
    engine::Runtime::Frames(2, 0.25);
}

namespace {
// Answers with fixed values that a fresh store would not give, such as 1234, so a result shows
// which store replied. Only SetInt and Save leave a trace.
class FakeStore final : public services::IObscuredStore {
public:
    int GetInt(std::string_view, int) override { return 1234; }
    void SetInt(std::string_view key, int) override { lastSet = std::string(key); }
    float GetFloat(std::string_view, float d) override { return d; }
    void SetFloat(std::string_view, float) override {}
    bool GetBool(std::string_view, bool) override { return true; }
    void SetBool(std::string_view, bool) override {}
    std::string GetString(std::string_view, std::string_view) override { return "fake"; }
    void SetString(std::string_view, std::string_view) override {}
    bool HasKey(std::string_view) override { return true; }
    void DeleteKey(std::string_view) override {}
    void DeleteAll() override {}
    void Save() override { ++saves; }
    std::string lastSet;
    int saves = 0;
};
}  // namespace

TEST_F(ObscuredPrefsTest, ImplementationCanBeReplaced) {
    auto fake = std::make_shared<FakeStore>();
    ObscuredPrefs::SetStore(fake);
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 1234);
    ObscuredPrefs::SetInt("Diamond", 5);
    ObscuredPrefs::Save();
    EXPECT_EQ(fake->lastSet, "Diamond");
    EXPECT_EQ(fake->saves, 1);
    EXPECT_FALSE(fs::exists(File()));
    // The reset also puts the built-in store back, so the answer is the default 0 and no longer
    // 1234.
    ObscuredPrefs::ResetForTests();
    EXPECT_EQ(ObscuredPrefs::GetInt("Diamond"), 0);
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr int kCrashKeys = 150;
// Gives every entry a value derived from one generation, 301 entries in all, so a file mixed from
// two saves cannot go unnoticed. It does not save; that is left to the caller.
void WriteGeneration(int generation) {
    for (int k = 0; k < kCrashKeys; ++k) {
        ObscuredPrefs::SetInt("key" + std::to_string(k), generation);
        ObscuredPrefs::SetBool("odd" + std::to_string(k), generation % 2 == 1);
    }
    ObscuredPrefs::SetInt("generation", generation);
}
void ExpectGeneration(int generation, int kill) {
    for (int k = 0; k < kCrashKeys; ++k) {
        // The default of -1 exposes a missing key even for generation 0. The bool below could not
        // do so alone, since a missing one reads false, as in an even generation.
        ASSERT_EQ(ObscuredPrefs::GetInt("key" + std::to_string(k), -1), generation) << "kill " << kill;
        ASSERT_EQ(ObscuredPrefs::GetBool("odd" + std::to_string(k)), generation % 2 == 1);
    }
}
}  // namespace

// The first save also makes the install key, before the children start.
TEST_F(ObscuredPrefsTest, KilledWhileSavingLeavesTheOldOrTheNewContent) {
    ExpectKilledSavesLeaveTheOldOrTheNewContent<ObscuredPrefs>(WriteGeneration, ExpectGeneration);
}
