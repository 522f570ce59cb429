#pragma once
// RainbowFestManager: the play scene's side of the rainbow-fest feature.  Interim: the feature is
// not built yet; the scene does not carry one, so no level has a rainbow-fest tube.  The switch
// and the won-level count are here for the driver and its tests.
#include "engine/Component.h"
#include "engine/Object.h"

class RainbowFestManager : public engine::Component {
public:
    static RainbowFestManager* Instance() { return instance_.Get(); }

    bool featureEnabled = false;
    int wonLevelCount = 0;

    bool IsFeatureEnabled() const { return featureEnabled; }
    void OnClassicLevelWon(int /*level*/) { ++wonLevelCount; }
    void ClearProgress() {}
    void RefreshLevelWinBanner() {}

    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    static inline engine::Ref<RainbowFestManager> instance_;
};
