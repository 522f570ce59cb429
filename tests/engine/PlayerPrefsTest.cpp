#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Runtime.h"
#include "engine/StoreWriter.h"
#include "support/StoreFolderFixture.h"

namespace fs = std::filesystem;
using engine::AtomicFile;
using engine::Debug;
using engine::LogType;
using engine::PlayerPrefs;
using engine::StoreWriter;

namespace {

class PlayerPrefsTest : public testsupport::StoreFolderTest {
protected:
    PlayerPrefsTest() : StoreFolderTest("prefs") {}

    std::string File() const { return dir_ + "/" + PlayerPrefs::kFileName; }

    // What the file on disk holds now, without waiting for the writer (empty table when missing
    // or unreadable).
    static engine::PrefsTable OnDiskNow(const std::string& path) {
        std::string raw, payload, why;
        engine::PrefsTable table;
        if (AtomicFile::Read(path, raw) != AtomicFile::ReadStatus::Ok) return table;
        const std::string magic = raw.substr(0, raw.find('\n'));
        if (!AtomicFile::Open(magic, raw, payload, why) || !engine::prefs_format::Decode(payload, table, why))
            ADD_FAILURE() << path << ": " << why;
        return table;
    }
    // What the file holds once the writer is idle.
    engine::PrefsTable OnDisk() const {
        PlayerPrefs::Flush();
        return OnDiskNow(File());
    }
    static bool DiskHasInt(const engine::PrefsTable& t, const std::string& key, int value) {
        auto it = t.find(key);
        return it != t.end() && std::holds_alternative<int>(it->second) && std::get<int>(it->second) == value;
    }
    static std::string ReadRaw(const std::string& path) {
        PlayerPrefs::Flush();
        std::string raw;
        AtomicFile::Read(path, raw);
        return raw;
    }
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

TEST_F(PlayerPrefsTest, SavesWhenTheApplicationPausesOrQuitsAndWaitsForTheWriter) {
    // A held writer writes nothing by itself: the value is on disk only if pause and quit wait.
    StoreWriter::HoldForTests();
    PlayerPrefs::SetInt("a", 1);
    engine::Runtime::SetPaused(true);
    EXPECT_TRUE(DiskHasInt(OnDiskNow(File()), "a", 1));
    engine::Runtime::SetPaused(false);

    StoreWriter::HoldForTests();
    PlayerPrefs::SetInt("a", 2);
    engine::Runtime::Quit();
    EXPECT_TRUE(DiskHasInt(OnDiskNow(File()), "a", 2));
}

TEST_F(PlayerPrefsTest, SaveOnlySerialisesTheWriterCoalescesAndTheLatestSnapshotWins) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Flush();

    StoreWriter::HoldForTests();
    const size_t before = StoreWriter::CompletedForTests();
    for (int v = 2; v <= 5; ++v) {
        PlayerPrefs::SetInt("a", v);
        PlayerPrefs::Save();
        EXPECT_EQ(PlayerPrefs::GetInt("a"), v);  // memory has it at once
    }
    // Nothing written on this thread, and the four saves wait as one.
    EXPECT_TRUE(DiskHasInt(OnDiskNow(File()), "a", 1));
    EXPECT_EQ(StoreWriter::QueuedForTests(), 1u);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());  // waits for the writer
    EXPECT_EQ(StoreWriter::CompletedForTests() - before, 1u);
    EXPECT_TRUE(DiskHasInt(OnDiskNow(File()), "a", 5));
    EXPECT_TRUE(DiskHasInt(OnDiskNow(File() + ".bak"), "a", 5));

    // Saves spread over frames land in order: the last one is what stays.
    for (int v = 6; v <= 9; ++v) {
        PlayerPrefs::SetInt("a", v);
        PlayerPrefs::Save();
        engine::Runtime::Frame(0.02);
    }
    EXPECT_TRUE(DiskHasInt(OnDisk(), "a", 9));
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(PlayerPrefsTest, DataFolderTheEngineCreatesIsPrivate) {
    const std::string folder = dir_ + "/new/data";
    engine::Application::SetPersistentDataPath(folder);
    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Flush();
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(PlayerPrefs::FilePath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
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
    PlayerPrefs::Flush();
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
    PlayerPrefs::Flush();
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
    PlayerPrefs::Flush();
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "cannot save"));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
}

// Flush answers whether every value set so far is on disk, which a caller must know before it tells
// anyone outside that something is done: false for a change not saved yet, for a save that did not
// land (a full disk) and for a store that refuses to save; true once all of it is written.
TEST_F(PlayerPrefsTest, FlushSaysWhetherEverythingSetIsOnDisk) {
    EXPECT_TRUE(PlayerPrefs::Flush()) << "an untouched store has nothing in memory only";
    PlayerPrefs::SetInt("coins", 1);
    EXPECT_FALSE(PlayerPrefs::Flush()) << "set, not saved";
    PlayerPrefs::Save();
    EXPECT_TRUE(PlayerPrefs::Flush());
    EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 1));

    const std::string file = File();
    AtomicFile::SetFaultsForTests({{}, {}, [file](const std::string& p) { return p == file ? ENOSPC : 0; }});
    PlayerPrefs::SetInt("coins", 2);
    PlayerPrefs::Save();
    EXPECT_FALSE(PlayerPrefs::Flush()) << "the disk is full";
    EXPECT_FALSE(PlayerPrefs::Flush()) << "still in memory only";
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "No space left on device"));
    EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 1)) << "the old file stays";
    EXPECT_EQ(Temporaries(dir_), std::vector<std::string>{});

    AtomicFile::SetFaultsForTests({});
    PlayerPrefs::Save();
    EXPECT_TRUE(PlayerPrefs::Flush()) << "room again: the change landed";
    EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 2));
    PlayerPrefs::DeleteKey("coins");
    EXPECT_FALSE(PlayerPrefs::Flush()) << "a delete counts like a set";
}

namespace {
// Opened by a fork handler that runs before the stores' own (handlers run in reverse order of
// registration): the fork has begun.
std::mutex gForkGateMutex;
std::condition_variable gForkGate;
bool gForking = false;
void OpenForkGate() {
    std::lock_guard lock(gForkGateMutex);
    gForking = true;
    gForkGate.notify_all();
}
}  // namespace

// A fork while the writer's thread hands a save's result back (holding the results lock) waits
// for it, so the child never starts with that lock held by a thread it does not have: its own
// saves and flushes go through instead of waiting for ever.
TEST_F(PlayerPrefsTest, AForkWhileAResultIsHandedBackLeavesTheChildAbleToSave) {
    StoreWriter::ResultsMutex();  // the stores' fork handlers first
    static std::once_flag once;
    std::call_once(once, [] { ASSERT_EQ(::pthread_atfork(OpenForkGate, nullptr, nullptr), 0); });
    gForking = false;
    std::atomic<bool> holding{false};
    std::thread writer([&] {
        std::lock_guard results(StoreWriter::ResultsMutex());
        holding = true;
        std::unique_lock gate(gForkGateMutex);
        gForkGate.wait(gate, [] { return gForking; });
    });
    while (!holding) std::this_thread::yield();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);  // a child stuck on the lock ends instead of holding the test up
        PlayerPrefs::SetInt("child", 1);
        PlayerPrefs::Save();
        ::_exit(PlayerPrefs::Flush() ? 0 : 3);
    }
    writer.join();
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("child"), 1);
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

// A file that cannot be read is not damage.  Unreadable here means a folder in the file's place
// (a real read failure: open works, read fails with EISDIR) or an open failure injected through
// the file layer's test hook (the tests run as root, where permission bits do not stop reads).
TEST_F(PlayerPrefsTest, UnreadableFileIsReportedLeftInPlaceAndNeverSavedOver) {
    struct Case {
        const char* name;
        int injected;  // errno for opening the main file; 0: a folder stands in its place
        const char* text;
    };
    const Case cases[] = {
        {"folder in its place", 0, "is a folder"},
        {"permission denied", EACCES, "Permission denied"},
        {"input/output error", EIO, "Input/output error"},
        {"too many open files", EMFILE, "Too many open files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFile::SetFaultsForTests({});
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        PlayerPrefs::ResetForTests();
        PlayerPrefs::SetInt("coins", 2);
        PlayerPrefs::Save();
        const std::string copyBefore = ReadRaw(File() + ".bak");
        std::string mainBefore;
        if (c.injected == 0) {
            fs::remove(File());
            fs::create_directory(File());
        } else {
            mainBefore = ReadRaw(File());
            const std::string target = File();
            const int error = c.injected;
            AtomicFile::SetFaultsForTests({[target, error](const std::string& p) { return p == target ? error : 0; }, {}, {}});
        }
        PlayerPrefs::ResetForTests();
        Debug::ClearCaptured();

        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);  // the last good copy is still readable
        EXPECT_EQ(Count(LogType::Error, c.text), 1u);
        EXPECT_EQ(Count(LogType::Error, "damaged"), 0u);
        // The store refuses to save, says why once, and keeps its changes.
        PlayerPrefs::SetInt("coins", 3);
        PlayerPrefs::Save();
        engine::Runtime::Frames(8, 0.25);
        PlayerPrefs::Save();
        PlayerPrefs::Flush();
        EXPECT_EQ(Count(LogType::Error, "not saving in this run"), 1u);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
        EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());

        AtomicFile::SetFaultsForTests({});
        EXPECT_FALSE(fs::exists(File() + ".damaged-1"));
        if (c.injected == 0) EXPECT_TRUE(fs::is_directory(File()));
        else EXPECT_EQ(ReadRaw(File()), mainBefore);
        EXPECT_EQ(ReadRaw(File() + ".bak"), copyBefore);
    }
}

// A load that stops half way (here a decoder that throws) leaves the store usable in memory, and no
// save, by hand, at the end of a frame or at quit, ever replaces the file it could not read.
TEST_F(PlayerPrefsTest, LoadCutShortNeverLetsASaveOverwriteTheFile) {
    bool throwing = false;
    auto bind = [&throwing](const std::string&) {
        engine::KeyValueStore::Codec codec = engine::KeyValueStore::PlainCodec();
        auto decode = codec.decode;
        codec.decode = [&throwing, decode](std::string_view payload, engine::PrefsTable& table, std::string& why) {
            if (throwing) {
                table["half"] = 1;  // something read before the fault
                throw std::runtime_error("out of memory while decoding");
            }
            return decode(payload, table, why);
        };
        return codec;
    };
    engine::KeyValueStore store("Scores", "scores.dat", "SCORES 1", bind);
    store.SetInt("best", 40);
    store.Save();
    store.Flush();
    const std::string path = dir_ + "/scores.dat";
    const std::string before = ReadRaw(path);
    ASSERT_FALSE(before.empty());

    throwing = true;
    store.Reload();
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "out of memory while decoding"));
    EXPECT_FALSE(store.HasKey("half")) << "nothing of a failed load is kept";
    EXPECT_EQ(store.GetInt("best", 0), 0);
    store.SetInt("best", 1);
    store.Save();
    engine::Runtime::Frames(8, 0.25);
    engine::Application::onQuit().Invoke();
    store.Flush();
    EXPECT_EQ(ReadRaw(path), before);
    EXPECT_EQ(ReadRaw(path + ".bak"), before);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "not saving in this run"));

    throwing = false;
    store.Reload();
    EXPECT_EQ(store.GetInt("best", 0), 40) << "a later load that works reads the file as it was";
}

TEST_F(PlayerPrefsTest, UnreadableLastGoodCopyIsLeftAloneWhileTheMainFileSaves) {
    PlayerPrefs::SetInt("coins", 2);
    PlayerPrefs::Save();
    const std::string copyBefore = ReadRaw(File() + ".bak");
    fs::remove(File());
    const std::string copy = File() + ".bak";
    AtomicFile::SetFaultsForTests({[copy](const std::string& p) { return p == copy ? EIO : 0; }, {}, {}});
    PlayerPrefs::ResetForTests();
    Debug::ClearCaptured();

    EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Error, "Input/output error"));
    PlayerPrefs::SetInt("coins", 5);
    PlayerPrefs::Save();
    EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 5));
    AtomicFile::SetFaultsForTests({});
    EXPECT_EQ(ReadRaw(copy), copyBefore);
    EXPECT_FALSE(fs::exists(copy + ".damaged-1"));
    EXPECT_FALSE(Debug::CapturedContains(LogType::Error, "cannot save"));
}

TEST_F(PlayerPrefsTest, SaveWhoseFolderSyncFailsHasLandedAndWarnsOnce) {
    AtomicFile::SetFaultsForTests({{}, [](const std::string&) { return EIO; }, {}});
    PlayerPrefs::SetInt("coins", 1);
    PlayerPrefs::Save();
    EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 1));
    PlayerPrefs::SetInt("coins", 2);
    PlayerPrefs::Save();
    EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 2));
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_EQ(Count(LogType::Warning, "saved, but the folder could not be synced"), 1u);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "Input/output error"));
}

TEST_F(PlayerPrefsTest, StaleTemporariesNeverBlockSavesAndGoOnlyUnderTheFolderLock) {
    // What an earlier version or a cut-short write may have left: a folder at the old fixed name
    // and a stale temporary of the current kind.
    fs::create_directory(File() + ".tmp");
    const std::string stale = File() + ".tmp-0123456789ab";
    ASSERT_TRUE(AtomicFile::Write(stale, "half a save"));
    PlayerPrefs::SetInt("coins", 4);
    PlayerPrefs::Save();
    EXPECT_TRUE(DiskHasInt(OnDisk(), "coins", 4));
    EXPECT_EQ(ErrorCount(), 0u);

    // Without the lock another process may be writing it: the load leaves it.
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 4);
    EXPECT_TRUE(fs::exists(stale));

    std::string error;
    auto lock = engine::DataFolderLock::Acquire(dir_, error);
    ASSERT_TRUE(lock) << error;
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 4);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::is_directory(File() + ".tmp"));  // not a file of ours: left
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

// Every key of the generation holds it.
void ExpectGeneration(int generation, int kill) {
    for (int k = 0; k < kCrashKeys; ++k) {
        ASSERT_EQ(PlayerPrefs::GetInt("key" + std::to_string(k), -1), generation) << "kill " << kill;
        ASSERT_EQ(PlayerPrefs::GetString("text" + std::to_string(k)), "generation " + std::to_string(generation));
    }
}

}  // namespace

TEST_F(PlayerPrefsTest, KilledWhileSavingLeavesTheOldOrTheNewContent) {
    ExpectKilledSavesLeaveTheOldOrTheNewContent<PlayerPrefs>(WriteGeneration, ExpectGeneration);
}
