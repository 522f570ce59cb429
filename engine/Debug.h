#pragma once
// The engine log: every line goes to stderr and to a log file in the data folder, each starting
// with the local time to the millisecond:
//     2025-06-01 10:11:12.345 [warning] MapManager: level 12 has no tubes
// A run opens with LogRunStart's line (time, zone, build, data folder).  The file is kept small:
// once a line would take it past the size limit (1 MiB), log.txt becomes log.1.txt, an older
// log.1.txt becomes log.2.txt, and a fresh log.txt begins; older files go.  A line that cannot be
// written whole (a full disk) leaves nothing of itself in the file (see RotatingFile).
// Tests can capture lines instead (see Debug::SetCapture); captured lines carry no time.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RotatingFile.h"

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

struct LogEntry {
    LogType type;
    std::string message;
};

class Debug {
public:
    static constexpr size_t kDefaultLogFileLimit = RotatingFile::kDefaultLimit;
    static constexpr int kKeptOldLogFiles = RotatingFile::kKeptOldFiles;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // An exception that escaped a callback, routine or task.
    static void LogException(std::string_view where, std::string_view what);

    // The first line of a run: "<program> <build> started <date time zone>, data folder <folder>".
    static void LogRunStart(std::string_view program);

    // Opens (appending) the log file, or closes it for an empty path; called by the front end
    // once the data folder is known.  False, with the reason in `error`, when it cannot be opened
    // (the log then goes to stderr only).
    static bool SetLogFile(const std::string& path, std::string* error = nullptr);
    // Size at which the file is rotated (tests make it small).
    static void SetLogFileLimit(size_t bytes);
    // Stops echoing to stderr (tests keep their output quiet).
    static void SetEchoToStderr(bool echo);

    // Every line logged since the last ClearCaptured(), kept while capture is on.
    static void SetCapture(bool capture);
    static const std::vector<LogEntry>& Captured();
    static void ClearCaptured();
    // True if a captured line of the given type (any type when omitted) contains the text.
    static bool CapturedContains(std::string_view text);
    static bool CapturedContains(LogType type, std::string_view text);

    // The local time as the log writes it, "2025-06-01 10:11:12.345": now, or at `when` (any time,
    // also before 1970).
    static std::string Timestamp();
    static std::string Timestamp(std::chrono::system_clock::time_point when);

private:
    static void Write(LogType type, std::string_view message);
};

}  // namespace engine
