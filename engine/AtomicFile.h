#pragma once
// Durable small files: atomic replacement, a sealed (checksummed or keyed) envelope, and a file
// that keeps a last good copy beside it.
//
//  * AtomicFile::Write replaces a file so that a reader (or the next run after a crash) sees either
//    the old or the new content, never a mix: a temporary file of its own beside the target
//    ("<path>.tmp-<random>", created exclusively, never through a link), write, fsync, rename over
//    the target, fsync of the folder.  Two writers never share a temporary, and a stale temporary
//    (or a folder or link at such a name) never blocks a save.  New files are private (0600).
//    When only the last step, the folder sync, fails, the new content is in place: the write
//    counts as landed and the caller gets a warning instead of an error.
//  * Seal/Open wrap a payload as
//        <magic>\n
//        length <payload bytes>\n
//        <payload>\n
//        tag <hex of tag(payload)>\n
//    The tag is SHA-256 by default; the obscured store passes a keyed MAC instead.
//  * GuardedFile keeps "<path>.bak", rewritten after every successful save.
//      - A damaged main file (bad tag, truncated, unparsable) is reported, renamed to
//        "<path>.damaged-<n>" for inspection, and the last good copy is used (and put back as the
//        main file).
//      - A file that merely cannot be read (permission, I/O error, too many open files, a folder in
//        its place) is not damage: it is reported and left exactly where it is, and this run never
//        saves over it.  When the main file is the one that cannot be read, the store is read-only
//        for the run (values come from the copy when it is good).
//      - For keyed files: when every copy is intact but fails its tag, the key is the fault, not
//        the file; the files are set aside as "<path>.wrongkey-<n>" with the caller's message.
//    Stale temporaries of a file are removed at load only while this process holds the data-folder
//    lock (DataFolderLock): without it another process may be writing them.
//  * Nothing here follows a link or waits on a special file: OpenRegular opens without following
//    links and without blocking, and accepts only a regular file; Read does the same and stops at
//    a size cap; Write never replaces anything but a regular file.  A link, FIFO, device, socket or
//    folder in a file's place is reported ("... is a FIFO") and left exactly as it is.
//
// Example:
//     GuardedFile file(folder + "/scores.dat", "SCORES 1", "Scores");
//     file.Load([&](std::string_view payload, std::string& why) { return Parse(payload, why); });
//     if (file.saveRefusal().empty()) file.Save(Serialise());
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    enum class ReadStatus { Ok, Missing, Failed };
    static constexpr const char* kTagMismatch = "checksum mismatch";
    static constexpr unsigned kPrivateMode = 0600;

    // Atomically replaces `path` with `data`.  False, with a reason in `error`, when the new content
    // did not land; the old file is then untouched.  Whatever is not a regular file at `path` (a
    // link, FIFO, device, folder) is never replaced.  True when it landed; `warning` is then set when
    // the folder could not be synced (the rename may not survive a power cut).
    static bool Write(const std::string& path, std::string_view data, std::string* error = nullptr,
                      std::string* warning = nullptr, unsigned mode = kPrivateMode);
    // What any file of the game is read up to: a store, a record or a log line is far smaller.
    static constexpr size_t kReadLimit = size_t{16} << 20;

    // Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...), never through a link
    // and never waiting on a FIFO or device, and only when it is a regular file; the descriptor is
    // blocking again when returned.  -1 when refused, with errno set (ENOENT: missing) and a
    // sentence naming the path in `error`.
    static int OpenRegular(const std::string& path, int flags, std::string* error = nullptr,
                           unsigned mode = kPrivateMode);
    // Reads the whole file, at most `limit` bytes.  Failed (reason in `error`) covers every failure
    // but absence: a link or special file in its place, a file larger than the limit, I/O errors.
    static ReadStatus Read(const std::string& path, std::string& out, std::string* error = nullptr,
                           size_t limit = kReadLimit);
    // Renames `path` to the first free "<path>.<label>-<n>" (n from 1) and returns the new path;
    // empty when the rename failed.  Never replaces an existing file.
    static std::string SetAside(const std::string& path, std::string_view label = "damaged");
    // fsync of a folder; false (reason in `error`) when it cannot be opened or synced.
    static bool SyncDirectory(const std::string& dir, std::string* error = nullptr);
    // Removes the regular files "<path>.tmp" and "<path>.tmp-*" (temporaries of cut-short writes).
    // Only safe when no other process can be writing them.
    static void RemoveTemporaries(const std::string& path);
    // True for a temporary's file name of any file: "<name>.tmp" or "<name>.tmp-<suffix>".
    static bool IsTemporaryName(std::string_view fileName);
    // A short random text (hex) for names that must not collide with any other run's, forked
    // children's included; straight from the kernel.
    static std::string UniqueSuffix();

    // Test hooks: each returns an errno value to fail with (0: no fault) for opening `path` to
    // read it, for syncing the folder `dir`, and for writing the new content of `path` (ENOSPC
    // plays a full disk: the temporary is made, the write fails, the temporary is removed and the
    // old file stays).  May be called from the store writer's thread.
    struct Faults {
        std::function<int(const std::string& path)> openForRead;
        std::function<int(const std::string& dir)> syncFolder;
        std::function<int(const std::string& path)> write;
    };
    static void SetFaultsForTests(Faults faults);

    // A tag over the payload, as raw bytes.
    using TagFunction = std::function<std::string(std::string_view payload)>;
    static std::string Sha256Tag(std::string_view payload);

    static std::string Seal(std::string_view magic, std::string_view payload, const TagFunction& tag = Sha256Tag);
    // Checks the envelope and its tag; on success `payload` holds the content.  `why` names the fault
    // (kTagMismatch when the envelope is intact but the tag is wrong).
    static bool Open(std::string_view magic, std::string_view file, std::string& payload, std::string& why,
                     const TagFunction& tag = Sha256Tag);
};

class GuardedFile {
public:
    // `what` names the file in log messages (e.g. "PlayerPrefs").  The tag function must stay valid
    // for the object's life.  `wrongKeyMessage`, for keyed tags, says what it means when every copy
    // is intact but fails its tag (empty: that counts as damage).
    GuardedFile(std::string path, std::string magic, std::string what, AtomicFile::TagFunction tag = AtomicFile::Sha256Tag,
                std::string wrongKeyMessage = {});

    enum class LoadStatus {
        Fresh,       // neither the file nor a copy exists
        Loaded,      // the main file was good
        Recovered,   // the main file was missing, damaged or unreadable; the last good copy was used
        Lost,        // every existing copy was damaged (set aside); start empty
        WrongKey,    // every existing copy failed its keyed tag (set aside); start empty
        Unreadable,  // a copy that might hold the values could not be read (left in place); start empty
    };
    // Reads, verifies and hands the payload to `accept`, which parses it and returns false (with a
    // reason) when it cannot use it; a refused payload counts as damage.  `accept` must leave its
    // target empty on refusal.  Every fault is logged here.
    using Accept = std::function<bool(std::string_view payload, std::string& why)>;
    LoadStatus Load(const Accept& accept);

    // A save, sealed on the calling thread, to be written anywhere (see Write).
    struct SaveJob {
        std::string path;
        std::string copyPath;  // empty: the copy is not written
        std::string bytes;
    };
    struct SaveResult {
        bool landed = false;
        std::string error;    // why it did not land
        std::string warning;  // landed, but: folder not synced, copy not updated
    };
    // Why saving would overwrite a file that could not be read at load (empty: saving is allowed).
    const std::string& saveRefusal() const { return saveRefusal_; }
    // The largest file Load reads (AtomicFile::kReadLimit unless set); a larger one is unreadable.
    void SetReadLimit(size_t bytes) { readLimit_ = bytes; }
    SaveJob PrepareSave(std::string_view payload) const;
    // Writes the main file, then the copy.  Safe on any thread: it touches only the job.
    static SaveResult Write(const SaveJob& job);
    // PrepareSave and Write in one.  False (reason in `error`) when it did not land or is refused.
    bool Save(std::string_view payload, std::string* error = nullptr);

    const std::string& path() const { return path_; }
    std::string backupPath() const { return path_ + ".bak"; }

private:
    enum class Check { Good, Missing, Damaged, WrongTag, Unreadable };
    Check Examine(const std::string& file, const Accept& accept, std::string& raw, std::string& why) const;
    void SetAsideDamaged(const std::string& file, const std::string& why) const;
    void SetAsideWrongKey(const std::string& main, Check mainCheck, const std::string& copy, Check copyCheck) const;
    void ReportUnreadable(const std::string& file, const std::string& why, bool isMain);

    std::string path_;
    std::string magic_;
    std::string what_;
    AtomicFile::TagFunction tag_;
    std::string wrongKeyMessage_;
    std::string saveRefusal_;
    bool copyBlocked_ = false;
    size_t readLimit_ = AtomicFile::kReadLimit;
};

}  // namespace engine
