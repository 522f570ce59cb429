#pragma once
// AdjustManager: the attribution service's wrapper.  Interim: the attribution work is not built
// yet; the level-win event is counted and sent nowhere.
#include "Scripts/Singleton.h"

class AdjustManager : public Singleton<AdjustManager> {
public:
    void LogLevelWinEvent() { ++levelWinEventCount; }
    int levelWinEventCount = 0;
};
