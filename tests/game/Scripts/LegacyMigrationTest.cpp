// The migration of earlier versions' plain keys over the real stores on disk: it grants once per
// install, and nothing that later happens to the obscured store (lost, edited, replaced) grants the
// legacy values a second time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Scripts/DataManager.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "services/ObscuredPrefs.h"
#include "support/LegacyProgress.h"
#include "support/SavedDataFixture.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using services::LocalObscuredStore;
using services::ObscuredPrefs;

namespace {

class LegacyMigrationTest : public SavedDataTest {
public:
    const std::string& Dir() const { return dir_; }
    std::string Obscured(const std::string& suffix = "") const { return dir_ + "/" + LocalObscuredStore::kFileName + suffix; }
    std::string Key(const std::string& suffix = "") const { return dir_ + "/" + LocalObscuredStore::kKeyFileName + suffix; }

    static void WriteLegacyKeys() {
        WriteLegacyProgress();
        PlayerPrefs::Save();
        PlayerPrefs::Flush();
    }
    // A launch: the world and both stores start again from what is on disk.
    static DataManager& Launch() {
        engine::Runtime::ResetForTests();
        ObscuredPrefs::ResetForTests();
        PlayerPrefs::ResetForTests();
        return DataManager::Instance();
    }
    // Ends a launch with everything on disk.
    static void Quit() {
        ObscuredPrefs::Save();
        ObscuredPrefs::Flush();
        PlayerPrefs::Save();
        PlayerPrefs::Flush();
    }
    // Another install's obscured store (and key), made in a folder of its own.
    void MakeOtherInstall(const fs::path& other) {
        engine::Application::SetPersistentDataPath(other.string());
        ObscuredPrefs::ResetForTests();
        ObscuredPrefs::SetInt("Diamond", 5);
        Quit();
        engine::Application::SetPersistentDataPath(dir_);
        ObscuredPrefs::ResetForTests();
    }
};

}  // namespace

TEST_F(LegacyMigrationTest, GrantsOnceAndNeverAgainWhateverBecomesOfTheObscuredStore) {
    struct Case {
        const char* name;
        std::function<void(LegacyMigrationTest&, const fs::path& other)> act;
        int diamond;  // the balance the next launch reads
        bool damageReported;
    };
    const Case cases[] = {
        {"lost with its copy",
         [](LegacyMigrationTest& t, const fs::path&) {
             fs::remove(t.Obscured());
             fs::remove(t.Obscured(".bak"));
         },
         0, false},
        {"lost with its copy and key",
         [](LegacyMigrationTest& t, const fs::path&) {
             for (const std::string& f : {t.Obscured(), t.Obscured(".bak"), t.Key(), t.Key(".bak")}) fs::remove(f);
         },
         0, false},
        {"both copies edited",
         [](LegacyMigrationTest& t, const fs::path&) {
             for (const std::string& f : {t.Obscured(), t.Obscured(".bak")}) {
                 std::string raw;
                 ASSERT_EQ(engine::AtomicFile::Read(f, raw), engine::AtomicFile::ReadStatus::Ok);
                 raw[raw.size() / 2] ^= 0x01;
                 ASSERT_TRUE(engine::AtomicFile::Write(f, raw));
             }
         },
         0, true},
        {"replaced by another install's store",
         [](LegacyMigrationTest& t, const fs::path& other) {
             t.MakeOtherInstall(other);
             for (const char* s : {"", ".bak"})
                 fs::copy_file(other / (std::string(LocalObscuredStore::kFileName) + s), t.Obscured(s),
                               fs::copy_options::overwrite_existing);
         },
         0, true},
        {"replaced by another install's store and key",
         [](LegacyMigrationTest& t, const fs::path& other) {
             t.MakeOtherInstall(other);
             for (const char* name : {LocalObscuredStore::kFileName, LocalObscuredStore::kKeyFileName})
                 for (const char* s : {"", ".bak"})
                     fs::copy_file(other / (std::string(name) + s), t.Dir() + "/" + name + s, fs::copy_options::overwrite_existing);
         },
         5, false},
    };
    engine::Debug::SetCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        TempFolder other;
        PlayerPrefs::ResetForTests();
        WriteLegacyKeys();

        DataManager& first = Launch();
        EXPECT_EQ(first.Diamond(), 750) << "the first launch migrates";
        EXPECT_EQ(first.ClassicLevel(), 42);
        EXPECT_EQ(first.BoosterHintNum(), 4);
        Quit();
        for (const char* key : kLegacyKeys) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;

        c.act(*this, other.path());
        engine::Debug::ClearCaptured();
        DataManager& next = Launch();
        EXPECT_EQ(next.Diamond(), c.diamond) << "nothing granted from the legacy keys";
        EXPECT_EQ(next.ClassicLevel(), 1);
        EXPECT_EQ(next.BoosterHintNum(), 0);
        EXPECT_EQ(next.BoosterUndoNum(), 0);
        EXPECT_EQ(next.NoForcedAdsPurchaseType(), "");
        EXPECT_EQ(engine::Debug::CapturedContains(engine::LogType::Error, "is damaged"), c.damageReported);
        EXPECT_FALSE(engine::Debug::CapturedContains("missing or changed"))
            << "a tag failure under the install's own key is damage, not a changed key";
        Quit();
    }
}

// Saved the copies could not be: the legacy keys stay, and a later launch whose save lands
// migrates them then (nothing is lost, nothing granted twice).
TEST_F(LegacyMigrationTest, LegacyKeysStayUntilTheCopiesAreSaved) {
    WriteLegacyKeys();
    fs::create_directory(Obscured());  // the obscured store cannot be written
    DataManager& first = Launch();
    EXPECT_EQ(first.Diamond(), 750) << "the copies are in memory";
    Quit();
    EXPECT_EQ(PlayerPrefs::GetInt("Diamond", 0), 750) << "kept: the copies are not on disk";

    fs::remove(Obscured());
    DataManager& next = Launch();
    EXPECT_EQ(next.Diamond(), 750);
    Quit();
    EXPECT_FALSE(PlayerPrefs::HasKey("Diamond"));
    EXPECT_EQ(Launch().Diamond(), 750);
}

// An install migrated by a version that kept the legacy keys loses them at its next launch, so a
// lost obscured store cannot grant them again.
TEST_F(LegacyMigrationTest, KeysLeftByAnEarlierMigrationAreDeleted) {
    WriteLegacyKeys();
    ObscuredPrefs::SetBool("IsMigrated", true);
    ObscuredPrefs::SetInt("Diamond", 30);
    Quit();
    DataManager& d = Launch();
    EXPECT_EQ(d.Diamond(), 30);
    Quit();
    for (const char* key : kLegacyKeys) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}
