#pragma once
// What tests set on the play-scene driver that no tap leads to: an extra tube used up without
// joining the board, a move on record without a board, the rewarded stand-in switched.
#include "Scripts/ContainerCtrl.h"
#include "Scripts/ScenePlayManager.h"

struct ScenePlayManagerTestAccess {
    // As when the extra tube was used up: the driver no longer waits to bring one in.
    static void ForgetExtraTube(ScenePlayManager& d) { d.externalContainer = nullptr; }
    // One move on record, so HasMoved answers true.
    static void RecordMove(ScenePlayManager& d) { d.actionSaveList.push_back({}); }
    static void SetRewardedNonEmpty(ScenePlayManager& d, bool on) { d.isRewardedNonEmpty = on; }
    static int RestartCount(const ScenePlayManager& d) { return d.resetButtonPressTimes; }
};
