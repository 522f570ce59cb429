#include "Scripts/TimerManager.h"

#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "engine/Clock.h"
#include "engine/Time.h"

using engine::DateTime;

int64_t TimerManager::LocalTimeToUnixTimeMilliseconds() { return engine::Clock::UtcNow().ToUnixTimeMilliseconds(); }

DateTime TimerManager::UnixTimeStampToDateTime(int64_t timestampMs) {
    return DateTime::FromUnixTimeMilliseconds(timestampMs).ToLocalTime();
}

DateTime TimerManager::CurrentTime() const {
    int64_t ms = LocalTimeToUnixTimeMilliseconds();
    if (isSyncSuccess) {
        // The plain difference of the two clocks when the answer arrived; saturating, so a wild
        // server value can never overflow.
        int64_t diff = 0;
        if (__builtin_sub_overflow(serverTimeAtSync, localTimeAdSync, &diff)) diff = serverTimeAtSync > 0 ? INT64_MAX : INT64_MIN;
        if (__builtin_add_overflow(ms, diff, &ms)) ms = diff > 0 ? INT64_MAX : INT64_MIN;
    }
    DateTime t = UnixTimeStampToDateTime(ms);
    return t + DataManager::Instance().TimeOffset();
}

DateTime TimerManager::CurrentDay() const { return CurrentTime().Date(); }

void TimerManager::StartSyncWithServer(const std::string& /*trigger*/) {
    if (isInSync) return;  // the request in flight serves this caller too
    isSynced = true;
    isInSync = true;
    if (syncCoroutine) StopCoroutine(syncCoroutine);
    syncCoroutine = StartCoroutine(FirebaseManager::Instance().CallGetServerTimeCoroutine(
        3.f, [this](int64_t ts) { OnSyncSuccess(ts); }, [this](const std::string& e) { OnSyncError(e); }));
}

void TimerManager::OnSyncSuccess(int64_t serverTimestamp) {
    serverTimeAtSync = serverTimestamp;
    localTimeAdSync = LocalTimeToUnixTimeMilliseconds();
    isInSync = false;
    isSyncSuccess = true;
    // Call the one-shot subscribers as they stood; any added while they run wait for the next success.
    engine::Event<> due = std::move(DelegateOnSyncSuccess);
    DelegateOnSyncSuccess.Clear();
    due.Invoke();
}

void TimerManager::OnSyncError(const std::string& /*error*/) {
    isInSync = false;
    isSyncSuccess = false;
    DelegateOnSyncError.Invoke();
}

void TimerManager::Start() {
    DelegateOnSyncSuccess.Add(this, &TimerManager::RecordFirstOpen);
    on200MsTimerCoroutine = StartCoroutine(On200MsTimer());
}

void TimerManager::RecordFirstOpen() {
    auto& data = DataManager::Instance();
    if (data.FirstOpenTime() == DateTime::MinValue()) {
        data.SetFirstOpenTime(CurrentTime());
        data.SetIsAdventureThemeSwapEnable(true);
    }
}

void TimerManager::OnApplicationPause(bool paused) {
    // Before the backend has started there is nothing to ask; its start-up synchronises itself.
    if (!paused && FirebaseManager::isInstanceAlive() && FirebaseManager::Instance().IsInitialized())
        StartSyncWithServer("Pause Resume");
}

engine::Routine TimerManager::On200MsTimer() {
    for (;;) {
        co_await engine::WaitForSeconds{COUNT_DOWN_INTERVAL};
        On200MsTimerAction.Invoke();
    }
}
