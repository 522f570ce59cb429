#pragma once
// AdLoadingManager: the advertisement loading screen of the play scene, a small television that
// switches on, counts 3, 2, 1 and switches off, with a remove-ads button.  The screen is switched
// off (Model_Ad::IsAdLoadingOn is false): ShowAdLoading runs the caller's continuation at once and
// shows nothing.  The screen's routines still run whenever its panel is shown (tests drive them
// through InitTV and StartTV), and a purchase from its button freezes, ends or resumes them.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Timer.h"
#include "engine/ui/UI.h"

class AdLoadingManager : public engine::Component {
public:
    static constexpr float FADE_IN_TIME = 0.2f;
    static constexpr float STAY_TIME = 3;
    static constexpr float SPEED_UP_K = 1.5f;
    static constexpr float FADE_OUT_TIME = 0.2f;
    static constexpr float NUM_POP_TIME = 0.1f;

    // The play scene's instance; null until created and again once destroyed.
    static AdLoadingManager* Instance() { return instance_.Get(); }

    // Runs onAdLoadingFinished at once; nothing when it is empty.
    static void ShowAdLoading(const std::function<void()>& onAdLoadingFinished);

    engine::Ref<engine::GameObject> adLoadingPanel;
    // The panel's television (set, screen, its background, the number, the key) and the remove-ads
    // button, handed over by the builder.
    engine::Ref<engine::Image> screenImage, numImage, backgroundScreenImage, tvImage, keyImage;
    engine::Ref<engine::Button> noAdsButton;
    std::vector<std::string> numSprites;  // index k shows while the count lies in [k, k + 1)

    // Prepares the screen: everything transparent, the phases at their full times.
    void InitTV();
    // Shows the panel with a continuation and starts the fade-in (the screen is otherwise off).
    void StartTV(std::function<void()> onFinished);
    void HandleOnRemoveAdsClicked();
    void HandleOnAnimFinished();

    float FadeInLeft() const { return static_cast<float>(tvFadeIn.Left()); }
    float CountDownLeft() const { return static_cast<float>(tvCountDown.Left()); }
    float FadeOutLeft() const { return static_cast<float>(tvFadeOut.Left()); }
    engine::Image* NumImage() const { return numImage.Get(); }
    engine::Image* ScreenImage() const { return screenImage.Get(); }
    bool IsRunning() const { return fadeIn || countDown || fadeOut; }

    void Awake() override;
    void Start() override;

private:
    void NoForcedAdsPurchaseStartCommon();
    void NoForcedAdsNonConsumableItemPurchase();
    void NoForcedAdsPurchaseFailCommon();
    bool PanelShown() const { return adLoadingPanel && adLoadingPanel->activeInHierarchy(); }
    void StopAll();
    void SetColors(engine::Color c, bool withBackground);
    void ShowDigit(int k);
    engine::Routine FadeIn();
    engine::Routine CountDown();
    engine::Routine FadeOut();

    static inline engine::Ref<AdLoadingManager> instance_;
    std::function<void()> onAdLoadingFinished;
    engine::RoutineHandle fadeIn, countDown, fadeOut;
    // The three phases; a purchase that fails resumes the phase that was running.
    engine::Timer tvFadeIn, tvCountDown, tvFadeOut;
    int shownDigit = -1;
    // The no-ads purchase events, heard while this manager lives.
    std::vector<engine::Connection> purchaseEvents;
    engine::Ref<engine::Image> panelBackgroundImage;
};
