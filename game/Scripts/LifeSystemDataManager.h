#pragma once
// LifeSystemDataManager: the rules of lives over the two saved values `DataManager::LiveHeartNum`
// and `DataManager::LiveHeartNextFreeTime`.  It keeps no state of its own; every operation is
// static.  Registering the service links its claim to DataManager, which runs it at its first
// frame and on every 200 ms tick.
//
//   - At most 5 lives; one comes back every 30 minutes of trusted time until the count is full.
//   - A claim grants nothing while a server-time synchronisation runs or after one failed, and
//     nothing while trusted time is earlier than the due time (a clock moved back waits).
//   - Spending at 0 does nothing; spending the first life of a full set starts the 30-minute
//     schedule; spending below 5 leaves the due time alone.
//   - A saved count outside 0..5 (a damaged save) is read as the nearest bound.
//
//   LifeSystemDataManager::ConsumeLiveHearts();             // 5 -> 4, next life due in 30 min
//   LifeSystemDataManager::LiveHeartNextFreeTimeStr();      // "29:59", "Full" or "Asyncing"
#include <string>

#include "Scripts/Singleton.h"
#include "engine/DateTime.h"

class LifeSystemDataManager : public Singleton<LifeSystemDataManager> {
public:
    static constexpr int MAX_LIVE_HEART_NUM = 5;
    static engine::TimeSpan FREE_LIVE_HEART_CLAIM_INTERVAL() { return engine::TimeSpan::FromMinutes(30); }

    // The saved count, read within 0..MAX_LIVE_HEART_NUM.
    static int LiveHeartNum();
    static bool IsLiveHeartArriveMax() { return LiveHeartNum() > MAX_LIVE_HEART_NUM - 1; }
    // Trusted time is usable: the last synchronisation succeeded and none is running.
    static bool IsTrustedTimeReady();

    static void ClaimFreeLiveHearts();
    static void ConsumeLiveHearts();
    // Adds n lives at once (rewards and purchases), never beyond the maximum; the due time stays.
    static void AddLiveHearts(int n);

    static std::string LiveHeartNextFreeTimeStr();
    // "Classic 37", "Adventure 2-1-4".
    static std::string GetTitleText();

protected:
    void OnSingletonAwake() override;
};
