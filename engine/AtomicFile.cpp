/*
 * Replaces small files atomically, wraps payloads in a tagged envelope, and loads and saves files
 * that have a backup copy. A save seals the payload in PrepareSave, then writes it to the main
 * file and after that to the copy, each through a synced temporary and a rename. A load examines
 * the main file, falls back to the copy, and decides from the pair of results what to set aside,
 * repair or leave alone. What Load finds unreadable is remembered in saveRefusal_ and
 * copyBlocked_, which limit later saves, so Load has to come before the first save.
 */
#include "engine/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/Crypto.h"
#include "engine/DataFolderLock.h"
#include "engine/Debug.h"

namespace engine {
namespace {

// The default argument reads errno at the moment of the call. A caller that makes other system
// calls first has to save errno and pass it in, as OpenRegular does.
std::string ErrnoText(const char* step, const std::string& path, int error = errno) {
    return std::string(step) + " " + path + ": " + std::strerror(error);
}

// A bare file name has an empty parent, which could not be opened as a folder; "." stands for the
// same place.
std::string ParentFolder(const std::string& path) {
    std::filesystem::path p(path);
    auto parent = p.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// One write may take only part of the data, so the loop goes on from `done`. On failure errno is
// left as write set it, for the caller's message.
bool WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

struct FaultState {
    // Checked first, so that without faults no lock is taken (a forked child could inherit one
    // held by the writer thread).
    std::atomic<bool> any{false};
    std::mutex mutex;
    AtomicFile::Faults faults;
};
FaultState& Faults() {
    static FaultState* f = new FaultState();  // used by the writer thread until the very end
    return *f;
}
// The errno a test asked for (0: none).
template <class Member>
int InjectedFault(Member member, const std::string& path) {
    auto& f = Faults();
    if (!f.any.load(std::memory_order_acquire)) return 0;
    std::function<int(const std::string&)> hook;
    {
        // The hook is copied under the lock and called after it is released, so a slow hook holds
        // up nobody and SetFaultsForTests can replace the original while the copy runs.
        std::lock_guard lock(f.mutex);
        hook = f.faults.*member;
    }
    return hook ? hook(path) : 0;
}

std::string RandomSuffix() {
    // Straight from the kernel: this runs on the store writer's thread, also while the process
    // exits, so it must not depend on a library that tears itself down at exit; and a forked
    // child shares no generator state with its parent.
    unsigned char bytes[6];
    // GRND_NONBLOCK makes the call fail rather than wait when the kernel has no random data ready
    // yet; the process id and a counter then serve instead, as in "4711-0". Normally the six bytes
    // give twelve hex digits.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Uniqueness is all that matters here (O_EXCL settles collisions).
        static std::atomic<unsigned> counter{0};
        return std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }
    return crypto::ToHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// A fresh temporary of our own beside `path`.  A name already taken (a stale file, a folder, a link)
// is passed over for another.
int CreateTemporary(const std::string& path, unsigned mode, std::string& tmp, std::string& error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmp = path + ".tmp-" + RandomSuffix();
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        // Only a taken name is worth another try. Other errors, such as a missing folder or no
        // permission, would come back for each new name.
        if (errno != EEXIST) break;
    }
    error = ErrnoText("cannot create", tmp);
    return -1;
}

// What lies at `path` when it is no regular file, as the end of a sentence ("is a FIFO"); empty for a
// regular file or nothing at all.
std::string NonRegularKind(const std::string& path) {
    struct stat st{};
    // lstat looks at a link itself and not at its target, so a link is reported even when it leads
    // to a regular file. A failed lstat also gives an empty answer and leaves the error to the
    // caller's own open or create.
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISLNK(st.st_mode)) return "is a symbolic link (links are not followed)";
    if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
    return "is not a regular file";
}

// Renames without replacing: false with EEXIST when the target is taken.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors mean that the exclusive rename is not supported here. Any other error is
    // final, and errno tells SetAside whether the name was merely taken.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot rename exclusively: check first (the data-folder lock keeps other
    // instances away).
    struct stat st{};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

void AtomicFile::SetFaultsForTests(Faults faults) {
    auto& f = engine::Faults();
    std::lock_guard lock(f.mutex);
    // The hooks are tested before the move below empties them. The flag is set while the mutex is
    // held, so a thread that sees it early waits in InjectedFault until the new hooks are in
    // place.
    f.any.store(faults.openForRead || faults.write || faults.syncFolder, std::memory_order_release);
    f.faults = std::move(faults);
}

bool AtomicFile::Write(const std::string& path, std::string_view data, std::string* error, std::string* warning,
                       unsigned mode) {
    if (warning) warning->clear();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // A rename would put the new file in place of a link or FIFO without complaint, so the check
    // has to come before anything is created.
    if (std::string kind = NonRegularKind(path); !kind.empty()) return fail(path + " " + kind + "; it is left as it is");
    std::string tmp, why;
    int fd = CreateTemporary(path, mode, tmp, why);
    if (fd < 0) return fail(why);
    // The reason is built first because close and unlink may change errno. `open` is false once
    // close has been called: even a failed close gives up the descriptor on Linux, and its number
    // may already belong to another thread's file.
    auto abandon = [&](const char* step, bool open) {
        std::string reason = ErrnoText(step, tmp);
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        return fail(reason);
    };
    if (int injected = InjectedFault(&Faults::write, path)) {
        // Setting errno sends an injected fault down the same path as a real failed write,
        // including the removal of the temporary.
        errno = injected;
        return abandon("cannot write", true);
    }
    if (!WriteAll(fd, data)) return abandon("cannot write", true);
    // Unbuffered writes: nothing to flush in user space; fsync pushes the data to the device.
    if (::fsync(fd) != 0) return abandon("cannot sync", true);
    if (::close(fd) != 0) return abandon("cannot close", false);
    // The rename comes after fsync so that the name never points to content that has not reached
    // the device. Until this call succeeds, the old file is still whole under its own name.
    if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("cannot rename", false);
    // The new content is in place from here on: a failing folder sync is worth a warning only.
    std::string syncError;
    if (!SyncDirectory(ParentFolder(path), &syncError) && warning)
        *warning = "the folder could not be synced (" + syncError + "), so the save may not survive a power cut";
    return true;
}

int AtomicFile::OpenRegular(const std::string& path, int flags, std::string* error, unsigned mode) {
    int fd = -1;
    // The access mode is a small number and not a set of bits, and O_RDONLY is 0 on Linux, so it
    // has to be masked out and compared. Opens for writing skip the read fault.
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    if (int injected = reading ? InjectedFault(&Faults::openForRead, path) : 0) {
        errno = injected;
    } else {
        // O_NONBLOCK: opening a FIFO or a device must not wait; the check below refuses them.
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    }
    if (fd < 0) {
        // NonRegularKind may change errno, so it is saved here and put back before returning; Read
        // depends on it to tell a missing file from a failure. A link fails with ELOOP, and the
        // message then names the link instead.
        const int e = errno;
        std::string kind = e == ENOENT ? std::string() : NonRegularKind(path);
        if (error) *error = kind.empty() ? ErrnoText("cannot open", path, e) : path + " " + kind;
        errno = e;
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = errno;
        std::string kind = NonRegularKind(path);
        ::close(fd);
        if (error) *error = kind.empty() ? ErrnoText("cannot check", path, e) : path + " " + kind;
        // A folder can be opened for reading, so it is caught here and not by open. Neither value
        // is ENOENT, so Read reports a failure and not a missing file. After a failed fstat the
        // mode is still zero, which gives EINVAL.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    // F_SETFL replaces all the status flags at once, so the current ones are read first; otherwise
    // an O_APPEND asked for by the caller would be lost.
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

AtomicFile::ReadStatus AtomicFile::Read(const std::string& path, std::string& out, std::string* error, size_t limit) {
    out.clear();
    std::string openError;
    const int fd = OpenRegular(path, O_RDONLY, &openError);
    if (fd < 0) {
        // ENOTDIR means that a part of the path above the file is itself no folder, so no file can
        // exist there and it counts as missing.
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        if (error) *error = openError;
        return ReadStatus::Failed;
    }
    auto failed = [&](std::string why) {
        if (error) *error = std::move(why);
        ::close(fd);
        out.clear();
        return ReadStatus::Failed;
    };
    const auto tooLarge = [&] { return path + " is larger than " + std::to_string(limit) + " bytes; it is not read"; };
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        if (static_cast<unsigned long long>(st.st_size) > limit) return failed(tooLarge());
        out.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        // One byte past the limit tells a file that grew while it was read.
        const size_t want = std::min(sizeof buffer, limit + 1 - out.size());
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(ErrnoText("cannot read", path));
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > limit) return failed(tooLarge());
    }
    ::close(fd);
    return ReadStatus::Ok;
}

std::string AtomicFile::SetAside(const std::string& path, std::string_view label) {
    for (int n = 1; n < 100000; ++n) {
        std::string target = path + "." + std::string(label) + "-" + std::to_string(n);
        if (RenameNoReplace(path, target)) {
            // The result is ignored because the rename has already happened; a failed sync only
            // means that it may not survive a power cut.
            SyncDirectory(ParentFolder(path));
            return target;
        }
        // Only a taken number leads to the next one. If `path` itself is gone or the folder cannot
        // be written, each further number would fail in the same way.
        if (errno != EEXIST) return {};
    }
    return {};
}

bool AtomicFile::SyncDirectory(const std::string& dir, std::string* error) {
    if (int injected = InjectedFault(&Faults::syncFolder, dir)) {
        if (error) *error = std::strerror(injected);
        return false;
    }
    // Syncing the folder is what makes a rename in it durable; fsync on the file covers its
    // content but not its name.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok && error) *error = std::strerror(errno);
    ::close(fd);
    return ok;
}

void AtomicFile::RemoveTemporaries(const std::string& path) {
    const std::string folder = ParentFolder(path);
    const std::string prefix = std::filesystem::path(path).filename().string() + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        // For "scores.dat" this accepts "scores.dat.tmp" and "scores.dat.tmp-3f" but passes over
        // "scores.dat.tmpx". The backup's temporaries start with "scores.dat.bak" and do not
        // match, so Load makes a second call for them.
        if (name.size() != prefix.size() && name[prefix.size()] != '-') continue;
        const std::string full = folder + "/" + std::string(name);
        struct stat st{};
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
    }
    ::closedir(dir);
}

bool AtomicFile::IsTemporaryName(std::string_view name) {
    constexpr std::string_view kTmp = ".tmp";
    if (name.size() > kTmp.size() && name.substr(name.size() - kTmp.size()) == kTmp) return true;
    const size_t at = name.find(".tmp-");
    // 5 is the length of ".tmp-", and both a name before it and a suffix after it are required:
    // "a.tmp-3f" (1 + 5 < 8) counts, "a.tmp-" (1 + 5 = 6) does not.
    return at != std::string_view::npos && at > 0 && at + 5 < name.size();
}

std::string AtomicFile::UniqueSuffix() { return RandomSuffix(); }

std::string AtomicFile::Sha256Tag(std::string_view payload) { return crypto::Sha256(payload); }

std::string AtomicFile::Seal(std::string_view magic, std::string_view payload, const TagFunction& tag) {
    std::string out;
    const std::string hex = crypto::ToHex(tag(payload));
    // The 40 spare bytes cover the fixed text and the number: 8 for "\nlength ", up to 20 digits,
    // 1 newline, 5 for "\ntag " and 1 last newline, 35 in all.
    out.reserve(magic.size() + payload.size() + hex.size() + 40);
    out.append(magic);
    out += "\nlength ";
    out += std::to_string(payload.size());
    out += '\n';
    out.append(payload);
    out += "\ntag ";
    out += hex;
    out += '\n';
    return out;
}

bool AtomicFile::Open(std::string_view magic, std::string_view file, std::string& payload, std::string& why,
                      const TagFunction& tag) {
    payload.clear();
    auto fail = [&](const char* reason) {
        why = reason;
        return false;
    };
    if (file.empty()) return fail("empty file");
    // The size test comes first and keeps the index magic.size() in range. The newline has to
    // follow directly, so "SCORES 1" does not accept a file that starts with "SCORES 10".
    if (file.size() < magic.size() + 1 || file.substr(0, magic.size()) != magic || file[magic.size()] != '\n')
        return fail("unknown format");
    std::string_view rest = file.substr(magic.size() + 1);
    constexpr std::string_view kLength = "length ";
    if (rest.substr(0, kLength.size()) != kLength) return fail("truncated header");
    rest.remove_prefix(kLength.size());
    size_t eol = rest.find('\n');
    // The largest 64-bit length has 20 digits, so a longer field cannot be one that Seal wrote.
    if (eol == std::string_view::npos || eol == 0 || eol > 20) return fail("truncated header");
    size_t length = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + eol, length);
    // The number has to fill the whole field: "12x" parses as 12 but stops before the end and is
    // refused.
    if (ec != std::errc() || end != rest.data() + eol) return fail("bad length");
    rest.remove_prefix(eol + 1);
    // The payload is cut by its stated length and never by searching, so it may itself contain
    // newlines or "\ntag ". This check also has to come before `length` is used to cut.
    if (rest.size() < length) return fail("truncated");
    std::string_view body = rest.substr(0, length);
    rest.remove_prefix(length);
    constexpr std::string_view kTag = "\ntag ";
    if (rest.size() < kTag.size() || rest.substr(0, kTag.size()) != kTag) return fail("truncated");
    rest.remove_prefix(kTag.size());
    // The last newline is the final byte Seal writes, so a file without it was cut short, even if
    // the tag looks complete.
    if (rest.empty() || rest.back() != '\n') return fail("truncated");
    rest.remove_suffix(1);
    std::string stored;
    if (!crypto::FromHex(rest, stored)) return fail("bad tag");
    const std::string expected = tag(body);
    // A tag function that returns nothing counts as a mismatch, so an empty stored tag can never
    // match it. `payload` stays empty until this check has passed.
    if (expected.empty() || !crypto::ConstantTimeEquals(stored, expected)) return fail(kTagMismatch);
    payload.assign(body);
    return true;
}

// ---------------------------------------------------------------------------------------------

GuardedFile::GuardedFile(std::string path, std::string magic, std::string what, AtomicFile::TagFunction tag,
                         std::string wrongKeyMessage)
    : path_(std::move(path)),
      magic_(std::move(magic)),
      what_(std::move(what)),
      tag_(std::move(tag)),
      wrongKeyMessage_(std::move(wrongKeyMessage)) {}

// `raw` receives the sealed bytes as they are on disk, so that Load can put a good copy back
// without sealing it again. `accept` sees only a payload whose tag has matched.
GuardedFile::Check GuardedFile::Examine(const std::string& file, const Accept& accept, std::string& raw,
                                        std::string& why) const {
    std::string error;
    switch (AtomicFile::Read(file, raw, &error, readLimit_)) {
        case AtomicFile::ReadStatus::Missing: return Check::Missing;
        case AtomicFile::ReadStatus::Failed: why = error; return Check::Unreadable;
        case AtomicFile::ReadStatus::Ok: break;
    }
    std::string payload;
    // Without a wrong-key message a mismatch is plain damage, since an unkeyed checksum can fail
    // only because of the content.
    if (!AtomicFile::Open(magic_, raw, payload, why, tag_))
        return why == AtomicFile::kTagMismatch && !wrongKeyMessage_.empty() ? Check::WrongTag : Check::Damaged;
    return accept(payload, why) ? Check::Good : Check::Damaged;
}

void GuardedFile::SetAsideDamaged(const std::string& file, const std::string& why) const {
    std::string aside = AtomicFile::SetAside(file);
    Debug::LogError(what_ + ": " + file + " is damaged (" + why + "); " +
                    (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside));
}

void GuardedFile::SetAsideWrongKey(const std::string& main, Check mainCheck, const std::string& copy,
                                   Check copyCheck) const {
    std::string kept;
    for (const auto& [file, check] : {std::pair{main, mainCheck}, std::pair{copy, copyCheck}}) {
        if (check != Check::WrongTag) continue;
        std::string aside = AtomicFile::SetAside(file, "wrongkey");
        kept += (kept.empty() ? "" : " and ") + (aside.empty() ? file + " (could not be moved aside)" : aside);
    }
    Debug::LogError(what_ + ": " + wrongKeyMessage_ + ", so the saved values cannot be read; they are kept as " + kept +
                    " and the store starts empty");
}

// An unreadable main file makes Save refuse for the rest of the run. An unreadable copy only makes
// PrepareSave leave out the copy's path, so the main file is still saved.
void GuardedFile::ReportUnreadable(const std::string& file, const std::string& why, bool isMain) {
    Debug::LogError(what_ + ": " + why + "; the file is left as it is and is not saved over in this run");
    if (isMain) saveRefusal_ = file + " could not be read at start (" + why + ")";
    else copyBlocked_ = true;
}

GuardedFile::LoadStatus GuardedFile::Load(const Accept& accept) {
    // Both are worked out anew by each Load, so a file that has become readable can be saved
    // again.
    saveRefusal_.clear();
    copyBlocked_ = false;
    // With the folder locked, no other process can be writing our temporaries: clear what a
    // write cut short by a crash left behind.
    if (DataFolderLock::IsHeld(std::filesystem::path(path_).parent_path().string())) {
        AtomicFile::RemoveTemporaries(path_);
        AtomicFile::RemoveTemporaries(backupPath());
    }
    std::string raw, why;
    const Check main = Examine(path_, accept, raw, why);
    // The copy is not even opened when the main file is good, so a damaged copy goes unreported
    // until it is needed or replaced by the next save.
    if (main == Check::Good) return LoadStatus::Loaded;
    const std::string mainWhy = why;
    if (main == Check::Unreadable) ReportUnreadable(path_, mainWhy, true);

    const std::string bak = backupPath();
    std::string bakRaw;
    why.clear();
    const Check copy = Examine(bak, accept, bakRaw, why);
    if (copy == Check::Unreadable) ReportUnreadable(bak, why, false);
    if (copy == Check::Good) {
        // A good copy proves that the key is right, so a wrong tag on the main file is damage
        // here. It has to be moved away before the write below, which would otherwise replace it
        // and leave nothing to inspect.
        if (main == Check::Damaged || main == Check::WrongTag) SetAsideDamaged(path_, mainWhy);
        Debug::LogWarning(what_ + ": " +
                          (main == Check::Missing     ? "the file was missing"
                           : main == Check::Unreadable ? "the file could not be read"
                                                       : "the file was damaged") +
                          "; using the last good copy " + bak);
        if (main != Check::Unreadable) {
            // Put the good copy back in place so that the next run loads it directly.
            std::string error;
            // `accept` has already taken the values, so a failed repair is only logged and the
            // load still counts as recovered.
            if (!AtomicFile::Write(path_, bakRaw, &error)) Debug::LogError(what_ + ": " + error);
        }
        return LoadStatus::Recovered;
    }

    const bool mainKeyless = main == Check::WrongTag || main == Check::Missing;
    const bool copyKeyless = copy == Check::WrongTag || copy == Check::Missing;
    // The key is blamed only when at least one file fails its tag and the other does the same or
    // is missing. A wrong tag beside a damaged copy falls through: both are set aside as damaged
    // and the result is Lost.
    if (mainKeyless && copyKeyless && (main == Check::WrongTag || copy == Check::WrongTag)) {
        SetAsideWrongKey(path_, main, bak, copy);
        return LoadStatus::WrongKey;
    }
    if (main == Check::Damaged || main == Check::WrongTag) SetAsideDamaged(path_, mainWhy);
    if (copy == Check::Damaged || copy == Check::WrongTag) SetAsideDamaged(bak, why);
    // This comes before Lost because an unreadable file may still hold the values. With a damaged
    // main file and an unreadable copy, the main file is set aside and later saves write only the
    // main file.
    if (main == Check::Unreadable || copy == Check::Unreadable) return LoadStatus::Unreadable;
    if (main == Check::Missing && copy == Check::Missing) return LoadStatus::Fresh;
    Debug::LogError(what_ + ": no good copy of " + path_ + " is left; starting empty");
    return LoadStatus::Lost;
}

// The job owns its strings, so it can be written later on another thread. saveRefusal_ is not
// looked at here: a caller that passes the job to Write itself has to check saveRefusal() first,
// as Save does.
GuardedFile::SaveJob GuardedFile::PrepareSave(std::string_view payload) const {
    SaveJob job;
    job.path = path_;
    if (!copyBlocked_) job.copyPath = backupPath();
    job.bytes = AtomicFile::Seal(magic_, payload, tag_);
    return job;
}

GuardedFile::SaveResult GuardedFile::Write(const SaveJob& job) {
    SaveResult result;
    std::string warning;
    // The main file goes first and the copy is touched only once it has landed, so a crash or a
    // full disk at either step leaves at least one whole file.
    result.landed = AtomicFile::Write(job.path, job.bytes, &result.error, &warning);
    if (!result.landed) return result;
    // The warning is kept now because the second AtomicFile::Write clears the same string when it
    // starts.
    result.warning = warning;
    if (job.copyPath.empty()) return result;
    std::string copyError;
    if (!AtomicFile::Write(job.copyPath, job.bytes, &copyError, &warning))
        result.warning += (result.warning.empty() ? "" : "; ") + ("the last good copy was not updated: " + copyError);
    else if (result.warning.empty())
        result.warning = warning;
    return result;
}

bool GuardedFile::Save(std::string_view payload, std::string* error) {
    if (!saveRefusal_.empty()) {
        if (error) *error = saveRefusal_;
        return false;
    }
    // A save that landed returns true even with a warning, which goes to the log and not into
    // `error`; a copy that could not be updated is therefore no failure to the caller.
    SaveResult result = Write(PrepareSave(payload));
    if (!result.landed && error) *error = result.error;
    if (result.landed && !result.warning.empty()) Debug::LogWarning(what_ + ": saved, but " + result.warning);
    return result.landed;
}

}  // namespace engine
