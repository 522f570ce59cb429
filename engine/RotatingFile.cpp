/*
 * Appends whole lines to one file and moves it aside when the next line would pass the limit.
 * Append reopens the file if the path no longer names the open descriptor, rotates if needed, then
 * writes, cutting a failed line back to its start. Reopen records size, device and inode together,
 * and the later checks rely on them. Close keeps path_, so Rotate and Append can open the file
 * again by name.
 */
#include "engine/RotatingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/AtomicFile.h"

namespace engine {
namespace {

bool IsRegularOrAbsent(const std::string& path) {
    struct stat st{};
    // lstat judges a link itself, not its target. Errors other than ENOENT count as unsuitable.
    return ::lstat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
}

}  // namespace

RotatingFile::~RotatingFile() { Close(); }

bool RotatingFile::Open(const std::string& path, std::string* error) {
    Close();
    path_ = path;
    if (Reopen(error)) return true;
    // With the path empty, a later Append fails at once instead of retrying this path.
    path_.clear();
    return false;
}

void RotatingFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool RotatingFile::Reopen(std::string* error) {
    Close();
    std::string why;
    fd_ = AtomicFile::OpenRegular(path_, O_WRONLY | O_APPEND | O_CREAT, &why);
    struct stat st{};
    if (fd_ >= 0 && ::fstat(fd_, &st) != 0) {
        why = "cannot check " + path_ + ": " + std::strerror(errno);
        Close();
    }
    if (fd_ < 0) {
        if (error) *error = why;
        return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return true;
}

bool RotatingFile::StillInPlace() const {
    struct stat st{};
    return ::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
}

std::string RotatingFile::OldName(const std::string& path, int n) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // In "a.b/log" the dot belongs to the folder, and in "dir/.log" it starts the name, so both
    // get ".1" at the end.
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string tag = "." + std::to_string(n);
    return hasExt ? path.substr(0, dot) + tag + path.substr(dot) : path + tag;
}

void RotatingFile::Rotate() {
    Close();
    // Each step moves a regular file onto a regular file or nothing: whatever else stands at an
    // old name (a link, a folder) stays where it is.
    for (int n = kKeptOldFiles; n >= 1; --n) {
        // Oldest first: log.1.txt replaces log.2.txt, then log.txt becomes log.1.txt. The reverse
        // order would overwrite log.1.txt before it had moved.
        const std::string from = n == 1 ? path_ : OldName(path_, n - 1);
        const std::string to = OldName(path_, n);
        if (IsRegularOrAbsent(to) && IsRegularOrAbsent(from)) ::rename(from.c_str(), to.c_str());
    }
    Reopen(nullptr);
}

bool RotatingFile::Append(std::string_view line, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (path_.empty()) return fail("no file is open");
    if ((fd_ < 0 || !StillInPlace()) && !Reopen(error)) return false;
    // With limit 100 and size 90, 10 bytes still fit and 11 rotate. An empty file takes even an
    // oversized line.
    if (size_ > 0 && size_ + line.size() > limit_) {
        Rotate();
        if (fd_ < 0 && !Reopen(error)) return false;
    }
    // Where this line starts: the end of the file as it is (this process holds the data folder).
    struct stat st{};
    const off_t start = ::fstat(fd_, &st) == 0 ? st.st_size : static_cast<off_t>(size_);
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            const int e = n < 0 ? errno : ENOSPC;
            std::string why = "cannot write " + path_ + ": " + std::strerror(e);
            // No half line stays behind.
            if (done > 0 && ::ftruncate(fd_, start) != 0) why += "; the part written could not be taken back";
            size_ = static_cast<size_t>(start);
            return fail(why);
        }
        done += static_cast<size_t>(n);
    }
    size_ = static_cast<size_t>(start) + line.size();
    return true;
}

}  // namespace engine
