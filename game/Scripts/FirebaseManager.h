#pragma once
// The cloud backend's wrapper.  For now it holds the backend's readiness flag and the server-time
// call; start-up, sign-in, remote configuration and analytics join it with the backend work.
#include <cstdint>
#include <functional>
#include <string>

#include "Singleton.h"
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

protected:
    void Start() override;

private:
    bool isInitialized = false;
};
