#pragma once
// AdventureDataManager: the adventure event's data.  Interim: the event catalogue is not built
// yet.  What the play scene reads already works from the saved values: the free-undo window left
// (from the saved expiry time and trusted time) and the selected level of the current stage.
#include "Singleton.h"
#include "engine/DateTime.h"

class AdventureDataManager : public Singleton<AdventureDataManager> {
public:
    // Time left of the free-undo reward; zero when it has run out or never ran.
    engine::TimeSpan AdventureRewardFreeUndoLeftTime() const;
    // The level of the current stage being played (1-based): the next one not yet won.
    int SelectAdventureLevel() const;
};
