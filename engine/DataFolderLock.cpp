/*
 * Holds a file lock per data folder and a process-wide list of the folders held. Acquire locks
 * first and then builds the object, whose constructor adds the folder's device and inode to the
 * list; the destructor removes the entry and closes the file. IsHeld reads only that list, so it
 * knows nothing of locks held by other processes.
 */
#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/AtomicFile.h"

namespace engine {
namespace {

struct Held {
    std::mutex mutex;
    std::vector<std::pair<unsigned long long, unsigned long long>> folders;  // device, inode
};
Held& H() {
    static Held* h = new Held();  // outlives every lock, including one held for the process's life
    return *h;
}

}  // namespace

DataFolderLock::DataFolderLock(std::string folder, int fd, unsigned long long device, unsigned long long inode)
    : folder_(std::move(folder)), fd_(fd), device_(device), inode_(inode) {
    auto& h = H();
    std::lock_guard lock(h.mutex);
    h.folders.emplace_back(device_, inode_);
}

DataFolderLock::~DataFolderLock() {
    {
        // The entry goes before the file is closed, so IsHeld never reports a lock that has
        // already been released.
        auto& h = H();
        std::lock_guard lock(h.mutex);
        auto it = std::find(h.folders.begin(), h.folders.end(), std::pair{device_, inode_});
        if (it != h.folders.end()) h.folders.erase(it);
    }
    ::close(fd_);  // releases the lock
}

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    struct stat st{};
    // Cleared so the message can tell the cases apart: a plain file passes stat, leaves errno at 0
    // and is reported as "not a folder".
    errno = 0;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot use the data folder " + folder + ": " + (errno ? std::strerror(errno) : "not a folder");
        return nullptr;
    }
    const std::string path = folder + "/" + kLockFileName;
    // A regular file only: a FIFO, device or link in its place is refused, never locked through.
    std::string why;
    int fd = AtomicFile::OpenRegular(path, O_RDWR | O_CREAT, &why);
    if (fd < 0) {
        error = "cannot create the lock file " + path + " in the data folder " + folder + ": " + why;
        return nullptr;
    }
    // Does not wait for a holder; only an interrupted call is retried. The lock belongs to the
    // open file, so a second Acquire within this process is refused as well.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved before close, which may change errno.
        const int why = errno;
        ::close(fd);
        error = why == EWOULDBLOCK
                    ? "the data folder " + folder + " is in use by another running instance of the game"
                    : "cannot lock the data folder " + folder + ": " + std::strerror(why);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(folder, fd, st.st_dev, st.st_ino));
}

bool DataFolderLock::HoldForProcess(const std::string& folder, std::string& error) {
    auto lock = Acquire(folder, error);
    if (!lock) return false;
    (void)lock.release();  // the system releases it when the process ends
    // The object is left undeleted on purpose, so IsHeld stays true for this folder.
    return true;
}

bool DataFolderLock::IsHeld(const std::string& folder) {
    struct stat st{};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
    auto& h = H();
    std::lock_guard lock(h.mutex);
    // "saves" and "./saves" have the same device and inode, so both spellings match.
    return std::find(h.folders.begin(), h.folders.end(),
                     std::pair<unsigned long long, unsigned long long>{st.st_dev, st.st_ino}) != h.folders.end();
}

}  // namespace engine
