/*
 * Runs three popups around skip tickets: the chooser, the free-ticket guide and the purchase
 * reminder. Awake looks up their parts by path and then subscribes the buttons.
 * OpenSkipTicketChoose stores the caller's callbacks; either the advertisement's payout or the
 * ticket coroutine later takes the reward callback out and runs it, and CloseChoose ends the
 * showing in both cases. The attempt number and the routine handles decide whether a late result
 * still counts. Ticket counts are kept in DataManager, while skipTicketNum holds only the number a
 * popup shows, from which the rolling count starts.
 */
#include "Scripts/SkipTicketManager.h"

#include <utility>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Scripts/AdventureManager.h"
#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/RewardedAdPort.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

using Type = SkipTicketManager::SkipTicketRewardType;
using Window = AppWindow::Name;
using Action = AppWindow::PopupAction;

namespace {
using view::IsShown;
using view::SetActive;
using view::SetInteractable;
using view::SetText;

// One source per popup: it is passed with true when the popup opens and again with false when it
// closes, so the two calls must keep using the same constant.
constexpr const char* kChooseSource = "skip_ticket_choose";
constexpr const char* kGuideSource = "skip_ticket_guide";
constexpr const char* kRemindSource = "skip_ticket_purchase_remind";

void EffectHide(bool hide, const char* source) {
    if (AdventureManager* a = AdventureManager::Instance()) a->SetAdventureButtonEffectHideState(hide, source);
}
// An unset root gives null silently, while a path missing under a set root also logs a warning. A
// GameObject is returned as found because it is not a component; for other types the component is
// fetched from it.
template <class T>
T* FindIn(const engine::Ref<engine::GameObject>& root, std::string_view path) {
    engine::GameObject* r = root.Get();
    engine::GameObject* go = r ? r->Find(path) : nullptr;
    if (!go) {
        if (r) engine::Debug::LogWarning("SkipTicketManager: " + r->name() + " has no " + std::string(path));
        return nullptr;
    }
    if constexpr (std::is_same_v<T, engine::GameObject>) return go;
    else return go->GetComponent<T>();
}

}  // namespace

// Every reward type needs an entry: the advertisement button reads this map with at(), which
// throws std::out_of_range for a missing key.
const std::map<Type, std::string>& SkipTicketManager::SkipTicketRewardPlacementDict() {
    static const std::map<Type, std::string> dict = {
        {Type::BOOSTER_UNDO, "Back"},
        {Type::BOOSTER_HINT, "Remind"},
        {Type::BOOSTER_TUBE, "Add"},
        {Type::LEVEL_WIN_MULTI_COIN, "LevelTribleCoin"},
        {Type::ADVENTURE_TICKET_CLAIM, "TicketClaim"},
        {Type::ADVENTURE_TICKET_LEFT_TIME_BOOST, "TicketTimeBoost"},
        {Type::IAP_STORE_FREE_COIN, "DailyBonus"},
    };
    return dict;
}

// FindChildren builds the card table from this map, so a type left out here would have no card to
// show in the chooser.
const std::map<Type, std::string>& SkipTicketManager::SkipTicketRewardCardNames() {
    static const std::map<Type, std::string> dict = {
        {Type::BOOSTER_UNDO, "IMG_Card_BoosterUndo"},
        {Type::BOOSTER_HINT, "IMG_Card_BoosterHint"},
        {Type::BOOSTER_TUBE, "IMG_Card_BoosterTube"},
        {Type::LEVEL_WIN_MULTI_COIN, "IMG_Card_MultiCoin"},
        {Type::ADVENTURE_TICKET_CLAIM, "IMG_Card_AdventureTicketClaim"},
        {Type::ADVENTURE_TICKET_LEFT_TIME_BOOST, "IMG_Card_AdventureTicketBoost"},
        {Type::IAP_STORE_FREE_COIN, "IMG_Card_DailyCoin"},
    };
    return dict;
}

std::string SkipTicketManager::ItemName(Type type) {
    switch (type) {
        case Type::BOOSTER_UNDO: return "booster_undo";
        case Type::BOOSTER_HINT: return "booster_hint";
        case Type::BOOSTER_TUBE: return "booster_tube";
        case Type::LEVEL_WIN_MULTI_COIN: return "level_win_multi_coin";
        case Type::ADVENTURE_TICKET_CLAIM: return "adventure_ticket_claim";
        case Type::ADVENTURE_TICKET_LEFT_TIME_BOOST: return "adventure_ticket_left_time_boost";
        case Type::IAP_STORE_FREE_COIN: return "iap_store_free_coin";
    }
    // Reached only for a value outside the enum, which is then logged as its number; a cast 9
    // gives "9".
    return std::to_string(static_cast<int>(type));
}

// Anything other than undo or hint, even a value outside the enum, comes out as the tube booster.
Type SkipTicketManager::FromBooster(IAPManager::BoosterType booster) {
    switch (booster) {
        case IAPManager::BoosterType::BOOSTER_UNDO: return Type::BOOSTER_UNDO;
        case IAPManager::BoosterType::BOOSTER_HINT: return Type::BOOSTER_HINT;
        case IAPManager::BoosterType::BOOSTER_TUBE: break;
    }
    return Type::BOOSTER_TUBE;
}

// ---------------------------------------------------------------- creation

void SkipTicketManager::Awake() {
    // The newest instance takes the slot. The children must be found before the buttons are bound,
    // because BindButtons skips any button field that is still null.
    instance_ = this;
    FindChildren();
    BindButtons();
}

void SkipTicketManager::OnDestroy() {
    // Cleared only if the slot still holds this object; a newer instance may have registered
    // itself in the meantime and must stay reachable.
    if (instance_.Get() == this) instance_ = nullptr;
}

// A popup that is not set leaves its part fields untouched. For one that is set, each lookup
// overwrites the field, with null if the path is missing, so the paths must match the hierarchy.
void SkipTicketManager::FindChildren() {
    if (skipTicketChoose) {
        skipTicketChooseNumText = FindIn<engine::Text>(skipTicketChoose, "IMG_SkipTicket/TEXT_CoinCnt");
        skipTicketChooseExitButton = FindIn<engine::Button>(skipTicketChoose, "IMG_Panel/BUT_Exit");
        skipTicketChooseTicketButton = FindIn<engine::Button>(skipTicketChoose, "IMG_Panel/BUT_SkipTicket");
        skipTicketChooseRewardedAdButton = FindIn<engine::Button>(skipTicketChoose, "IMG_Panel/BUT_Continue");
        skipTicketChooseUsedAnim = FindIn<engine::GameObject>(skipTicketChoose, "SkipTicketUsed");
        for (const auto& [type, card] : SkipTicketRewardCardNames()) {
            engine::GameObject* root = FindIn<engine::GameObject>(skipTicketChoose, "IMG_Panel/IMG_CardList/" + card);
            // Uses Find directly, so a card without a number text gets a null NumText and no
            // warning.
            engine::GameObject* num = root ? root->Find("IMG_Prop/TEXT_Num") : nullptr;
            skipTicketRewardDict[type] = SkipTicketReward{root, num ? num->GetComponent<engine::Text>() : nullptr};
        }
    }
    if (skipTicketGuide) {
        skipTicketGuideNumText = FindIn<engine::Text>(skipTicketGuide, "IMG_SkipTicket/TEXT_CoinCnt");
        skipTicketGuideFreeNumText = FindIn<engine::Text>(skipTicketGuide, "IMG_Panel/IMG_Card/BUT_Purchase/EnablePair/TEXT_Num");
        skipTicketGuideExitButton = FindIn<engine::Button>(skipTicketGuide, "IMG_Panel/BUT_Exit");
        skipTicketGuideClaimButton = FindIn<engine::Button>(skipTicketGuide, "IMG_Panel/IMG_Card/BUT_Purchase");
        skipTicketGuideClaimAnim = FindIn<engine::GameObject>(skipTicketGuide, "SkipTicketClaim");
    }
    if (skipTicketPurchaseRemind) {
        skipTicketPurchaseRemindNumText = FindIn<engine::Text>(skipTicketPurchaseRemind, "IMG_SkipTicket/TEXT_CoinCnt");
        skipTicketPurchaseRemindExitButton = FindIn<engine::Button>(skipTicketPurchaseRemind, "IMG_Panel/BUT_Exit");
        skipTicketPurchaseRemindShopButton = FindIn<engine::Button>(skipTicketPurchaseRemind, "IMG_Panel/IMG_Card/BUT_Purchase");
    }
}

void SkipTicketManager::BindButtons() {
    struct Binding {
        engine::Ref<engine::Button>* button;
        void (SkipTicketManager::*handler)();
    } bindings[] = {
        {&skipTicketChooseRewardedAdButton, &SkipTicketManager::OnSkipTicketChooseRewardedAdButtonClicked},
        {&skipTicketChooseTicketButton, &SkipTicketManager::OnSkipTicketChooseTicketButtonClicked},
        {&skipTicketChooseExitButton, &SkipTicketManager::OnSkipTicketChooseExitButtonClicked},
        {&skipTicketAddButton, &SkipTicketManager::OnSkipTicketAddButtonClicked},
        {&skipTicketGuideClaimButton, &SkipTicketManager::OnSkipTicketGuideClaimButtonClicked},
        {&skipTicketGuideExitButton, &SkipTicketManager::OnSkipTicketGuideExitButtonClicked},
        {&skipTicketPurchaseRemindShopButton, &SkipTicketManager::OnSkipTicketPurchaseRemindShopButtonClicked},
        {&skipTicketPurchaseRemindExitButton, &SkipTicketManager::OnSkipTicketPurchaseRemindExitButtonClicked},
    };
    for (const Binding& b : bindings)
        if (engine::Button* button = b.button->Get()) button->onClick.Add(this, b.handler);
}

// ---------------------------------------------------------------- chooser

bool SkipTicketManager::IsChooseOpen() const { return IsShown(skipTicketChoose); }

// Ends whatever the previous request had running, then overwrites its callbacks without calling
// them. Raising the attempt number is what silences an advertisement already on screen: if it was
// started as attempt 3, the number is now 4 and its callbacks no longer match.
void SkipTicketManager::OpenSkipTicketChoose(Type rewardType, int rewardNum, std::function<void()> onRewarded,
                                             std::function<void()> onLeft) {
    // A request replaced while its advertisement or ticket sequence runs is dropped with it.
    ++adAttempt;
    if (skipTicketUsedAnim) StopCoroutine(skipTicketUsedAnim);
    skipTicketUsedAnim.Reset();
    SetActive(skipTicketChoose, true);
    FirebaseManager::ReportWindowOpen(Window::SkipTicketUsePopup);
    SetActive(skipTicketChooseUsedAnim, false);
    SetSkipTicketChooseButtonLockState(false);

    // Taken at opening as the start value for CountTicketText, so the roll begins at the number
    // the player sees even though the stored total has dropped by then.
    skipTicketNum = DataManager::Instance().TotalSkipTicket();
    SetText(skipTicketChooseNumText, std::to_string(skipTicketNum));

    skipTicketRewardType = rewardType;
    skipTicketRewardNum = rewardNum;
    onSkipTicketRewarded = std::move(onRewarded);
    onSkipTicketChooseLeft = std::move(onLeft);
    isSkipTicketRewardedByAdClaimed = false;

    // Shows just the card of the requested type. A count of 3 writes "x3"; a count of zero or less
    // leaves the card's number text as it is.
    for (auto& [type, card] : skipTicketRewardDict) {
        SetActive(card.RootObj, type == rewardType);
        if (type == rewardType && rewardNum > 0) SetText(card.NumText, "x" + std::to_string(rewardNum));
    }
    EffectHide(true, kChooseSource);
}

// The three buttons are locked together, so while an advertisement or ticket sequence runs the
// player can neither leave nor start a second payment.
void SkipTicketManager::SetSkipTicketChooseButtonLockState(bool isLocked) {
    SetInteractable(skipTicketChooseExitButton, !isLocked);
    SetInteractable(skipTicketChooseRewardedAdButton, !isLocked);
    SetInteractable(skipTicketChooseTicketButton, !isLocked);
}

// Does nothing after a payout, since that closes the chooser and unlocks the buttons itself. A
// delay already waiting is stopped first, so one unlock at most is pending.
void SkipTicketManager::StartSkipTicketChooseButtonUnlockDelay() {
    if (isSkipTicketRewardedByAdClaimed) return;
    if (skipTicketChooseButtonUnlockDelay) StopCoroutine(skipTicketChooseButtonUnlockDelay);
    skipTicketChooseButtonUnlockDelay = StartCoroutine(UnlockDelayRoutine());
}

engine::Routine SkipTicketManager::UnlockDelayRoutine() {
    co_await engine::WaitForSeconds{BUTTON_UNLOCK_DELAY};
    skipTicketChooseButtonUnlockDelay.Reset();
    // Checked again because the payout may arrive during the one-second wait.
    if (!isSkipTicketRewardedByAdClaimed) SetSkipTicketChooseButtonLockState(false);
}

// Pass true when the player leaves without a reward and false once the reward was earned. With
// true the pending action is cleared, the attempt number raised and the ticket coroutine stopped,
// so nothing started earlier can pay out. Timers, locks and the animation are reset even if the
// chooser is already hidden, but the close report, the effect call and onLeft happen only if it
// was open.
void SkipTicketManager::CloseChoose(bool dropRequest) {
    const bool wasOpen = IsChooseOpen();
    // Left without a reward: whoever asked hears of it once.
    std::function<void()> left = std::exchange(onSkipTicketChooseLeft, nullptr);
    // The exchange has already emptied the field, so after a rewarded close the leave callback is
    // discarded here and cannot run later.
    if (!dropRequest || !wasOpen) left = nullptr;
    if (dropRequest) {
        onSkipTicketRewarded = nullptr;
        ++adAttempt;
        if (skipTicketUsedAnim) StopCoroutine(skipTicketUsedAnim);
        skipTicketUsedAnim.Reset();
    }
    if (skipTicketChooseButtonUnlockDelay) StopCoroutine(skipTicketChooseButtonUnlockDelay);
    skipTicketChooseButtonUnlockDelay.Reset();
    SetSkipTicketChooseButtonLockState(false);
    SetActive(skipTicketChooseUsedAnim, false);
    if (!wasOpen) return;
    SetActive(skipTicketChoose, false);
    FirebaseManager::ReportWindowClose(Window::SkipTicketUsePopup);
    EffectHide(false, kChooseSource);
    // Runs last, when the chooser is hidden and its state cleared, so the callback may open it
    // again at once.
    if (left) left();
}

void SkipTicketManager::OnSkipTicketChooseRewardedAdButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(Window::SkipTicketUsePopup, Action::WatchAd);
    // With no advertisement ready the chooser stays open with its buttons unlocked, and the
    // request is kept for another try or a ticket.
    if (!RewardedAdPort::IsLoaded()) {
        RewardedAdPort::PopupNotReady();
        return;
    }
    SetSkipTicketChooseButtonLockState(true);
    isSkipTicketRewardedByAdClaimed = false;
    // Both callbacks capture this number by value and the manager through a Ref, so they can tell
    // a stale attempt apart and do nothing once the manager is gone.
    const int attempt = ++adAttempt;
    engine::Ref<SkipTicketManager> self(this);
    RewardedAdPort::Show(
        SkipTicketRewardPlacementDict().at(skipTicketRewardType),
        [self, attempt] {
            if (SkipTicketManager* s = self.Get()) s->OnRewardedAdPaidOut(attempt);
        },
        [self, attempt] {
            SkipTicketManager* s = self.Get();
            // After a payout the number can still match; the claimed flag then makes the unlock
            // call return early.
            if (s && s->adAttempt == attempt) s->StartSkipTicketChooseButtonUnlockDelay();
        });
}

void SkipTicketManager::OnRewardedAdPaidOut(int attempt) {
    // Only the attempt of the request still shown pays out, and only once.
    if (attempt != adAttempt || !IsChooseOpen() || isSkipTicketRewardedByAdClaimed) return;
    // Set before the action runs, so a second payout for the same attempt is turned away by the
    // check above.
    isSkipTicketRewardedByAdClaimed = true;
    std::function<void()> action = std::move(onSkipTicketRewarded);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly;
    // HasPendingRequest() is then already false while the action runs.
    onSkipTicketRewarded = nullptr;
    if (action) action();
    CloseChoose(false);
}

void SkipTicketManager::OnSkipTicketChooseTicketButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    if (!IsChooseOpen() || skipTicketUsedAnim) return;  // one ticket per request
    DataManager& data = DataManager::Instance();
    FirebaseManager& fb = FirebaseManager::Instance();
    const std::string item = ItemName(skipTicketRewardType);
    fb.LogSkipTicketTapped(item);
    // The reminder opens on top and the request is kept: closing the reminder returns to the
    // chooser, while its shop button drops the request.
    if (data.TotalSkipTicket() <= 0) {
        FirebaseManager::ReportPopupInteraction(Window::SkipTicketUsePopup, Action::OpenShop);
        OpenSkipTicketPurchaseRemind();
        return;
    }
    FirebaseManager::ReportPopupInteraction(Window::SkipTicketUsePopup, Action::UseTicket);
    // Free tickets are touched only when no bought ones are left. With 2 bought and 3 free, one
    // use leaves 1 and 3; with 0 bought and 3 free it leaves 0 and 2. Spending the last free
    // ticket also sets the IAP flag if it is not set yet.
    if (data.SkipTicket() <= 0) {
        data.SetFreeSkipTicket(std::max(0, data.FreeSkipTicket() - 1));
        if (data.FreeSkipTicket() == 0 && !data.IsSkipTicketIapSatisfied()) data.SetIsSkipTicketIapSatisfied(true);
        fb.LogFreeSkipTicketUsed(1, item);
    } else {
        data.SetSkipTicket(data.SkipTicket() - 1);
    }
    fb.LogSkipTicketUsed(1, item);
    if (data.SkipTicket() == 0) fb.LogSkipTicketCountDownZero(data.ClassicLevel());

    if (skipTicketUsedAnim) StopCoroutine(skipTicketUsedAnim);
    // The ticket is already deducted here; the handle kept from this call blocks further presses
    // until the sequence ends.
    skipTicketUsedAnim = StartCoroutine(SkipTicketUsedRoutine());
}

// Waits 0.5 s, rolls the count for 0.25 s and holds for 0.25 s, about 1 s in all, before the
// reward is given.
engine::Routine SkipTicketManager::SkipTicketUsedRoutine() {
    SetActive(skipTicketChooseUsedAnim, true);
    SetSkipTicketChooseButtonLockState(true);
    co_await engine::WaitForSeconds{TICKET_USED_SHOW_TIME};
    co_await CountTicketText(skipTicketChooseNumText, DataManager::Instance().TotalSkipTicket(), TICKET_COUNT_TIME);
    co_await engine::WaitForSeconds{TICKET_USED_HOLD_TIME};
    // Reset before the action is called: the action may open the chooser again, and
    // OpenSkipTicketChoose stops whatever routine this handle names, which would be the one still
    // running.
    skipTicketUsedAnim.Reset();
    std::function<void()> action = std::move(onSkipTicketRewarded);
    onSkipTicketRewarded = nullptr;
    ++adAttempt;  // nothing of an earlier advertisement attempt can pay out any more
    // Closes before the action, so a chooser the action opens stays open; false keeps onLeft from
    // running.
    CloseChoose(false);
    if (action) action();
}

// Rolls the text from skipTicketNum to the target, taking a first step at once and then one per
// frame. From 3 to 8 over 0.25 s with 0.1 s frames, progress is 0.4, 0.8 and then past 1, so it
// shows 5, 7 and 8. skipTicketNum changes only at the end, so a stopped roll leaves it at the old
// value.
engine::Routine SkipTicketManager::CountTicketText(engine::Ref<engine::Text> text, int target, float duration) {
    // A local copy, because opening another popup rewrites skipTicketNum while the roll may be
    // running.
    const int from = skipTicketNum;
    float progress = 0;
    for (;;) {
        progress += engine::Time::deltaTime() / duration;
        if (progress >= 1) {
            skipTicketNum = target;
            SetText(text, std::to_string(target));
            co_return;
        }
        // The difference is taken in double because an int subtraction could overflow for counts
        // far apart.
        const float value = static_cast<float>(from) + static_cast<float>(static_cast<double>(target) - from) * std::min(progress, 1.f);
        SetText(text, std::to_string(engine::SaturatingRound<int>(value)));
        co_await engine::NextFrame{};
    }
}

void SkipTicketManager::OnSkipTicketChooseExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    CloseChoose(true);
}

// ---------------------------------------------------------------- tutorial

void SkipTicketManager::OpenSkipTicketGuide() {
    SetActive(skipTicketGuide, true);
    FirebaseManager::ReportWindowOpen(Window::SkipTicketTutorialPopup);
    SetActive(skipTicketGuideClaimAnim, false);
    SetInteractable(skipTicketGuideClaimButton, true);
    // Locked for the whole showing, so the guide is left by claiming.
    SetInteractable(skipTicketGuideExitButton, false);
    skipTicketNum = DataManager::Instance().TotalSkipTicket();
    SetText(skipTicketGuideNumText, std::to_string(skipTicketNum));
    // Kept in a field so that the claim grants the number read at opening, even if the remote
    // configuration changes while the guide is up.
    freeSkipTicketRewardNum = DataManager::Instance().RemoteConfigData().skip_ticket_init_num;
    SetText(skipTicketGuideFreeNumText, "x" + std::to_string(freeSkipTicketRewardNum));
    EffectHide(true, kGuideSource);
}

void SkipTicketManager::OnSkipTicketGuideClaimButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    if (!IsShown(skipTicketGuide) || skipTicketClaimAnim) return;  // one claim per showing
    FirebaseManager::ReportPopupInteraction(Window::SkipTicketTutorialPopup, Action::Claimed);
    DataManager& data = DataManager::Instance();
    // A negative configured number adds nothing, and the saturating sum cannot overflow. The grant
    // is stored before the animation starts, so stopping the animation does not lose the tickets.
    data.SetFreeSkipTicket(engine::SaturatingAdd(data.FreeSkipTicket(), engine::NonNegative(freeSkipTicketRewardNum)));
    data.SetIsFreeSkipTicketClaimed(true);
    skipTicketClaimAnim = StartCoroutine(SkipTicketClaimRoutine());
}

engine::Routine SkipTicketManager::SkipTicketClaimRoutine() {
    SetInteractable(skipTicketGuideClaimButton, false);
    SetActive(skipTicketGuideClaimAnim, true);
    co_await engine::WaitForSeconds{CLAIM_SHOW_TIME};
    co_await CountTicketText(skipTicketGuideNumText, DataManager::Instance().TotalSkipTicket(), TICKET_COUNT_TIME);
    co_await engine::WaitForSeconds{CLAIM_HOLD_TIME};
    // Must come before CloseGuide, which stops the routine this handle names; otherwise it would
    // stop the very routine that is calling it.
    skipTicketClaimAnim.Reset();
    CloseGuide();
}

void SkipTicketManager::CloseGuide() {
    if (skipTicketClaimAnim) StopCoroutine(skipTicketClaimAnim);
    skipTicketClaimAnim.Reset();
    SetActive(skipTicketGuideClaimAnim, false);
    // When the guide is already hidden only the animation state is reset, so no second close is
    // reported.
    if (!IsShown(skipTicketGuide)) return;
    SetActive(skipTicketGuide, false);
    FirebaseManager::ReportWindowClose(Window::SkipTicketTutorialPopup);
    EffectHide(false, kGuideSource);
}

void SkipTicketManager::OnSkipTicketGuideExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    CloseGuide();
}

// ---------------------------------------------------------------- purchase reminder

void SkipTicketManager::OpenSkipTicketPurchaseRemind() {
    // Reached from the add button and from a ticket press with no tickets left. It leaves the
    // chooser's request and callbacks alone, so the chooser can carry on afterwards.
    SetActive(skipTicketPurchaseRemind, true);
    FirebaseManager::ReportWindowOpen(Window::SkipTicketPurchaseRemindPopup);
    skipTicketNum = DataManager::Instance().TotalSkipTicket();
    SetText(skipTicketPurchaseRemindNumText, std::to_string(skipTicketNum));
    EffectHide(true, kRemindSource);
}

void SkipTicketManager::OnSkipTicketAddButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    OpenSkipTicketPurchaseRemind();
}

void SkipTicketManager::ClosePurchaseRemind() {
    // Keeps the close report and the effect call paired with an opening when this is called while
    // the reminder is hidden.
    if (!IsShown(skipTicketPurchaseRemind)) return;
    SetActive(skipTicketPurchaseRemind, false);
    FirebaseManager::ReportWindowClose(Window::SkipTicketPurchaseRemindPopup);
    EffectHide(false, kRemindSource);
}

void SkipTicketManager::OnSkipTicketPurchaseRemindExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    ClosePurchaseRemind();
}

void SkipTicketManager::OnSkipTicketPurchaseRemindShopButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(Window::SkipTicketPurchaseRemindPopup, Action::OpenShop);
    // Both popups are closed before the store opens. The chooser's reward action is dropped, and
    // its onLeft runs if it was open; if the reminder came from the add button with no chooser
    // showing, that call only clears leftover state.
    ClosePurchaseRemind();
    CloseChoose(true);
    if (IAPStoreManager* store = IAPStoreManager::instance())
        store->OnIapStorePanelOpenFromSkipTicketAddButton(FirebaseManager::ShopRedirectPlacement::SKIP_TICKET_PURCHASE_POPUP);
}
