#pragma once
// An append-only file of whole lines in the data folder, kept small by rotation: the engine log and
// the services' JSON-lines records write through it.
//
//  * A line lands whole or not at all: a write cut short (a full disk, a file size limit) is rolled
//    back to the line's start, so the file never ends in half a line.
//  * Once a line would take the file past its limit (1 MiB unless set), "name.ext" becomes
//    "name.1.ext", an older "name.1.ext" becomes "name.2.ext", and a fresh file begins; older
//    files go.  A name without an extension gets ".1" at the end.
//  * Only a regular file is opened, never through a link and never waiting on a FIFO or device
//    (AtomicFile::OpenRegular).  The file stays open between lines; when what lies at the path is
//    no longer the file that is open (removed, replaced), it is opened again.
//
// Not thread-safe: the caller serialises (the log holds its own mutex).
//
//     RotatingFile file;
//     if (!file.Open(folder + "/log.txt", &error)) ...;
//     file.Append("2025-06-01 10:11:12.345 [log] started\n");
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class RotatingFile {
public:
    static constexpr size_t kDefaultLimit = size_t{1} << 20;
    static constexpr int kKeptOldFiles = 2;

    RotatingFile() = default;
    ~RotatingFile();
    RotatingFile(const RotatingFile&) = delete;
    RotatingFile& operator=(const RotatingFile&) = delete;

    // Opens `path` for appending (created 0600).  False, with a sentence naming the path in
    // `error`, when it cannot be opened or is no regular file.
    bool Open(const std::string& path, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    void SetLimit(size_t bytes) { limit_ = bytes; }

    // Appends `line` (which ends with its newline) whole, rotating first when it would pass the
    // limit.  False, with the reason in `error`, when it did not land; the file is then as before.
    bool Append(std::string_view line, std::string* error = nullptr);

    // The name of old file n (from 1): "log.txt" -> "log.n.txt".
    static std::string OldName(const std::string& path, int n);

private:
    bool Reopen(std::string* error);
    bool StillInPlace() const;
    void Rotate();

    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;
    unsigned long long device_ = 0, inode_ = 0;
    size_t limit_ = kDefaultLimit;
};

}  // namespace engine
