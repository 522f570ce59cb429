#pragma once
// AdPlaceholderView: what the local ad-mediation stand-in puts on screen in the window: a
// full-screen placeholder while one of its full-screen advertisements is up (the close button
// closes it; a rewarded one counts down to its reward) and a banner strip at the bottom while one
// of its banners is shown (a tap is a banner click).  A real mediation client draws its own, so
// the view shows nothing then.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class AdPlaceholderView : public engine::Component {
public:
    static constexpr float kFramesPerSecond = 60.f;

    // Editor references (set by the scene builder).
    engine::Ref<engine::GameObject> fullScreenRoot;
    engine::Ref<engine::Text> formatText;
    engine::Ref<engine::Text> placementText;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> bannerRoot;
    engine::Ref<engine::Button> bannerButton;

    void OnCloseClicked();
    void OnBannerClicked();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    // The reward line of the advertisement on screen.
    std::string RewardLine() const;
    std::string shownBanner;
};
