/*
 * Turns each message into one line with a local timestamp and a type prefix, then sends it to
 * stderr, a rotating file and an in-memory list, the last for tests. The logging calls all end in
 * Write, which builds the text first and then takes the mutex of one process-wide state. The
 * setters take the same mutex, so a change of file, limit, echo or capture falls between two
 * lines, not inside one.
 */
#include "engine/Debug.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/Application.h"
#include "engine/RotatingFile.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    RotatingFile file;
    bool echo = true;
    bool capture = false;
    std::vector<LogEntry> captured;
};
// Built on the first call, so logging works even from another file's static initialiser.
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

// The local calendar time of `when`, and its milliseconds (0 to 999).  Both round down, also
// before 1970, where the count since the epoch is negative: 1969-12-31 23:59:59.750 is 250 ms
// before it, which is second -1 and 750 ms, not second 0 and -250 ms.
std::tm LocalTime(std::chrono::system_clock::time_point when, int* millis) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Division truncates toward zero, so a negative remainder needs one second less: -1250 ms
    // gives -1 - 1 = -2 s and 750 ms, while -2000 ms has no remainder and stays -2 s and 0 ms.
    const auto secs = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    if (millis) *millis = static_cast<int>(ms - secs * 1000);
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    // Fills the caller's own tm; Write gets its timestamp before locking, so several threads can
    // be here at once.
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

std::string Debug::Timestamp() { return Timestamp(std::chrono::system_clock::now()); }

std::string Debug::Timestamp(std::chrono::system_clock::time_point when) {
    int ms = 0;
    const std::tm tm = LocalTime(when, &ms);
    char buf[40];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    // strftime's count leaves out the terminator, so the milliseconds overwrite it and follow the
    // seconds directly.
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
    // Keeps the bare message, without time, prefix or newline, so a search for "[error]" does not
    // match on the prefix.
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
    const std::tm tm = LocalTime(std::chrono::system_clock::now(), nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &tm);
    std::string line(program);
    line += " " + Application::buildDescription() + " started " + when + ", data folder " + Application::persistentDataPath();
    Log(line);
}

// Must not log while it holds the lock: Write takes the same non-recursive mutex. A failure is
// therefore reported through `error`, which is left untouched on success.
bool Debug::SetLogFile(const std::string& path, std::string* error) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (path.empty()) {
        s.file.Close();
        return true;
    }
    std::string why;
    if (s.file.Open(path, &why)) return true;
    if (error) *error = "cannot open the log file " + path + ": " + why;
    return false;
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
    // Turning capture off keeps the entries already stored; ClearCaptured drops them.
    s.capture = capture;
}
// Refers to the live list, so later captured lines or ClearCaptured change what the caller sees.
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
