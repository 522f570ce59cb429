#include "engine/Application.h"
#include "engine/Url.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {
struct AppState {
    std::string dataPath;
    std::string version = "1.0.0";
    NetworkReachability reach = NetworkReachability::ReachableViaLocalAreaNetwork;
    int targetFrameRate = -1;
    std::vector<std::string> urls;
    std::function<void(const std::string&)> opener;
    bool paused = false;
    bool quitting = false;
    Event<bool> onPause;
    Event<> onQuit;
    Event<> onEndOfFrame;
};
AppState& S() {
    static AppState s;
    return s;
}
std::string DefaultDataPath() {
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / Application::kGameFolder).string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / Application::kGameFolder).string();
    return (fs::temp_directory_path() / Application::kGameFolder).string();
}
// Creates the folder and its missing parents, each 0700 (the saves are the player's alone).
// 0 or the errno of the first step that failed.
int MakeFolders(const std::filesystem::path& folder) {
    std::filesystem::path built;
    for (const auto& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
        const int e = errno;
        struct stat st {};
        if (::stat(built.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return e;  // an existing folder may still say EROFS/EACCES
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}
}  // namespace

const std::string& Application::persistentDataPath() {
    auto& s = S();
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
    MakeFolders(s.dataPath);
    return s.dataPath;
}
void Application::SetPersistentDataPath(const std::string& path) { S().dataPath = path; }

bool Application::PrepareDataFolder(std::string* error) {
    const std::string& folder = persistentDataPath();
    auto fail = [&](const std::string& why) {
        if (error) *error = "the data folder " + folder + " " + why;
        return false;
    };
    if (int e = MakeFolders(folder); e != 0) {
        if (e == ENOTDIR) return fail("is not a folder (or lies below a file)");
        return fail(std::string("cannot be created: ") + std::strerror(e));
    }
    // Permission bits alone do not tell (root writes anywhere, a read-only mount refuses even
    // root): make a file and take it away again.
    const std::string probe = folder + "/.write-check-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::string("is not writable: ") + std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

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
    s.urls.push_back(url);
    if (s.opener && Url::IsSafeExternalLink(url)) s.opener(url);
}
const std::vector<std::string>& Application::OpenedUrls() { return S().urls; }
void Application::ClearOpenedUrls() { S().urls.clear(); }
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) { S().opener = std::move(opener); }

bool Application::isPaused() { return S().paused; }
bool Application::isQuitting() { return S().quitting; }
Event<bool>& Application::onPause() { return S().onPause; }
Event<>& Application::onQuit() { return S().onQuit; }
Event<>& Application::onEndOfFrame() { return S().onEndOfFrame; }
void Application::SetPausedState(bool p) { S().paused = p; }
void Application::SetQuittingState(bool q) { S().quitting = q; }

}  // namespace engine
