#pragma once
// NoAdsChoicePopupManager: the once-in-a-lifetime choice offered just before the first
// interstitial: play on with advertisements, or buy the permanent no-ads product.
//
// Interim: the popup is not built yet.  No instance is ever created, so Instance() stays null and
// the advertisement manager shows the interstitial as it would without the popup.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

class NoAdsChoicePopupManager : public engine::Component {
public:
    using Action = std::function<void()>;

    // The play scene's popup manager; null until created and again once destroyed.
    static NoAdsChoicePopupManager* Instance() { return instance_.Get(); }

    // True when the popup took the interstitial request over (the caller then shows nothing and
    // runs none of its callbacks).  Interim: never takes it over.
    bool TryShowBeforeFirstInterstitial(const Action& showInterstitial, const Action& onInterstitialComplete);

private:
    static inline engine::Ref<NoAdsChoicePopupManager> instance_;
};
