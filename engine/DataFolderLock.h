#pragma once
// One running instance per data folder: an exclusive lock (flock) on "<folder>/.lock", held for as
// long as the lock object lives.  A second instance on the same folder is refused with a message
// naming the folder, instead of two processes writing the same saves.
//
// The lock file is created 0600 and never deleted (deleting a lock file lets two processes lock
// two different files).  The lock belongs to the open file, so it also keeps a forked child's
// saves in the folder; it is not passed on to programs the game starts (close-on-exec).
//
// Example (start-up):
//     std::string error;
//     if (!DataFolderLock::HoldForProcess(Application::persistentDataPath(), error)) { print error; exit 2 }
#include <memory>
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* kLockFileName = ".lock";

    // Takes the lock on `folder` (which must exist).  Null, with a sentence naming the folder in
    // `error`, when another instance holds it or the lock file cannot be made.
    static std::unique_ptr<DataFolderLock> Acquire(const std::string& folder, std::string& error);
    // Acquire, keeping the lock until the process ends.
    static bool HoldForProcess(const std::string& folder, std::string& error);
    // True while a lock of this process is held on `folder` (compared by identity, not by spelling).
    static bool IsHeld(const std::string& folder);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    const std::string& folder() const { return folder_; }

private:
    DataFolderLock(std::string folder, int fd, unsigned long long device, unsigned long long inode);

    std::string folder_;
    int fd_;
    unsigned long long device_;
    unsigned long long inode_;
};

}  // namespace engine
