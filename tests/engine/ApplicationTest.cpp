/*
 * Checks how engine::Application chooses, creates, guards and cleans the folder that holds the
 * player's data. The tests set the path with SetPersistentDataPath, call PrepareDataFolder or
 * RemoveLeftovers, and then read modes, owners and names back from the disk. That path is
 * process-wide state, so several tests set it back to the empty string when they finish. The
 * ownership tests hand files to another user id with chown, which needs root.
 */
#include "engine/Application.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/DataFolderLock.h"
#include "support/TempFolder.h"

namespace {

TEST(DataFolder, IsCreatedPrivateAndProvedWritable) {
    TempFolder folder;
    // None of the three levels exists yet, so PrepareDataFolder has to make the parents as well as
    // the last folder.
    const std::string nested = folder / "a/b/ballsort";
    engine::Application::SetPersistentDataPath(nested);
    std::string err;
    ASSERT_TRUE(engine::Application::PrepareDataFolder(&err)) << err;
    struct stat st {};
    ASSERT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(nested));  // the write check leaves nothing behind
}

TEST(DataFolder, UnusableFoldersAreReportedWithTheFolderAndWhy) {
    TempFolder folder;
    std::ofstream(folder / "file") << "a file";
    // The expected text is joined as folder, space, reason, so the wording and its order are part
    // of what is checked. For "file/below" the thing at fault is the parent, a plain file, yet the
    // message must still name the folder that was asked for.
    struct Case {
        std::string folder;
        const char* says;
    } cases[] = {
        {folder / "file", "is not a folder"},
        {folder / "file/below", "is not a folder"},
        {"/proc", "is not writable"},  // refuses new files even to root
    };
    for (const Case& c : cases) {
        engine::Application::SetPersistentDataPath(c.folder);
        std::string err;
        EXPECT_FALSE(engine::Application::PrepareDataFolder(&err)) << c.folder;
        EXPECT_NE(err.find("the data folder " + c.folder + " " + c.says), std::string::npos) << err;
    }
}

// A start killed between making its check file and removing it leaves the file behind; a later
// start of a process with the same id (ids come round again) still finds the folder writable.
TEST(DataFolder, ALeftoverCheckFileNeverRefusesAStart) {
    TempFolder folder;
    const std::string data = folder / "data";
    std::filesystem::create_directory(data);
    ::chmod(data.c_str(), 0700);
    // Two shapes of name are planted: one ending in this very process id, which a name built from
    // the id alone would collide with, and one ending in twelve hex digits. The second is wrapped
    // in std::string because a braced list in a range-for needs a single element type.
    for (const std::string& name : {".write-check-" + std::to_string(::getpid()), std::string(".write-check-0a1b2c3d4e5f")})
        std::ofstream(data + "/" + name) << "";
    engine::Application::SetPersistentDataPath(data);
    std::string err;
    EXPECT_TRUE(engine::Application::PrepareDataFolder(&err)) << err;
    // The path outlives the test, so it is cleared to keep later tests from starting with this
    // folder.
    engine::Application::SetPersistentDataPath("");
}

// At start, under the folder's lock, what a cut-short run left goes: check files and the
// temporaries of saves, regular files only; anything else, and everything while the lock is not
// held (another copy may be writing), stays.
TEST(DataFolder, LeftoversOfACutShortRunGoOnlyUnderTheLock) {
    TempFolder folder;
    const std::string data = folder / "data";
    std::filesystem::create_directory(data);
    // Covers check files with a short number and with a hex ending, and temporaries with a long
    // ending, a short one and none at all after ".tmp".
    const std::vector<std::string> leftovers = {
        ".write-check-1234", ".write-check-9f8e7d6c5b4a", "purchases.json.tmp-a1b2c3d4e5f6",
        "remote_config_active.json.tmp-0123456789ab", "backend_auth.json.tmp-1", "playerprefs.dat.tmp"};
    // Near misses: "tmp-notes.txt" has no ".tmp", and ".tmp-x" has no file name in front of it, so
    // a search for "tmp" alone would delete too much.
    const std::vector<std::string> kept = {"purchases.json", "playerprefs.dat", "tmp-notes.txt", ".tmp-x", "log.txt"};
    for (const auto& name : leftovers) std::ofstream(data + "/" + name) << "half";
    for (const auto& name : kept) std::ofstream(data + "/" + name) << "mine";
    // This folder and the link below carry names that match a temporary, so only their kind can
    // save them from removal.
    std::filesystem::create_directory(data + "/backend_installation.json.tmp-folder");
    std::filesystem::create_symlink(folder / "elsewhere", data + "/obscuredprefs.dat.tmp-link");
    engine::Application::SetPersistentDataPath(data);

    EXPECT_TRUE(engine::Application::RemoveLeftovers().empty()) << "not without the lock";
    for (const auto& name : leftovers) EXPECT_TRUE(std::filesystem::exists(data + "/" + name)) << name;

    std::string error;
    // The lock is not passed to RemoveLeftovers. Holding it is the only thing that changes between
    // the two calls, so it must account for the different results.
    auto lock = engine::DataFolderLock::Acquire(data, error);
    ASSERT_TRUE(lock) << error;
    std::vector<std::string> expected = leftovers;
    // The result is compared element by element, so RemoveLeftovers must return bare file names in
    // sorted order, not in the order the folder lists them.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(engine::Application::RemoveLeftovers(), expected);
    for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(data + "/" + name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(data + "/" + name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(data + "/backend_installation.json.tmp-folder"));
    // The link's target was never created. exists() follows links and would say false here, so the
    // link itself is tested.
    EXPECT_TRUE(std::filesystem::is_symlink(data + "/obscuredprefs.dat.tmp-link"));
    lock.reset();
    engine::Application::SetPersistentDataPath("");
}

// The tests run as root: permission bits do not stop root, so "another user" is a folder handed
// to another user id.
constexpr uid_t kOtherUser = 12345;

// Uses lstat, so a link reports its own mode and not its target's. The mask 07777 keeps the
// setuid, setgid and sticky bits, so a match with 0700 also shows those are off. If lstat fails,
// the test is marked failed and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(DataFolder, AnotherUsersFolderOrLinkIsRefused) {
    TempFolder folder;
    const std::string theirs = folder / "theirs";
    std::filesystem::create_directory(theirs);
    ::chmod(theirs.c_str(), 0700);
    ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    std::ofstream(theirs + "/playerprefs.dat") << "their saves";
    const std::string link = folder / "link-to-theirs";
    std::filesystem::create_symlink(theirs, link);
    // The reverse of the case above: the target is ours but the link is not. Whoever owns a link
    // can point it elsewhere later, so the owner of the link counts too.
    const std::string theirLink = folder / "their-link";
    std::filesystem::create_directory(folder / "mine");
    std::filesystem::create_symlink(folder / "mine", theirLink);
    // lchown changes the link itself; chown would follow it and give away "mine" instead.
    ASSERT_EQ(::lchown(theirLink.c_str(), kOtherUser, kOtherUser), 0);
    struct Case {
        std::string folder;
        const char* says;
    } cases[] = {
        {theirs, "belongs to another user (user id 12345"},
        {link, "belongs to another user (user id 12345"},
        {theirLink, "is a link of another user (user id 12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        engine::Application::SetPersistentDataPath(c.folder);
        std::string err;
        std::vector<std::string> notes;
        EXPECT_FALSE(engine::Application::PrepareDataFolder(&err, &notes));
        EXPECT_NE(err.find("the data folder " + c.folder + " " + c.says), std::string::npos) << err;
        // Notes report what was tightened, so a refused folder must produce none.
        EXPECT_TRUE(notes.empty());
    }
    EXPECT_EQ(ModeOf(theirs), 0700u) << "their folder is not touched";
    EXPECT_EQ(std::filesystem::directory_iterator(theirs)->path().filename(), "playerprefs.dat");
}

TEST(DataFolder, OursOpenToOthersIsTightenedWithANote) {
    TempFolder folder;
    const std::string ours = folder / "ours";
    // Modes are set with chmod after creation because the umask trims the mode a new file gets:
    // under umask 022 a file asked for as 0666 ends up 0644.
    std::filesystem::create_directory(ours);
    ::chmod(ours.c_str(), 0777);
    std::ofstream(ours + "/playerprefs.dat") << "saves";
    ::chmod((ours + "/playerprefs.dat").c_str(), 0666);
    // Already private, so it must not turn up in the notes.
    std::ofstream(ours + "/log.txt") << "log";
    ::chmod((ours + "/log.txt").c_str(), 0600);
    std::ofstream(ours + "/theirs.txt") << "not ours";
    ::chmod((ours + "/theirs.txt").c_str(), 0644);
    ASSERT_EQ(::chown((ours + "/theirs.txt").c_str(), kOtherUser, kOtherUser), 0);
    std::ofstream(folder / "elsewhere.txt") << "elsewhere";
    ::chmod((folder / "elsewhere.txt").c_str(), 0644);
    // The target lies outside the folder with mode 0644. A chmod through this link would change a
    // file that is not part of the data.
    std::filesystem::create_symlink(folder / "elsewhere.txt", ours + "/link");
    ASSERT_EQ(::mkfifo((ours + "/fifo").c_str(), 0600), 0);
    ::chmod((ours + "/fifo").c_str(), 0666);

    engine::Application::SetPersistentDataPath(ours);
    std::string err;
    std::vector<std::string> notes;
    ASSERT_TRUE(engine::Application::PrepareDataFolder(&err, &notes)) << err;
    EXPECT_EQ(ModeOf(ours), 0700u);
    EXPECT_EQ(ModeOf(ours + "/playerprefs.dat"), 0600u);
    EXPECT_EQ(ModeOf(ours + "/log.txt"), 0600u);
    EXPECT_EQ(ModeOf(ours + "/theirs.txt"), 0644u) << "another user's file is left alone";
    EXPECT_EQ(ModeOf(folder / "elsewhere.txt"), 0644u) << "no link is followed";
    EXPECT_EQ(ModeOf(ours + "/fifo"), 0666u) << "only regular files";
    // One note is for the folder and one for the files. Of the five entries only playerprefs.dat
    // is changed: log.txt is already 0600, theirs.txt has another owner, and the link and the FIFO
    // are not regular files.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("was open to other users (mode 0777); it is now 0700"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("now 0600: playerprefs.dat (was 0666)"), std::string::npos) << notes[1];

    // Emptied so that the check below speaks for the second call alone, which finds 0700 and 0600
    // already in place.
    notes.clear();
    ASSERT_TRUE(engine::Application::PrepareDataFolder(&err, &notes)) << err;
    EXPECT_TRUE(notes.empty()) << "nothing more to tighten";
}

// Without HOME or XDG_DATA_HOME the folder lies in the shared temporary folder, one per user, and
// is checked the same way.
TEST(DataFolder, FallbackInTheTemporaryFolderIsPerUserAndChecked) {
    TempFolder tmp;
    // The optional keeps "was not set" apart from "was set to nothing", so the end of the test can
    // restore either state exactly.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"HOME", {}}, {"XDG_DATA_HOME", {}}, {"TMPDIR", {}}};
    for (auto& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    // With an empty path Application works out the folder from the environment, which now offers
    // only TMPDIR.
    engine::Application::SetPersistentDataPath("");
    // The effective user id ends the name, so for root it ends in "-0" and two users sharing one
    // temporary folder never meet on one name.
    const std::string expected = tmp / (engine::Application::folderName() + "-" + std::to_string(::geteuid()));
    EXPECT_EQ(engine::Application::persistentDataPath(), expected);
    std::string err;
    EXPECT_TRUE(engine::Application::PrepareDataFolder(&err)) << err;
    EXPECT_EQ(ModeOf(expected), 0700u);
    // Plays the case where someone else already owns the expected name in the shared folder. The
    // same call that succeeded a moment ago must now refuse it.
    ASSERT_EQ(::chown(expected.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_FALSE(engine::Application::PrepareDataFolder(&err));
    EXPECT_NE(err.find("belongs to another user"), std::string::npos) << err;

    for (auto& s : saved) {
        if (s.value) ::setenv(s.name, s.value->c_str(), 1);
        else ::unsetenv(s.name);
    }
    engine::Application::SetPersistentDataPath("");
}

}  // namespace
