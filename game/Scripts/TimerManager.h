#pragma once
// Trusted time: the device clock corrected by the server time measured at the last successful
// synchronisation, plus the stored debug offset; the synchronisation with the backend; and the
// 200 ms tick that drives every timed rule.
#include <cstdint>
#include <string>

#include "Scripts/Singleton.h"
#include "engine/DateTime.h"
#include "engine/Event.h"
#include "engine/Routine.h"

class TimerManager : public Singleton<TimerManager> {
public:
    static constexpr float COUNT_DOWN_INTERVAL = 0.2f;

    // Subscribers of the 200 ms tick, called in the order they were added.
    engine::Event<> On200MsTimerAction;
    // One-shot subscribers of the next successful synchronisation.
    engine::Event<> DelegateOnSyncSuccess;
    // Subscribers of every failed synchronisation; never cleared.
    engine::Event<> DelegateOnSyncError;

    // Trusted now (device-local kind) and its date.
    engine::DateTime CurrentTime() const;
    engine::DateTime CurrentDay() const;

    bool IsInSync() const { return isInSync; }
    bool IsSyncSuccess() const { return isSyncSuccess; }
    bool IsSynced() const { return isSynced; }

    // Starts a server-time request unless one is in flight; the trigger only labels the caller.
    void StartSyncWithServer(const std::string& trigger);
    void OnSyncSuccess(int64_t serverTimestamp);
    void OnSyncError(const std::string& error);

    // The device clock now, as Unix milliseconds.
    static int64_t LocalTimeToUnixTimeMilliseconds();
    // 1970-01-01 UTC plus the milliseconds, as device-local time.
    static engine::DateTime UnixTimeStampToDateTime(int64_t timestampMs);

protected:
    void OnSingletonAwake() override {}
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine On200MsTimer();
    void RecordFirstOpen();

    engine::RoutineHandle on200MsTimerCoroutine;
    int64_t serverTimeAtSync = 0;
    int64_t localTimeAdSync = 0;
    bool isInSync = false;
    bool isSyncSuccess = false;
    bool isSynced = false;
    engine::RoutineHandle syncCoroutine;
};
