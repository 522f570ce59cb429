#pragma once
// The cloud backend's wrapper.  For now it holds the backend's readiness flag and the server-time
// call; start-up, sign-in, remote configuration and analytics join it with the backend work.
#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "Scripts/AppWindow.h"
#include "Scripts/Singleton.h"
#include "engine/Routine.h"

class FirebaseManager : public Singleton<FirebaseManager> {
public:
    bool IsInitialized() const { return isInitialized; }
    void SetIsInitialized(bool v) { isInitialized = v; }

    // Calls "getServerTime" and ends by calling exactly one of the two actions: onSuccess with the
    // server time in Unix milliseconds, or onError with "Firebase not loaded", "TimeOut",
    // "Invalid data", or the failure's message ("Unknown Error" when it has none, as a cancelled
    // call).  Waits at most timeoutSeconds of scaled time.
    engine::Routine CallGetServerTimeCoroutine(float timeoutSeconds, std::function<void(int64_t)> onSuccess,
                                               std::function<void(const std::string&)> onError);

    // Play events and window reports.  Interim: the analytics queue is not built yet; each call
    // is kept in `playEvents` (oldest first) as its event name, with the booster or window after
    // a colon, and sent nowhere.
    void LogLevelStart() { playEvents.push_back("level_start"); }
    void LogLevelWon() { playEvents.push_back("level_won"); }
    void LogLevelRestartTap() { playEvents.push_back("level_restart_tap"); }
    void LogHintTap() { playEvents.push_back("hint_tap"); }
    void LogBoosterUse(const std::string& booster) { playEvents.push_back("booster_use:" + booster); }
    void ReportWindowOpen(AppWindow::Name name) { playEvents.push_back("window_open:" + std::to_string(static_cast<int>(name))); }
    void ReportWindowClose(AppWindow::Name name) { playEvents.push_back("window_close:" + std::to_string(static_cast<int>(name))); }
    std::vector<std::string> playEvents;

protected:
    void Start() override;

private:
    bool isInitialized = false;
};
