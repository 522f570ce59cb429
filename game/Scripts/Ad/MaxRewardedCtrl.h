#pragma once
// MaxRewardedCtrl: a rewarded unit: loads, shows and reloads after each show or display failure (a
// close records when the player last closed one); its first-load delay and reload settings come
// from its position among the rewarded units.
#include <memory>

#include "Scripts/Ad/MaxFullScreenCtrl.h"

class MaxRewardedCtrl : public MaxFullScreenCtrl {
public:
    MaxRewardedCtrl() : MaxFullScreenCtrl(services::AdFormat::Rewarded, true) {}
    static std::shared_ptr<AdCtrl> Create() { return std::make_shared<MaxRewardedCtrl>(); }

    // Seconds until the first load (counted down by the manager), the fixed reload delay (-1: back-off)
    // and the reload limit (-1: none).
    float PreloadDelay() const { return preloadDelay; }
    void SetPreloadDelay(float v) { preloadDelay = v; }
    float ReloadDelayConstant() const { return reloadDelayConstant; }
    void SetReloadDelayConstant(float v) { reloadDelayConstant = v; }
    int ReloadCountLimit() const { return reloadCountLimit; }
    void SetReloadCountLimit(int v) { reloadCountLimit = v; }

private:
    float preloadDelay = 0;
    float reloadDelayConstant = -1;
    int reloadCountLimit = -1;
};
