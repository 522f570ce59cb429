/*
 * Puts a choice between playing with ads and buying them off in front of the first interstitial.
 * TryShowBeforeFirstInterstitial stores the caller's two actions and opens the popup; the play
 * button later runs the first, while a successful purchase drops it and runs the second. Two flags
 * tie store events to this popup: requested is raised around its own Purchase call, and pending
 * once the store reports a start. Events that arrive without the matching flag are ignored.
 */
#include "Scripts/NoAdsChoicePopupManager.h"

#include <algorithm>
#include <string>

#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using namespace engine;

void NoAdsChoicePopupManager::Awake() {
    instance_ = this;
    Ref<NoAdsChoicePopupManager> self(this);
    // The button member's address is the key under which OnDestroy removes the listener. The
    // callback also tests self, so a click that comes after destruction does nothing.
    if (Button* b = playWithAdsButton.Get()) b->onClick.AddFor(this, [self] { if (self) self->HandlePlayWithAdsClicked(); }, &playWithAdsButton);
    if (Button* b = removeAdsButton.Get()) b->onClick.AddFor(this, [self] { if (self) self->HandleRemoveAdsClicked(); }, &removeAdsButton);
}

void NoAdsChoicePopupManager::Start() {
    DataManager& d = DataManager::Instance();
    // A recorded display time means an interstitial has already been shown, so there is no first
    // one left to precede.
    if (!d.IsNoAdsChoicePopupResolved() && d.InterstitialAdDisplayTime() > DateTime::MinValue()) d.SetIsNoAdsChoicePopupResolved(true);
    IAPManager& iap = IAPManager::Instance();
    purchaseEvents.push_back(iap.onItemPurchaseStart.Connect(this, &NoAdsChoicePopupManager::HandlePurchaseStarted));
    purchaseEvents.push_back(
        iap.onNonConsumablePurchaseSuccess.Connect(this, &NoAdsChoicePopupManager::HandleNoAdsPurchaseSucceeded));
    purchaseEvents.push_back(iap.onItemPurchaseFailed.Connect(this, &NoAdsChoicePopupManager::HandleNoAdsPurchaseFailed));
    // A deferred purchase, or one finished without its success event, counts as a failure here:
    // the buttons work again, so the popup can always be left.
    purchaseEvents.push_back(iap.onItemPurchaseDeferred.Connect(this, &NoAdsChoicePopupManager::HandleNoAdsPurchaseFailed));
    // When this event follows a success, the pending flag is already down and the failure handler
    // returns at once.
    purchaseEvents.push_back(iap.onItemPurchaseFinished.Connect(this, &NoAdsChoicePopupManager::HandleNoAdsPurchaseFailed));
}

void NoAdsChoicePopupManager::OnDestroy() {
    if (Button* b = playWithAdsButton.Get()) b->onClick.Remove(&playWithAdsButton);
    if (Button* b = removeAdsButton.Get()) b->onClick.Remove(&removeAdsButton);
    purchaseEvents.clear();  // nothing of a purchase reaches the popup once its actions are dropped
    pendingInterstitialAction = nullptr;
    pendingInterstitialCompleteAction = nullptr;
    // The fade stops before the alphas are forced to 1, or its next step could overwrite them.
    StopPopupFadeIn();
    SetPopupCanvasGroupsAlpha(1);
    SetChoiceCardsBlockRaycasts(true);
    if (instance_.Get() == this) instance_ = nullptr;
}

// True means the popup has the matter in hand; false means it kept neither action. A call made
// while the popup is open returns true but its actions are not stored, so the first caller's stay
// in force.
bool NoAdsChoicePopupManager::TryShowBeforeFirstInterstitial(const Action& showInterstitial, const Action& onInterstitialComplete) {
    if (IsPopupOpen()) return true;
    DataManager& d = DataManager::Instance();
    // These refusals do not mark the choice resolved, so a later call can still show the popup.
    if (!showInterstitial || !popup || !playWithAdsButton || !removeAdsButton || !d.RemoteConfigData().IsNoAdsChoicePopupEnabled ||
        d.IsNoAdsChoicePopupResolved())
        return false;
    // Tested again because an interstitial may have been shown since Start.
    if (d.InterstitialAdDisplayTime() > DateTime::MinValue()) {
        d.SetIsNoAdsChoicePopupResolved(true);
        return false;
    }
    std::string productId;
    if (IAPTypes::IsNoForcedAdsOwned(d.NoForcedAdsState()) || !TryGetAvailableNoAdsProductId(productId)) return false;
    // Marked once the popup is certain to open, so it is not offered again whichever way the
    // player leaves it.
    d.SetIsNoAdsChoicePopupResolved(true);
    pendingInterstitialAction = showInterstitial;
    pendingInterstitialCompleteAction = onInterstitialComplete;
    isNoAdsPurchaseRequested = false;
    isNoAdsPurchasePending = false;
    // Runs before Open so that the groups are already transparent when the popup appears, with no
    // flash at full opacity.
    const bool fade = PreparePopupFadeIn();
    popup.Open();
    if (fade) popupFadeCoroutine = StartCoroutine(PlayPopupFadeIn());
    return true;
}

bool NoAdsChoicePopupManager::TryGetAvailableNoAdsProductId(std::string& productId) const {
    // Emptied first, so the early refusals never leave an old id with the caller.
    productId.clear();
    if (!IAPManager::isInstanceAlive()) return false;
    IAPStoreManager* store = IAPStoreManager::instance();
    if (!store || !store->IsIapEnable()) return false;
    const auto& list = Model_Ad::Instance().AdTypeFullScreenShowList();
    if (std::find(list.begin(), list.end(), IAPManager::FULL_SCREEN_MARKER) != list.end()) return false;
    return IAPManager::Instance().TryGetNoAdsProductId(productId);
}

float NoAdsChoicePopupManager::GetFadeAlpha(float elapsedTime, float delay, float duration) {
    // The clamp holds the alpha at 0 before the delay and at 1 after the end. With delay 0.2,
    // duration 0.4 and elapsed 0.3, t is 0.25 and the eased alpha about 0.16. A duration of 0 or
    // less gives 1 at once, even before the delay.
    const float t = std::clamp(duration > 0 ? (elapsedTime - delay) / duration : 1.f, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

void NoAdsChoicePopupManager::SetCanvasGroupAlpha(const Ref<CanvasGroup>& group, float a) {
    if (CanvasGroup* g = group.Get()) g->SetAlpha(a);
}
void NoAdsChoicePopupManager::SetPopupCanvasGroupsAlpha(float a) {
    for (auto* g : {&backgroundCanvasGroup, &titleCanvasGroup, &tipCanvasGroup, &withAdsCardCanvasGroup, &removeAdsCardCanvasGroup})
        SetCanvasGroupAlpha(*g, a);
}
void NoAdsChoicePopupManager::SetChoiceCardsBlockRaycasts(bool on) {
    if (CanvasGroup* g = withAdsCardCanvasGroup.Get()) g->SetBlocksRaycasts(on);
    if (CanvasGroup* g = removeAdsCardCanvasGroup.Get()) g->SetBlocksRaycasts(on);
}
void NoAdsChoicePopupManager::SetButtonsInteractable(bool on) {
    if (Button* b = playWithAdsButton.Get()) b->SetInteractable(on);
    if (Button* b = removeAdsButton.Get()) b->SetInteractable(on);
}

bool NoAdsChoicePopupManager::PreparePopupFadeIn() {
    StopPopupFadeIn();
    // The fade needs all five groups. If one is missing, the others are shown at full alpha and
    // the cards take clicks immediately.
    const bool fade = backgroundCanvasGroup && titleCanvasGroup && tipCanvasGroup && withAdsCardCanvasGroup && removeAdsCardCanvasGroup;
    SetPopupCanvasGroupsAlpha(fade ? 0 : 1);
    SetChoiceCardsBlockRaycasts(!fade);
    SetButtonsInteractable(true);
    return fade;
}

Routine NoAdsChoicePopupManager::PlayPopupFadeIn() {
    // One clock on real time for the five groups, each fading on its own stretch of it.
    std::function<void(float)> step = [this](float p) {
        const float elapsed = p * PopupFadeDuration;
        SetCanvasGroupAlpha(backgroundCanvasGroup, GetFadeAlpha(elapsed, 0, BackgroundFadeDuration));
        SetCanvasGroupAlpha(titleCanvasGroup, GetFadeAlpha(elapsed, TitleFadeDelay, TitleFadeDuration));
        SetCanvasGroupAlpha(withAdsCardCanvasGroup, GetFadeAlpha(elapsed, CardFadeDelay, CardFadeDuration));
        SetCanvasGroupAlpha(removeAdsCardCanvasGroup, GetFadeAlpha(elapsed, CardFadeDelay, CardFadeDuration));
        SetCanvasGroupAlpha(tipCanvasGroup, GetFadeAlpha(elapsed, TipFadeDelay, TipFadeDuration));
    };
    co_await CoroutineHelper::Tween(PopupFadeDuration, CoroutineHelper::EaseLinear, std::move(step),
                                    {.unscaled = true, .startNow = true});
    // Settles each group at full alpha, even one whose own stretch would end after the shared
    // clock.
    SetPopupCanvasGroupsAlpha(1);
    SetChoiceCardsBlockRaycasts(true);
    // Drops the finished coroutine's handle, so a later StopPopupFadeIn has nothing to stop.
    popupFadeCoroutine.Reset();
}

void NoAdsChoicePopupManager::StopPopupFadeIn() {
    if (popupFadeCoroutine) StopCoroutine(popupFadeCoroutine);
    popupFadeCoroutine.Reset();
}

void NoAdsChoicePopupManager::HandlePlayWithAdsClicked() {
    if (!IsPopupOpen() || isNoAdsPurchasePending || IsFading()) return;
    AudioManager::Instance().PlayAudioButtonPress();
    popup.Report(AppWindow::PopupAction::Play);
    // The action moves to a local and both members are emptied before it runs, so whatever it
    // triggers finds no leftover actions here. The popup closes first and the interstitial
    // follows.
    Action show = std::move(pendingInterstitialAction);
    pendingInterstitialAction = nullptr;
    pendingInterstitialCompleteAction = nullptr;
    ClosePopup();
    if (show) show();
}

void NoAdsChoicePopupManager::ClosePopup() {
    if (!IsPopupOpen()) return;
    StopPopupFadeIn();
    SetPopupCanvasGroupsAlpha(1);
    SetChoiceCardsBlockRaycasts(true);
    popup.Close();
    SetButtonsInteractable(true);
}

void NoAdsChoicePopupManager::HandleRemoveAdsClicked() {
    std::string productId;
    // The product is looked up again at the click, as its availability may have changed since the
    // popup opened.
    if (!IsPopupOpen() || isNoAdsPurchasePending || IsFading() || !TryGetAvailableNoAdsProductId(productId)) return;
    AudioManager::Instance().PlayAudioButtonPress();
    popup.Report(AppWindow::PopupAction::Clicked);
    // Must be set before Purchase, because a start event raised during that call is ignored
    // without it.
    isNoAdsPurchaseRequested = true;
    IAPManager::Instance().Purchase(productId, IAPManager::PurchaseSource::PopUp, AppWindow::Name::NoAdsChoicePopup);
    // If nothing is pending when Purchase returns, the request is withdrawn and a start event
    // arriving later is not taken for this popup's.
    if (!isNoAdsPurchasePending) {
        isNoAdsPurchaseRequested = false;
        SetButtonsInteractable(true);
    }
}

void NoAdsChoicePopupManager::HandlePurchaseStarted() {
    // Purchases started elsewhere also raise this event; only the popup's own request may lock the
    // buttons.
    if (!isNoAdsPurchaseRequested || !IsPopupOpen()) return;
    isNoAdsPurchasePending = true;
    SetButtonsInteractable(false);
}

void NoAdsChoicePopupManager::HandleNoAdsPurchaseSucceeded() {
    if (!isNoAdsPurchasePending) return;
    isNoAdsPurchaseRequested = false;
    isNoAdsPurchasePending = false;
    // The interstitial is dropped, and only the completion action travels on into the coroutine.
    // The buttons stay disabled until ClosePopup, so no click gets in between.
    pendingInterstitialAction = nullptr;
    Action complete = std::move(pendingInterstitialCompleteAction);
    pendingInterstitialCompleteAction = nullptr;
    StartCoroutine(CloseAfterPurchase(std::move(complete)));
}

void NoAdsChoicePopupManager::HandleNoAdsPurchaseFailed() {
    if (!isNoAdsPurchasePending) return;
    isNoAdsPurchaseRequested = false;
    isNoAdsPurchasePending = false;
    // Both stored actions are kept, so the player can try the purchase again or choose to play
    // with ads.
    SetButtonsInteractable(true);
}

Routine NoAdsChoicePopupManager::CloseAfterPurchase(Action onInterstitialComplete) {
    // Waiting a frame lets the purchase event finish before the popup closes. The completion
    // action then waits until the purchase overlay has gone, or the store itself no longer exists.
    co_await NextFrame{};
    ClosePopup();
    while (IAPStoreManager::instance() && IAPStoreManager::instance()->IsPurchaseOverlayShowing()) co_await NextFrame{};
    if (onInterstitialComplete) onInterstitialComplete();
}
