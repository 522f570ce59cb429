#pragma once
// AdventureRewardPanelCtrl: the stage reward popup, and the reward cards used on it and elsewhere.
//
// The popup shows one card per reward the panel granted (theme, free undo, ticket refill, in that
// order), centred 227 apart.  It opens in 0.5 s; Continue flies the cards, last first, into
// EndPosition while the popup fades (0.5 s), then runs OnClosed once and closes.  The rewards are
// granted before it opens: the popup only shows them.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

// A reward card; Init takes the card's parameter (theme index, minutes, ...).
class AdventureRewardCard : public engine::Component {
public:
    virtual void Init(int /*para*/) {}
};

class AdventureRewardCard_TicketRefill : public AdventureRewardCard {};

class AdventureRewardCard_BoosterFree : public AdventureRewardCard {
public:
    engine::Ref<engine::Image> boosterImage;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> tagText;
    void Init(int para) override;
};

class AdventureRewardCard_Theme : public AdventureRewardCard {
public:
    std::vector<engine::Ref<engine::Image>> ballImgList;
    std::vector<engine::Ref<engine::GameObject>> ballEffectRootTransList;
    std::vector<engine::Ref<engine::GameObject>> ballEffectList;
    void Init(int para) override;
    void SetEffectState(bool active);
};

class AdventureRewardPanelCtrl : public engine::Component {
public:
    static constexpr float ADVENTURE_REWARD_CARD_WIDTH = 207;
    static constexpr float ADVENTURE_REWARD_CARD_HORIZONTAL_PADDING = 20;
    static inline engine::Vector3 EndPosition{};
    static inline std::function<void()> OnClosed;

    struct RewardCardAnimInfo {
        engine::Ref<AdventureRewardCard> rewardCard;
        engine::Vector3 startPosition, endPosition, startLocalScale, endLocalScale;
        float startProgress = 0, endProgress = 1;
    };

    engine::Ref<engine::GameObject> rewardRoot;
    engine::Ref<engine::GameObject> glow;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<AdventureRewardCard> themeRewardCardCtrl;
    engine::Ref<AdventureRewardCard> boosterFreeRewardCardCtrl;
    engine::Ref<AdventureRewardCard> ticketRefillRewardCardCtrl;
    engine::Ref<engine::Image> backgroundImage;
    std::vector<engine::Ref<AdventureRewardCard>> activeAdventureRewardCard;

    void InitRewards();
    void OnContinueButtonClick();
    void PlayFadeAnim(bool isFadeIn);
    void StopFadeAnim();
    // The flight windows of n cards, taken from the last to the first.
    static std::vector<std::pair<float, float>> FlightWindows(int n);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { StopFadeAnim(); }

private:
    engine::Routine FadeInAnim(float duration);
    engine::Routine FadeOutAnim(float duration);
    engine::RoutineHandle fadeAnim;
};
