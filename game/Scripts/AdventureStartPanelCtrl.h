#pragma once
// The adventure's small popups: new event, expiry, theme trial (one pattern) and the level win.
//
// The pattern opens in 0.5 s (dimming 0 to 0.8, content 0.75 to 1.1 to 1.0) and closes in 0.5 s
// (dimming back, content shrinking to 0 while flying to the end point); a button tapped during an
// animation stops it and starts its own.  The new-event and expiry popups run OnClosed once on every
// way out and clear it.
#include <functional>

#include "Scripts/AppWindow.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class AdventureRewardCard;
class AdventurePuzzlePieceCtrl;

// The shared open/close animation of the pattern.
class AdventureFadePopupCtrl : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Image> backgroundImage;
    engine::Vector3 panelInitPosition{};

    void PlayFadeAnim(bool isFadeIn, std::function<void()> onComplete);
    void StopFadeAnim();
    // The close, then `onFadeOut`, then `delay` seconds with the faded popup still shown, then `onComplete`.
    void PlayFadeOutWithDelayAnim(std::function<void()> onFadeOut, std::function<void()> onComplete, float delay = 1);

protected:
    void Awake() override;
    void OnDisable() override { StopFadeAnim(); }
    virtual engine::Vector3 FadeOutTarget() const = 0;

private:
    engine::Routine Fade(bool isFadeIn, std::function<void()> onComplete, float delay, std::function<void()> afterDelay);
    engine::RoutineHandle fadeAnim;
};

class AdventureStartPanelCtrl : public AdventureFadePopupCtrl {
public:
    static inline engine::Vector3 EndPosition{};
    static inline std::function<void()> OnClosed;
    engine::Ref<AdventureRewardCard> themeRewardCardCtrl;
    engine::Ref<AdventureRewardCard> boosterFreeRewardCardCtrl;
    engine::Ref<engine::Button> playButton, exitButton, laterButton;
    engine::Ref<engine::Text> leftTimeText;

    void RefreshView();
    void OnExitButtonClicked();
    void OnLaterButtonClicked();
    void OnPlayButtonClicked();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    engine::Vector3 FadeOutTarget() const override { return EndPosition; }
};

class AdventureExpirePanelCtrl : public AdventureFadePopupCtrl {
public:
    static inline engine::Vector3 EndPosition{};
    static inline std::function<void()> OnClosed;
    engine::Ref<AdventureRewardCard> themeRewardCardCtrl;
    engine::Ref<AdventureRewardCard> boosterFreeRewardCardCtrl;
    engine::Ref<engine::Button> exitButton, continueButton;

    void OnExitButtonClicked();
    void OnContinueButtonClicked();

protected:
    void Awake() override;
    void OnEnable() override;
    engine::Vector3 FadeOutTarget() const override { return EndPosition; }
};

class AdventureThemeTryPanelCtrl : public AdventureFadePopupCtrl {
public:
    engine::Ref<AdventureRewardCard> themePreviousCardCtrl;
    engine::Ref<AdventureRewardCard> themeTrialCardCtrl;
    engine::Ref<engine::Button> tryButton, exitButton, revertButton;

    void OnTryButtonClicked();
    void OnExitButtonClicked();
    void OnRevertButtonClicked();

protected:
    void Awake() override;
    void OnEnable() override;
    // It flies to the settings button, where themes are chosen.
    engine::Vector3 FadeOutTarget() const override;
};

// The won piece grows into view (first half) and Continue after it (second half); Continue stops
// play, opens the adventure panel behind, and the piece flies into its place on the card.
class AdventureWinPanelCtrl : public engine::Component {
public:
    static constexpr float NORMAL_SIZE = 1.5f;
    static constexpr float NORMAL_SHAPE_SIZE = 200;
    static inline const engine::Vector3 PUZZLE_PIECE_LOCAL_POSITION{0, 150, 0};
    engine::Ref<AdventurePuzzlePieceCtrl> puzzlePieceCtrl;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::GameObject> glow;
    engine::Ref<engine::Image> backgroundImage;
    float pieceScale = 1;
    engine::Vector3 pieceTargetPosition{};

    void OnContinueButtonClick();
    void PlayFadeAnim(bool isFadeIn);
    void StopFadeAnim();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { StopFadeAnim(); }

private:
    engine::Routine FadeIn(float duration);
    engine::Routine FadeOut(float duration);
    engine::RoutineHandle fadeAnim;
};
