#pragma once
// SkipTicketManager: skip tickets and the popups around them.
//
// The chooser (`OpenSkipTicketChoose`) lets the player earn a reward by watching a rewarded
// advertisement or by spending one skip ticket.  Its rules:
//   - the caller's action runs exactly once: after the advertisement pays out (then the chooser
//     closes), or 1 s after a ticket is spent (the chooser closes first);
//   - leaving the chooser (its exit, or the purchase reminder's shop button) drops the action;
//     a payout that arrives after that, or after a newer request replaced it, runs nothing;
//   - bought tickets are spent before free ones; counts never go below zero.
// The free-ticket tutorial grants "skip_ticket_init_num" free tickets once; the purchase reminder
// leads to the store's skip-ticket packs.
//
//   SkipTicketManager::Instance()->OpenSkipTicketChoose(SkipTicketRewardType::BOOSTER_HINT, 1, [] { ... });
#include <functional>
#include <map>
#include <string>

#include "Scripts/IAPTypes.h"
#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class SkipTicketManager : public engine::Component {
public:
    enum class SkipTicketRewardType {
        BOOSTER_UNDO = 0,
        BOOSTER_HINT = 1,
        BOOSTER_TUBE = 2,
        LEVEL_WIN_MULTI_COIN = 3,
        ADVENTURE_TICKET_CLAIM = 4,
        ADVENTURE_TICKET_LEFT_TIME_BOOST = 5,
        IAP_STORE_FREE_COIN = 6,
    };
    static const std::map<SkipTicketRewardType, std::string>& SkipTicketRewardPlacementDict();
    // The card of each reward type under "IMG_Panel/IMG_CardList".
    static const std::map<SkipTicketRewardType, std::string>& SkipTicketRewardCardNames();
    // "level_win_multi_coin": the reward type's name in lower case.
    static std::string ItemName(SkipTicketRewardType type);
    static SkipTicketRewardType FromBooster(IAPTypes::BoosterType booster);

    struct SkipTicketReward {
        engine::Ref<engine::GameObject> RootObj;
        engine::Ref<engine::Text> NumText;
    };

    static constexpr float TICKET_USED_SHOW_TIME = 0.5f;
    static constexpr float TICKET_COUNT_TIME = 0.25f;
    static constexpr float TICKET_USED_HOLD_TIME = 0.25f;
    static constexpr float BUTTON_UNLOCK_DELAY = 1.f;
    static constexpr float CLAIM_SHOW_TIME = 0.75f;
    static constexpr float CLAIM_HOLD_TIME = 0.2f;

    static SkipTicketManager* Instance() { return instance_.Get(); }

    // ---- Editor-set
    PopupView skipTicketChoose{AppWindow::Name::SkipTicketUsePopup};
    PopupView skipTicketGuide{AppWindow::Name::SkipTicketTutorialPopup};
    PopupView skipTicketPurchaseRemind{AppWindow::Name::SkipTicketPurchaseRemindPopup};
    engine::Ref<engine::Button> skipTicketAddButton;

    // ---- The popups' parts, handed over by the builder
    engine::Ref<engine::Text> skipTicketChooseNumText;
    engine::Ref<engine::Button> skipTicketChooseExitButton, skipTicketChooseTicketButton, skipTicketChooseRewardedAdButton;
    engine::Ref<engine::GameObject> skipTicketChooseUsedAnim;
    std::map<SkipTicketRewardType, SkipTicketReward> skipTicketRewardDict;
    engine::Ref<engine::Text> skipTicketGuideNumText, skipTicketGuideFreeNumText;
    engine::Ref<engine::Button> skipTicketGuideExitButton, skipTicketGuideClaimButton;
    engine::Ref<engine::GameObject> skipTicketGuideClaimAnim;
    engine::Ref<engine::Text> skipTicketPurchaseRemindNumText;
    engine::Ref<engine::Button> skipTicketPurchaseRemindExitButton, skipTicketPurchaseRemindShopButton;

    // ---- State
    int skipTicketNum = 0;
    int freeSkipTicketRewardNum = 0;
    SkipTicketRewardType skipTicketRewardType = SkipTicketRewardType::BOOSTER_UNDO;
    int skipTicketRewardNum = 0;
    std::function<void()> onSkipTicketRewarded;
    std::function<void()> onSkipTicketChooseLeft;
    bool isSkipTicketRewardedByAdClaimed = false;

    // `onLeft`, when given, runs when the player closes the chooser without being rewarded (not
    // when a newer request replaces this one).
    void OpenSkipTicketChoose(SkipTicketRewardType rewardType, int rewardNum, std::function<void()> onRewarded,
                              std::function<void()> onLeft = nullptr);
    // The in-level boosters name their reward by booster type.
    void OpenSkipTicketChoose(IAPTypes::BoosterType booster, int rewardNum, std::function<void()> onRewarded) {
        OpenSkipTicketChoose(FromBooster(booster), rewardNum, std::move(onRewarded));
    }
    void OpenSkipTicketGuide();
    void OpenSkipTicketPurchaseRemind();
    void SetSkipTicketChooseButtonLockState(bool isLocked);
    void StartSkipTicketChooseButtonUnlockDelay();

    bool IsChooseOpen() const;
    bool HasPendingRequest() const { return static_cast<bool>(onSkipTicketRewarded); }

    void OnSkipTicketChooseRewardedAdButtonClicked();
    void OnSkipTicketChooseTicketButtonClicked();
    void OnSkipTicketChooseExitButtonClicked();
    void OnSkipTicketAddButtonClicked();
    void OnSkipTicketGuideClaimButtonClicked();
    void OnSkipTicketGuideExitButtonClicked();
    void OnSkipTicketPurchaseRemindShopButtonClicked();
    void OnSkipTicketPurchaseRemindExitButtonClicked();

    void Awake() override;
    void OnDestroy() override;

private:
    void BindButtons();
    // Hides the chooser and reports it closed; a dropped request is forgotten unrun.
    void CloseChoose(bool dropRequest);
    void CloseGuide();
    void ClosePurchaseRemind();
    void OnRewardedAdPaidOut(int attempt);
    engine::Routine SkipTicketUsedRoutine();
    engine::Routine SkipTicketClaimRoutine();
    engine::Routine UnlockDelayRoutine();
    engine::Routine CountTicketText(engine::Ref<engine::Text> text, int target, float duration);

    static inline engine::Ref<SkipTicketManager> instance_;
    engine::RoutineHandle skipTicketUsedAnim, skipTicketClaimAnim, skipTicketChooseButtonUnlockDelay;
    // Numbers each advertisement attempt and each opening: a payout counts only for the attempt
    // of the request still shown.
    int adAttempt = 0;
};
