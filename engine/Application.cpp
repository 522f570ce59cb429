/*
 * Keeps the program's global settings, flags and events in one lazily built state object, which
 * the static accessors read and write directly. It also works out where saved data lives and makes
 * that folder private and writable. The folder name has to be set before the path is first asked
 * for, because the default path is computed once and then kept. Preparing the folder goes from
 * creation through ownership and permissions to a trial write, and clearing leftovers does nothing
 * unless the data folder lock is held.
 */
#include "engine/Application.h"
#include "engine/Url.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/AtomicFile.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"

namespace engine {
namespace {
struct AppState {
    std::string folderName = "app";
    // Empty means not chosen yet; the first persistentDataPath() call fills it in.
    std::string dataPath;
    std::string version = "1.0.0";
    NetworkReachability reach = NetworkReachability::ReachableViaLocalAreaNetwork;
    int targetFrameRate = -1;
    std::vector<std::string> urls;
    // Empty by default, in which case OpenURL only records the address.
    std::function<void(const std::string&)> opener;
    bool paused = false;
    bool quitting = false;
    Event<bool> onPause;
    Event<> onQuit;
    Event<> onEndOfFrame;
};
// Built on the first call, so it also works from other static initialisers; references handed out
// by the accessors point into this one object.
AppState& S() {
    static AppState s;
    return s;
}
// A variable that is set but empty counts as unset. With folderName "app" and HOME=/home/u the
// result is /home/u/.local/share/app; with neither variable, user id 1000 gets "app-1000" in the
// temporary folder.
std::string DefaultDataPath() {
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / S().folderName).string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / S().folderName).string();
    // The temporary folder is everyone's: a folder of our own, named for the user.
    return (fs::temp_directory_path() / (S().folderName + "-" + std::to_string(::geteuid()))).string();
}

std::string Octal(unsigned mode) {
    char buf[8];
    // The mask drops the file type bits, leaving at most four octal digits: 0100644 becomes
    // "0644", which fits the buffer with its terminator.
    std::snprintf(buf, sizeof buf, "%04o", mode & 07777);
    return buf;
}

// Files of ours in the folder that others may read or write become 0600.  Only regular files,
// looked at without following links and opened without waiting on anything special; the names
// of those changed are returned.
std::vector<std::string> TightenFiles(const std::string& folder) {
    std::vector<std::string> changed;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return changed;
    // Owned by dir and closed by closedir. Lookups relative to it stay in this folder even if the
    // path is renamed meanwhile.
    const int dfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // 077 covers the group and other bits: 0640 leaves 040 and is tightened, 0600 leaves 0 and
        // is skipped.
        if (st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) continue;
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat now {};
        // The same file as looked at: nothing swapped in between.
        if (::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_ino == st.st_ino && now.st_dev == st.st_dev &&
            ::fchmod(fd, 0600) == 0)
            changed.push_back(name + " (was " + Octal(st.st_mode) + ")");
        ::close(fd);
    }
    ::closedir(dir);
    return changed;
}
// Creates the folder and its missing parents, each 0700 (the saves are the player's alone).
// 0 or the errno of the first step that failed.
int MakeFolders(const std::filesystem::path& folder) {
    // Grows one part at a time: /a/b is tried as /, /a, then /a/b.
    std::filesystem::path built;
    for (const auto& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
        // Saved first, since the stat below may overwrite errno.
        const int e = errno;
        struct stat st {};
        if (::stat(built.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return e;  // an existing folder may still say EROFS/EACCES
    }
    // mkdir also says EEXIST for a plain file, so the last part still has to be shown to be a
    // folder.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}
}  // namespace

const std::string& Application::folderName() { return S().folderName; }
void Application::SetFolderName(const std::string& name) { S().folderName = name; }

// Creates the folder again on every call, so one deleted while running comes back. A failure is
// ignored here; PrepareDataFolder is the call that reports it.
const std::string& Application::persistentDataPath() {
    auto& s = S();
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
    MakeFolders(s.dataPath);
    return s.dataPath;
}
// Only stores the path; the folder is made at the next persistentDataPath(). An empty path brings
// back the default.
void Application::SetPersistentDataPath(const std::string& path) { S().dataPath = path; }

// Stops at the first failure, returning false with the reason in error if given. Repairs that
// succeeded go to notes, or to the log when notes is null.
bool Application::PrepareDataFolder(std::string* error, std::vector<std::string>* notes) {
    const std::string& folder = persistentDataPath();
    auto fail = [&](const std::string& why) {
        if (error) *error = "the data folder " + folder + " " + why;
        return false;
    };
    auto note = [&](const std::string& line) {
        if (notes) notes->push_back(line);
        else Debug::LogWarning(line);
    };
    // Repeated because persistentDataPath() drops the result.
    if (int e = MakeFolders(folder); e != 0) {
        if (e == ENOTDIR) return fail("is not a folder (or lies below a file)");
        return fail(std::string("cannot be created: ") + std::strerror(e));
    }
    // Ours alone: another user's folder (or a link of theirs to one) could hand our saves to them,
    // or theirs to us.
    const uid_t me = ::geteuid();
    struct stat link {};
    // lstat sees the link itself, while the open below follows it; a link owned by this user is
    // accepted.
    if (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid != me)
        return fail("is a link of another user (user id " + std::to_string(link.st_uid) + "; you are " +
                    std::to_string(me) + "); it is not used");
    // The checks and the mode change all use this descriptor, so they concern the same folder
    // whatever happens to the path.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return fail(std::string("cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(dfd, &st) != 0) {
        const int e = errno;
        ::close(dfd);
        return fail(std::string("cannot be checked: ") + std::strerror(e));
    }
    if (st.st_uid != me) {
        ::close(dfd);
        return fail("belongs to another user (user id " + std::to_string(st.st_uid) + "; you are " + std::to_string(me) +
                    "); it is not used");
    }
    // For example 0755 leaves 055 and becomes 0700. Ownership was settled above, which fchmod
    // needs.
    if (st.st_mode & 077) {
        if (::fchmod(dfd, 0700) != 0) {
            const int e = errno;
            ::close(dfd);
            return fail("is open to other users (mode " + Octal(st.st_mode) + ") and cannot be made private: " +
                        std::strerror(e));
        }
        note("The data folder " + folder + " was open to other users (mode " + Octal(st.st_mode) + "); it is now 0700");
    }
    ::close(dfd);
    // Covers files directly in the folder, not those in subfolders; files that could not be
    // changed are not listed.
    if (auto changed = TightenFiles(folder); !changed.empty()) {
        std::string list;
        for (const auto& c : changed) list += (list.empty() ? "" : ", ") + c;
        note("Files in the data folder " + folder + " were open to other users; now 0600: " + list);
    }
    // Permission bits alone do not tell (root writes anywhere, a read-only mount refuses even
    // root): make a file and take it away again.  Its name is random, so a check file that a
    // killed start left behind (removed by RemoveLeftovers) never stands in the way.
    int fd = -1;
    std::string probe;
    // Only a name that already exists is worth another try. Any other error ends the loop at once,
    // with errno intact for the message below.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        probe = folder + "/" + kWriteCheckPrefix + AtomicFile::UniqueSuffix();
        fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(std::string("is not writable: ") + std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Returns the names actually deleted, sorted; empty if the lock is not held or the folder cannot
// be read.
std::vector<std::string> Application::RemoveLeftovers() {
    std::vector<std::string> removed;
    const std::string& folder = persistentDataPath();
    // Without the lock another process may be writing them.
    if (!DataFolderLock::IsHeld(folder)) return removed;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return removed;
    const int dfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // rfind limited to position 0 is a prefix test, so a name with the prefix further in does
        // not match.
        if (name.rfind(kWriteCheckPrefix, 0) != 0 && !AtomicFile::IsTemporaryName(name)) continue;
        struct stat st {};
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dfd, name.c_str(), 0) == 0) removed.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order.
    std::sort(removed.begin(), removed.end());
    return removed;
}

// With version 1.0.0: just "1.0.0" when neither macro is defined, "1.0.0 (T, git G)" with both,
// and "1.0.0 (unknown build type, git G)" with only the git text.
std::string Application::buildDescription() {
    std::string d = version();
#ifdef BALLSORT_BUILD_TYPE
    std::string type = BALLSORT_BUILD_TYPE;
#else
    std::string type;
#endif
#ifdef BALLSORT_GIT_DESCRIBE
    std::string git = BALLSORT_GIT_DESCRIBE;
#else
    std::string git;
#endif
    if (type.empty() && git.empty()) return d;
    d += " (";
    d += type.empty() ? "unknown build type" : type;
    if (!git.empty()) d += ", git " + git;
    return d + ")";
}
const std::string& Application::version() { return S().version; }
void Application::SetVersion(const std::string& v) { S().version = v; }
NetworkReachability Application::internetReachability() { return S().reach; }
void Application::SetInternetReachability(NetworkReachability r) { S().reach = r; }
int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

void Application::OpenURL(const std::string& url) {
    auto& s = S();
    // Recorded before the link check, so the list also holds addresses that were never passed to
    // the opener.
    s.urls.push_back(url);
    if (s.opener && Url::IsSafeExternalLink(url)) s.opener(url);
}
const std::vector<std::string>& Application::OpenedUrls() { return S().urls; }
void Application::ClearOpenedUrls() { S().urls.clear(); }
// An empty function turns opening off; addresses are still recorded.
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) { S().opener = std::move(opener); }

bool Application::isPaused() { return S().paused; }
bool Application::isQuitting() { return S().quitting; }
// Hands out the live event, for subscribing as well as raising.
Event<bool>& Application::onPause() { return S().onPause; }
Event<>& Application::onQuit() { return S().onQuit; }
Event<>& Application::onEndOfFrame() { return S().onEndOfFrame; }
// Sets the flag alone; onPause is not raised here, and SetQuittingState likewise leaves onQuit to
// the caller.
void Application::SetPausedState(bool p) { S().paused = p; }
void Application::SetQuittingState(bool q) { S().quitting = q; }

}  // namespace engine
