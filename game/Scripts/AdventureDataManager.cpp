#include "Scripts/AdventureDataManager.h"

#include "Scripts/DataManager.h"
#include "Scripts/TimerManager.h"

engine::TimeSpan AdventureDataManager::AdventureRewardFreeUndoLeftTime() const {
    const engine::TimeSpan left =
        DataManager::Instance().AdventureRewardFreeUndoExpireTime() - TimerManager::Instance().CurrentTime();
    return left > engine::TimeSpan::Zero() ? left : engine::TimeSpan::Zero();
}

int AdventureDataManager::SelectAdventureLevel() const {
    return static_cast<int>(DataManager::Instance().AdventureLevelList().size()) + 1;
}
