#pragma once
// GameAnalyticsManager: starts the second analytics service on its first frame and is marked
// initialised at once, whatever the service's start does.  The only event the game sends there
// is the custom event "user_adid" (AdjustCtrl).
#include "Scripts/Singleton.h"

class GameAnalyticsManager : public Singleton<GameAnalyticsManager> {
public:
    bool IsInitialized() const { return isInitialized; }

protected:
    void Start() override;

private:
    bool isInitialized = false;
};
