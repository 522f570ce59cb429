#pragma once
// AdLoadingManager: the advertisement loading screen of the play scene.  The screen is switched
// off (Model_Ad::IsAdLoadingOn is false): ShowAdLoading runs the caller's continuation at once and
// shows nothing.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

class AdLoadingManager : public engine::Component {
public:
    // The play scene's instance; null until created and again once destroyed.
    static AdLoadingManager* Instance() { return instance_.Get(); }

    // Runs onAdLoadingFinished at once; nothing when it is empty.
    static void ShowAdLoading(const std::function<void()>& onAdLoadingFinished);

    void Awake() override;

private:
    static inline engine::Ref<AdLoadingManager> instance_;
};
