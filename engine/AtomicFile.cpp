#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "engine/Crypto.h"
#include "engine/Debug.h"

namespace engine {
namespace {

std::string ErrnoText(const char* step, const std::string& path) {
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

std::string ParentFolder(const std::string& path) {
    std::filesystem::path p(path);
    auto parent = p.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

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

bool Exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool AtomicFile::Write(const std::string& path, std::string_view data, std::string* error) {
    const std::string tmp = path + ".tmp";
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(ErrnoText("cannot create", tmp));
    if (!WriteAll(fd, data)) {
        std::string why = ErrnoText("cannot write", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    // Unbuffered writes: nothing to flush in user space; fsync pushes the data to the device.
    if (::fsync(fd) != 0) {
        std::string why = ErrnoText("cannot sync", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::close(fd) != 0) {
        std::string why = ErrnoText("cannot close", tmp);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = ErrnoText("cannot rename", tmp);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (!SyncDirectory(ParentFolder(path))) return fail(ErrnoText("cannot sync the folder of", path));
    return true;
}

AtomicFile::ReadStatus AtomicFile::Read(const std::string& path, std::string& out, std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        if (error) *error = ErrnoText("cannot open", path);
        return ReadStatus::Failed;
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = ErrnoText("cannot read", path);
            ::close(fd);
            out.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

std::string AtomicFile::SetAside(const std::string& path) {
    for (int n = 1; n < 100000; ++n) {
        std::string target = path + ".damaged-" + std::to_string(n);
        if (Exists(target)) continue;
        if (::rename(path.c_str(), target.c_str()) != 0) return {};
        SyncDirectory(ParentFolder(path));
        return target;
    }
    return {};
}

bool AtomicFile::SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string AtomicFile::Sha256Tag(std::string_view payload) { return crypto::Sha256(payload); }

std::string AtomicFile::Seal(std::string_view magic, std::string_view payload, const TagFunction& tag) {
    std::string out;
    const std::string hex = crypto::ToHex(tag(payload));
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
    if (file.size() < magic.size() + 1 || file.substr(0, magic.size()) != magic || file[magic.size()] != '\n')
        return fail("unknown format");
    std::string_view rest = file.substr(magic.size() + 1);
    constexpr std::string_view kLength = "length ";
    if (rest.substr(0, kLength.size()) != kLength) return fail("truncated header");
    rest.remove_prefix(kLength.size());
    size_t eol = rest.find('\n');
    if (eol == std::string_view::npos || eol == 0 || eol > 20) return fail("truncated header");
    size_t length = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + eol, length);
    if (ec != std::errc() || end != rest.data() + eol) return fail("bad length");
    rest.remove_prefix(eol + 1);
    if (rest.size() < length) return fail("truncated");
    std::string_view body = rest.substr(0, length);
    rest.remove_prefix(length);
    constexpr std::string_view kTag = "\ntag ";
    if (rest.size() < kTag.size() || rest.substr(0, kTag.size()) != kTag) return fail("truncated");
    rest.remove_prefix(kTag.size());
    if (rest.empty() || rest.back() != '\n') return fail("truncated");
    rest.remove_suffix(1);
    std::string stored;
    if (!crypto::FromHex(rest, stored)) return fail("bad tag");
    const std::string expected = tag(body);
    if (expected.empty() || !crypto::ConstantTimeEquals(stored, expected)) return fail("checksum mismatch");
    payload.assign(body);
    return true;
}

GuardedFile::GuardedFile(std::string path, std::string magic, std::string what, AtomicFile::TagFunction tag)
    : path_(std::move(path)), magic_(std::move(magic)), what_(std::move(what)), tag_(std::move(tag)) {}

GuardedFile::Check GuardedFile::TryFile(const std::string& file, const Accept& accept, std::string& raw) {
    std::string error;
    auto status = AtomicFile::Read(file, raw, &error);
    if (status == AtomicFile::ReadStatus::Missing) return Check::Missing;
    std::string why;
    if (status == AtomicFile::ReadStatus::Failed) {
        why = error;
    } else {
        std::string payload;
        if (AtomicFile::Open(magic_, raw, payload, why, tag_) && accept(payload, why)) return Check::Good;
    }
    std::string aside = AtomicFile::SetAside(file);
    Debug::LogError(what_ + ": " + file + " is damaged (" + why + "); " +
                    (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside));
    return Check::Damaged;
}

GuardedFile::LoadStatus GuardedFile::Load(const Accept& accept) {
    // A temporary left by a write that was cut short holds nothing we need.
    ::unlink((path_ + ".tmp").c_str());
    ::unlink((backupPath() + ".tmp").c_str());
    std::string raw;
    Check main = TryFile(path_, accept, raw);
    if (main == Check::Good) return LoadStatus::Loaded;

    const std::string bak = backupPath();
    std::string bakRaw;
    Check copy = TryFile(bak, accept, bakRaw);
    if (copy == Check::Good) {
        Debug::LogWarning(what_ + ": " + (main == Check::Missing ? "the file was missing" : "the file was damaged") +
                          "; using the last good copy " + bak);
        // Put the good copy back in place so that the next run loads it directly.
        std::string error;
        if (!AtomicFile::Write(path_, bakRaw, &error)) Debug::LogError(what_ + ": " + error);
        return LoadStatus::Recovered;
    }
    if (main == Check::Missing && copy == Check::Missing) return LoadStatus::Fresh;
    if (main == Check::Damaged && copy == Check::Missing)
        Debug::LogError(what_ + ": no good copy of " + path_ + " is left; starting empty");
    else if (copy == Check::Damaged)
        Debug::LogError(what_ + ": the last good copy of " + path_ + " is damaged too; starting empty");
    return LoadStatus::Lost;
}

bool GuardedFile::Save(std::string_view payload, std::string* error) {
    const std::string sealed = AtomicFile::Seal(magic_, payload, tag_);
    if (!AtomicFile::Write(path_, sealed, error)) return false;
    std::string copyError;
    if (!AtomicFile::Write(backupPath(), sealed, &copyError))
        Debug::LogWarning(what_ + ": the last good copy was not updated: " + copyError);
    return true;
}

}  // namespace engine
