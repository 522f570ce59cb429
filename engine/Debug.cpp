#include "engine/Debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/Application.h"
#include "engine/AtomicFile.h"

namespace engine {
namespace {

// The open log file and its rotation.
class LogFile {
public:
    ~LogFile() { Close(); }

    bool Open(const std::string& path, std::string* error) {
        Close();
        path_ = path;
        if (path.empty()) return true;
        if (!Reopen(error)) {
            path_.clear();
            return false;
        }
        return true;
    }

    void SetLimit(size_t bytes) { limit_ = bytes; }

    void Append(const std::string& line) {
        if (fd_ < 0) return;
        if (size_ > 0 && size_ + line.size() > limit_) Rotate();
        if (fd_ < 0) return;
        const char* p = line.data();
        size_t left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // a full disk: nothing sensible to report it to
            p += n;
            left -= static_cast<size_t>(n);
            size_ += static_cast<size_t>(n);
        }
    }

private:
    bool Reopen(std::string* error) {
        // Only a regular file of our own: never through a link, never a FIFO or device.
        std::string why;
        fd_ = AtomicFile::OpenRegular(path_, O_WRONLY | O_APPEND | O_CREAT, &why);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            if (error) *error = "cannot open the log file " + path_ + ": " + (fd_ < 0 ? why : std::strerror(errno));
            Close();
            return false;
        }
        size_ = static_cast<size_t>(st.st_size);
        return true;
    }

    // "log.txt" -> "log.1.txt"; a name without an extension gets ".1" at the end.
    std::string OldName(int n) const {
        const size_t slash = path_.rfind('/');
        const size_t dot = path_.rfind('.');
        const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
        const std::string tag = "." + std::to_string(n);
        return hasExt ? path_.substr(0, dot) + tag + path_.substr(dot) : path_ + tag;
    }

    void Rotate() {
        Close();
        for (int n = Debug::kKeptOldLogFiles; n > 1; --n) ::rename(OldName(n - 1).c_str(), OldName(n).c_str());
        ::rename(path_.c_str(), OldName(1).c_str());
        Reopen(nullptr);
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        size_ = 0;
    }

    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;
    size_t limit_ = Debug::kDefaultLogFileLimit;
};

struct LogState {
    std::mutex mutex;
    LogFile file;
    bool echo = true;
    bool capture = false;
    std::vector<LogEntry> captured;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Log: return "[log] ";
        case LogType::Warning: return "[warning] ";
        case LogType::Error: return "[error] ";
        case LogType::Exception: return "[exception] ";
    }
    return "";
}

std::tm LocalNow(int* millis) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    if (millis)
        *millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return tm;
}

}  // namespace

std::string Debug::Timestamp() {
    int ms = 0;
    const std::tm tm = LocalNow(&ms);
    char buf[40];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03d", ms);
    return buf;
}

void Debug::Write(LogType type, std::string_view message) {
    auto& s = State();
    std::string line = Timestamp();
    line += ' ';
    line += Prefix(type);
    line += message;
    line += '\n';
    std::lock_guard lock(s.mutex);
    if (s.echo) std::fwrite(line.data(), 1, line.size(), stderr);
    s.file.Append(line);
    if (s.capture) s.captured.push_back({type, std::string(message)});
}

void Debug::Log(std::string_view m) { Write(LogType::Log, m); }
void Debug::LogWarning(std::string_view m) { Write(LogType::Warning, m); }
void Debug::LogError(std::string_view m) { Write(LogType::Error, m); }
void Debug::LogException(std::string_view where, std::string_view what) {
    std::string line(where);
    line += ": ";
    line += what;
    Write(LogType::Exception, line);
}

void Debug::LogRunStart(std::string_view program) {
    const std::tm tm = LocalNow(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &tm);
    std::string line(program);
    line += " " + Application::buildDescription() + " started " + when + ", data folder " + Application::persistentDataPath();
    Log(line);
}

bool Debug::SetLogFile(const std::string& path, std::string* error) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.file.Open(path, error);
}
void Debug::SetLogFileLimit(size_t bytes) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.SetLimit(bytes);
}
void Debug::SetEchoToStderr(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}
void Debug::SetCapture(bool capture) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.capture = capture;
}
const std::vector<LogEntry>& Debug::Captured() { return State().captured; }
void Debug::ClearCaptured() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captured.clear();
}
bool Debug::CapturedContains(std::string_view text) {
    for (auto& e : State().captured)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}
bool Debug::CapturedContains(LogType type, std::string_view text) {
    for (auto& e : State().captured)
        if (e.type == type && e.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
