#pragma once
// MaxRewardedCtrl: a rewarded unit: loads, shows and reloads after each show or display failure (a
// close records when the player last closed one); its first-load delay and reload settings come
// from its position among the rewarded units.
#include <memory>

#include "Scripts/Ad/MaxFullScreenCtrl.h"
#include "engine/Timer.h"

class MaxRewardedCtrl : public MaxFullScreenCtrl {
public:
    MaxRewardedCtrl() : MaxFullScreenCtrl(services::AdFormat::Rewarded, true) {}
    static std::shared_ptr<AdCtrl> Create() { return std::make_shared<MaxRewardedCtrl>(); }

    // Seconds from the service's readiness to the first load (setting it starts the wait, which the
    // manager counts down), the fixed reload delay (-1: back-off) and the reload limit (-1: none).
    float PreloadDelay() const { return preloadDelay; }
    void SetPreloadDelay(float v) {
        preloadDelay = v;
        preloadWait.Start(v);
    }
    engine::Timer& PreloadWait() { return preloadWait; }
    float ReloadDelayConstant() const { return reloadDelayConstant; }
    void SetReloadDelayConstant(float v) { reloadDelayConstant = v; }
    int ReloadCountLimit() const { return reloadCountLimit; }
    void SetReloadCountLimit(int v) { reloadCountLimit = v; }

private:
    float preloadDelay = 0;
    engine::Timer preloadWait;  // idle until a delay is set: the first load comes at once
    float reloadDelayConstant = -1;
    int reloadCountLimit = -1;
};
