/*
 * Computes the lives balance from a saved count and due time, both held by DataManager, against
 * the clock of TimerManager. A claim walks the due time forward one interval per life granted, and
 * spending from a full set starts that schedule. The claim reaches DataManager as a function
 * pointer, so it is linked when the singleton awakes.
 */
#include "Scripts/LifeSystemDataManager.h"

#include <algorithm>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Saturating.h"
#include "engine/TextFormat.h"

using engine::DateTime;
using Mode = MapManager::GameMode;

void LifeSystemDataManager::OnSingletonAwake() { DataManager::FreeLiveHeartsClaimer = &LifeSystemDataManager::ClaimFreeLiveHearts; }

int LifeSystemDataManager::LiveHeartNum() {
    return std::clamp(DataManager::Instance().LiveHeartNum(), 0, MAX_LIVE_HEART_NUM);
}

bool LifeSystemDataManager::IsTrustedTimeReady() {
    const TimerManager& timer = TimerManager::Instance();
    return !timer.IsInSync() && timer.IsSyncSuccess();
}

void LifeSystemDataManager::ClaimFreeLiveHearts() {
    if (IsLiveHeartArriveMax() || !IsTrustedTimeReady()) return;
    DataManager& data = DataManager::Instance();
    int n = LiveHeartNum();
    DateTime due = data.LiveHeartNextFreeTime();
    const DateTime now = TimerManager::Instance().CurrentTime();
    const int before = n;
    // With 2 lives and a due time 65 minutes past, three lives are granted and the next due time
    // lies 25 minutes ahead. Stepping from the old due time, not from now, keeps the part of an
    // interval already waited.
    while (n < MAX_LIVE_HEART_NUM && now >= due) {
        due = due + FREE_LIVE_HEART_CLAIM_INTERVAL();
        ++n;
    }
    if (n == before) return;  // nothing came due: the saved values stay as they are
    data.SetLiveHeartNum(n);
    data.SetLiveHeartNextFreeTime(due);
}

void LifeSystemDataManager::ConsumeLiveHearts() {
    DataManager& data = DataManager::Instance();
    const int n = LiveHeartNum();
    if (n <= 0) return;
    // Below a full set an interval is already running, and restarting it would postpone the next
    // life.
    if (n == MAX_LIVE_HEART_NUM)
        data.SetLiveHeartNextFreeTime(TimerManager::Instance().CurrentTime() + FREE_LIVE_HEART_CLAIM_INTERVAL());
    data.SetLiveHeartNum(n - 1);
    // n is the count before spending, so 1 means the last life has just gone.
    if (n == 1) FirebaseManager::Instance().LogNoMoreLives();
}

void LifeSystemDataManager::AddLiveHearts(int n) {
    if (n <= 0) return;
    // The saturating sum keeps a huge n from overflowing before the cap applies; 3 lives plus 4
    // gives 5.
    DataManager::Instance().SetLiveHeartNum(std::min(engine::SaturatingAdd(LiveHeartNum(), n), MAX_LIVE_HEART_NUM));
}

std::string LifeSystemDataManager::LiveHeartNextFreeTimeStr() {
    if (IsLiveHeartArriveMax()) return "Full";
    if (!IsTrustedTimeReady()) return "Asyncing";
    const engine::TimeSpan span = DataManager::Instance().LiveHeartNextFreeTime() - TimerManager::Instance().CurrentTime();
    return engine::ClockText(span, engine::ClockForm::MinutesSeconds);  // a span past its end reads 00:00
}

std::string LifeSystemDataManager::GetTitleText() {
    DataManager& data = DataManager::Instance();
    switch (data.GameMode) {
        case Mode::GUIDE: return "Guide " + std::to_string(data.Level());
        case Mode::CLASSIC: return "Classic " + std::to_string(data.Level());
        case Mode::CHALLENGE: return "Challenge " + std::to_string(data.Level());
        case Mode::ADVENTURE:
            return "Adventure " + std::to_string(data.AdventureEvent()) + "-" + std::to_string(data.AdventureStage()) + "-" +
                   std::to_string(AdventureDataManager::Instance().SelectAdventureLevel());
    }
    return "Level " + std::to_string(data.Level());
}
