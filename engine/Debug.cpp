#include "engine/Debug.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::ofstream file;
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
}  // namespace

void Debug::Write(LogType type, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo) {
        std::cerr << Prefix(type) << message << '\n';
    }
    if (s.file.is_open()) {
        s.file << Prefix(type) << message << '\n';
        s.file.flush();
    }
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

void Debug::SetLogFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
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
