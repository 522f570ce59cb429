#pragma once
// AdventureDataManager: the adventure event's data.  Interim: the event catalogue is not built
// yet.  What the play scene reads already works from the saved values: the free-undo window left
// (from the saved expiry time and trusted time) and the selected level of the current stage.
#include <vector>

#include "Scripts/Singleton.h"
#include "engine/DateTime.h"

class AdventureDataManager : public Singleton<AdventureDataManager> {
public:
    static constexpr int ADVENTURE_DURATION_DAYS = 7;
    // One stage of an event: its number of levels (9, 16 or 25).
    struct AdventureSingleConfig {
        int levelCount = 9;
    };
    struct AdventureEventConfig {
        std::vector<AdventureSingleConfig> configs;
    };
    // The configured events, event 1 first.  Interim: empty until the catalogue is built.
    std::vector<AdventureEventConfig> adventureEventConfigList;
    static engine::TimeSpan ADVENTURE_DURATION_TIME_SPAN() { return engine::TimeSpan::FromSeconds(ADVENTURE_DURATION_DAYS * 86400.0); }

    // Time left of the free-undo reward; zero when it has run out or never ran.
    engine::TimeSpan AdventureRewardFreeUndoLeftTime() const;
    // Interim: no event runs.
    bool IsAdventureValid() const { return false; }
    // Interim: the free-undo window is not kept yet.
    void IncAdventureRewardFreeUndoLeftTime(engine::TimeSpan /*timeSpan*/) {}
    // The level of the current stage being played (1-based): the next one not yet won.
    int SelectAdventureLevel() const;
};
