#include "engine/Application.h"

#include <sys/stat.h>

#include <cstdlib>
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
}  // namespace

const std::string& Application::persistentDataPath() {
    auto& s = S();
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
    // The player's saves: a folder we create is private to them.
    std::error_code ec;
    std::filesystem::path folder(s.dataPath);
    if (folder.filename().empty()) folder = folder.parent_path();  // "dir/"
    if (!std::filesystem::exists(folder, ec)) {
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
        ::mkdir(folder.c_str(), 0700);
    }
    return s.dataPath;
}
void Application::SetPersistentDataPath(const std::string& path) { S().dataPath = path; }
const std::string& Application::version() { return S().version; }
void Application::SetVersion(const std::string& v) { S().version = v; }
NetworkReachability Application::internetReachability() { return S().reach; }
void Application::SetInternetReachability(NetworkReachability r) { S().reach = r; }
int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

void Application::OpenURL(const std::string& url) {
    auto& s = S();
    s.urls.push_back(url);
    if (s.opener && (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0)) s.opener(url);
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
