#pragma once
// The engine log: every line goes to stderr and to a log file in the data folder.
// Tests can capture lines instead (see Debug::Capture).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

struct LogEntry {
    LogType type;
    std::string message;
};

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // An exception that escaped a callback, routine or task.
    static void LogException(std::string_view where, std::string_view what);

    // Opens (appending) the log file; called by the front end once the data folder is known.
    static void SetLogFile(const std::string& path);
    // Stops echoing to stderr (tests keep their output quiet).
    static void SetEchoToStderr(bool echo);

    // Every line logged since the last ClearCaptured(), kept while capture is on.
    static void SetCapture(bool capture);
    static const std::vector<LogEntry>& Captured();
    static void ClearCaptured();
    // True if a captured line of the given type (any type when omitted) contains the text.
    static bool CapturedContains(std::string_view text);
    static bool CapturedContains(LogType type, std::string_view text);

private:
    static void Write(LogType type, std::string_view message);
};

}  // namespace engine
