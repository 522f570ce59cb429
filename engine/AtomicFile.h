#pragma once
// Durable small files: atomic replacement, a sealed (checksummed or keyed) envelope, and a file
// that keeps a last good copy beside it.
//
//  * AtomicFile::Write replaces a file so that a reader (or the next run after a crash) sees either
//    the old or the new content, never a mix: temporary file, write, flush, fsync, rename over the
//    target, fsync of the folder.
//  * Seal/Open wrap a payload as
//        <magic>\n
//        length <payload bytes>\n
//        <payload>\n
//        tag <hex of tag(payload)>\n
//    The tag is SHA-256 by default; the obscured store passes a keyed MAC instead.
//  * GuardedFile keeps "<path>.bak", rewritten after every successful save.  A damaged main file
//    (bad tag, truncated, unparsable) is reported, renamed to "<path>.damaged-<n>" for inspection,
//    and the last good copy is used (and written back as the main file).
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    enum class ReadStatus { Ok, Missing, Failed };

    // Atomically replaces `path` with `data`.  On failure returns false with a reason in `error`
    // and leaves the old file untouched.
    static bool Write(const std::string& path, std::string_view data, std::string* error = nullptr);
    // Reads the whole file.
    static ReadStatus Read(const std::string& path, std::string& out, std::string* error = nullptr);
    // Renames `path` to the first free "<path>.damaged-<n>" (n from 1) and returns the new path;
    // empty when the rename failed.
    static std::string SetAside(const std::string& path);
    static bool SyncDirectory(const std::string& dir);

    // A tag over the payload, as raw bytes.
    using TagFunction = std::function<std::string(std::string_view payload)>;
    static std::string Sha256Tag(std::string_view payload);

    static std::string Seal(std::string_view magic, std::string_view payload, const TagFunction& tag = Sha256Tag);
    // Checks the envelope and its tag; on success `payload` holds the content.  `why` names the fault.
    static bool Open(std::string_view magic, std::string_view file, std::string& payload, std::string& why,
                     const TagFunction& tag = Sha256Tag);
};

class GuardedFile {
public:
    // `what` names the file in log messages (e.g. "PlayerPrefs").  The tag function must stay valid
    // for the object's life.
    GuardedFile(std::string path, std::string magic, std::string what, AtomicFile::TagFunction tag = AtomicFile::Sha256Tag);

    enum class LoadStatus {
        Fresh,      // neither the file nor a copy exists
        Loaded,     // the main file was good
        Recovered,  // the main file was missing or damaged; the last good copy was used
        Lost,       // the main file and its copy were both damaged (both set aside); start empty
    };
    // Reads, verifies and hands the payload to `accept`, which parses it and returns false (with a
    // reason) when it cannot use it; a refused payload counts as damage.  `accept` must leave its
    // target empty on refusal.
    using Accept = std::function<bool(std::string_view payload, std::string& why)>;
    LoadStatus Load(const Accept& accept);

    // Seals and writes the main file, then the copy.  False (reason in `error`) when the main file
    // could not be written; the old content is then still in place.
    bool Save(std::string_view payload, std::string* error = nullptr);

    const std::string& path() const { return path_; }
    std::string backupPath() const { return path_ + ".bak"; }

private:
    enum class Check { Good, Missing, Damaged };
    Check TryFile(const std::string& file, const Accept& accept, std::string& raw);

    std::string path_;
    std::string magic_;
    std::string what_;
    AtomicFile::TagFunction tag_;
};

}  // namespace engine
