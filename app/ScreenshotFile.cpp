/*
 * Decides whether a path may receive a screenshot, then writes it. CheckTarget only looks; Write
 * looks again, because the file system can change while the game runs, and learns from opening the
 * path whether the file is new.
 */
#include "ScreenshotFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/ui/Png.h"

namespace {

// The link case needs a mode from lstat; stat would describe what the link points to.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool Refuse(std::string& error, const std::string& path, const std::string& why) {
    error = "will not write the screenshot to " + path + ": " + why;
    return false;
}

bool CheckParent(const std::string& path, std::string& error) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "shot.png" has no parent part and lands in the current folder.
    if (parent.empty()) return true;
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0) return Refuse(error, path, "its folder " + parent.string() + " does not exist");
    if (!S_ISDIR(st.st_mode)) return Refuse(error, path, parent.string() + " is not a folder");
    return true;
}

}  // namespace

// A failing lstat passes, since a file that does not exist yet is a valid target.
bool ScreenshotFile::CheckTarget(const std::string& path, std::string& error) {
    if (path.empty() || path.back() == '/') return Refuse(error, path, "it names a folder");
    if (!CheckParent(path, error)) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refuse(error, path, std::string("it is ") + KindOf(st.st_mode));
    return true;
}

bool ScreenshotFile::Write(const std::string& path, const engine::PixelBuffer& frame, std::string& error) {
    if (!CheckParent(path, error)) return false;
    // O_NOFOLLOW refuses a link; O_NONBLOCK keeps a FIFO from waiting for a reader.
    bool created = true;
    // O_EXCL lets this succeed only if the name was free, which is what makes created true.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        // Saved first because lstat below may overwrite errno.
        const int e = errno;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refuse(error, path, std::string("it is ") + KindOf(st.st_mode));
        return Refuse(error, path, std::strerror(e));
    }
    struct stat st {};
    // Asks about the opened file itself: a device, or a FIFO that has a reader, can open without
    // error and is caught here.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return Refuse(error, path, std::string("it is ") + KindOf(st.st_mode));
    std::string err;
    if (engine::png::Write(path, frame, &err)) return true;
    // A file that existed before the call is never removed.
    if (created) ::unlink(path.c_str());
    error = "cannot write the screenshot " + path + ": " + err;
    return false;
}
