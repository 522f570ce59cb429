#pragma once
// Application facilities: data folder, version, reachability, frame rate, URL opening, and the
// pause / quit notifications that the stores and services listen to.
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Application {
public:
    // The name of the game's own folder under the user's data folder, set by the executable
    // before the data folder is first used ("app" until then).
    static const std::string& folderName();
    static void SetFolderName(const std::string& name);

    // Folder for every file the game writes; created (0700) on first use.  Default:
    // $XDG_DATA_HOME/<folder name>, else ~/.local/share/<folder name>, else
    // <temp>/<folder name>-<user id> (one per user, since the temporary folder is shared).  An empty
    // path goes back to the default.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);
    // Makes the data folder ready and proves it usable: creates it and its missing parents (0700),
    // then checks that it is a folder of the running user that no one else can write, in which a
    // file can be created.  False, with the folder and the reason in `error`, when it cannot be
    // created, is not a folder, belongs to another user (or is a link of another user's), or is
    // read-only.  A folder of ours that others may write is tightened to 0700, and files of ours in
    // it that others may read or write to 0600; each such change is a line in `notes` (logged as
    // a warning at once when `notes` is null).
    static bool PrepareDataFolder(std::string* error = nullptr, std::vector<std::string>* notes = nullptr);
    // What a run cut short leaves in the data folder: write-check files and the temporaries of
    // atomic saves ("<file>.tmp-<suffix>").  Removes those that are regular files and returns
    // their names (sorted); does nothing unless this process holds the folder's lock
    // (DataFolderLock), since another running copy may be writing them.
    static std::vector<std::string> RemoveLeftovers();
    // The start of a write-check file's name (the rest is random).
    static constexpr const char* kWriteCheckPrefix = ".write-check-";

    // The build, for the log: "<version> (<build type>, <git describe>)" as known at configure time.
    static std::string buildDescription();

    static const std::string& version();
    static void SetVersion(const std::string& v);

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Opens a link.  Every call is recorded; only the window front end hands links on to the
    // desktop opener (SetUrlOpener), and only those Url::IsSafeExternalLink accepts.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& OpenedUrls();
    static void ClearOpenedUrls();
    static void SetUrlOpener(std::function<void(const std::string&)> opener);

    static bool isPaused();
    static bool isQuitting();

    // Raised by the runtime when the front end pauses/resumes or quits the game; the
    // key-value stores save here.  Components get OnApplicationPause / OnApplicationQuit.
    static Event<bool>& onPause();
    static Event<>& onQuit();
    // Raised at the end of every frame, after destruction.
    static Event<>& onEndOfFrame();

private:
    friend class Runtime;
    static void SetPausedState(bool p);
    static void SetQuittingState(bool q);
};

}  // namespace engine
