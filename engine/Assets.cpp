/*
 * Turns asset names into file paths and reads whole assets into memory. ReadText gets its path
 * from Path, which first asks IsSafeName, so a refused name is logged and never reaches the file
 * system. The folder in force is one process-wide string: SetRoot replaces it, and each later call
 * reads it afresh through Root.
 */
#include "engine/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Debug.h"

namespace engine {
namespace {

std::string& RootOverride() {
    static std::string root;
    return root;
}

std::string Quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) q += c == '\0' ? std::string("\\0") : std::string(1, c);
    return q + "\"";
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// A descriptor closed on every way out.
struct Fd {
    // -1 means nothing was opened, and the destructor then closes nothing.
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string Assets::BuiltInRoot() {
#ifdef BALLSORT_ASSET_ROOT
    return BALLSORT_ASSET_ROOT;
#else
    return "assets";
#endif
}

// The built-in folder is worked out once, but the override is looked at on each call, so SetRoot
// takes effect at once and an empty override falls back.
const std::string& Assets::Root() {
    static std::string builtIn = BuiltInRoot();
    return RootOverride().empty() ? builtIn : RootOverride();
}

void Assets::SetRoot(const std::string& folder) { RootOverride() = folder; }

bool Assets::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // "<=" gives a trailing slash one more round: for "Maps/" (size 5) start becomes 5, the last
    // part is empty and the name is refused. With "a/b" start ends at 4, past the size of 3.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string Assets::Path(std::string_view name) {
    if (!IsSafeName(name)) {
        Debug::LogError("Assets: refused the name " + Quoted(name) + ": asset names are relative paths inside " + Root() +
                        " without \"..\" or empty parts");
        return {};
    }
    namespace fs = std::filesystem;
    fs::path inRoot = fs::path(Root()) / std::string(name);
    constexpr std::string_view kFonts = "Fonts/";
    if (name.substr(0, kFonts.size()) == kFonts) {
        std::error_code ec;
        // An error while checking also counts as "not there", so the system folder is used:
        // "Fonts/DejaVuSans.ttf" loses its "Fonts/" and becomes a file directly in
        // kSystemFontFolder.
        if (!fs::exists(inRoot, ec)) return (fs::path(kSystemFontFolder) / std::string(name.substr(kFonts.size()))).string();
    }
    return inRoot.string();
}

bool Assets::ReadText(std::string_view name, std::string& out, std::string* error) {
    const std::string path = Path(name);
    if (path.empty()) return Fail(error, "the asset name " + Quoted(name) + " is refused");
    Fd f;
    // Non-blocking so that a FIFO in the folder cannot hang the game; regular files ignore it.
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (f.fd < 0) {
        const int e = errno;
        if (e == ENOENT) return Fail(error, "the asset " + std::string(name) + " is missing (looked for " + path + ")");
        return Fail(error, "cannot open the asset " + path + ": " + std::strerror(e));
    }
    struct stat st {};
    // Asking the open descriptor, not the path, ties the type and size to the very file that is
    // read below.
    if (::fstat(f.fd, &st) != 0) return Fail(error, "cannot read the asset " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Fail(error, "the asset " + path + " is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes)
        return Fail(error, "the asset " + path + " is too large (" + std::to_string(st.st_size) + " bytes)");
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error, "cannot read the asset " + path + ": " + std::strerror(errno));
        }
        // The size check above saw the file at one moment only; this one stops a file that grows
        // while it is read.
        if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) return Fail(error, "the asset " + path + " is too large");
        text.append(buf, static_cast<size_t>(n));
    }
    // The caller's string is touched only here, after the last possible failure.
    out = std::move(text);
    return true;
}

}  // namespace engine
