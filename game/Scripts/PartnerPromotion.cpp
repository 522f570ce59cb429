/*
 * Runs a partner promotion from popup to payout. Opening the popup caches the coin reward and the
 * check time; the link button stamps the click time, puts up the check overlay and opens the page;
 * the next resume measures the time away and either pays and marks the account linked, or shows
 * the failure popup. Each of the three animations keeps one handle and stops its former run before
 * starting again. The sparkle source is hidden while the popup or a check is up, so a path that
 * ends the flow has to release it.
 */
#include "Scripts/PartnerPromotion.h"

#include <cmath>
#include <cstdint>

#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AlmediaManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "Scripts/VybsManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
#include "engine/Url.h"

using engine::Color;
using engine::Mathf;
using engine::Vector3;

void PartnerItemTexts::SetText(const std::string& title, const std::string& description) const {
    view::SetText(TitleText, title);
    view::SetText(DescriptionText, description);
}

template <class T>
void PartnerPromotion<T>::BindViews() {
    // The card's resting place is read here, before an animation has moved it; later animations
    // start from, end at or are reset to this position.
    if (engine::GameObject* root = popup.Get()) {
        if (engine::GameObject* bg = root->Find(kBackgroundPath)) backgroundImage = bg->GetComponent<engine::Image>();
        if (engine::GameObject* panel = root->Find(kPanelPath)) {
            popupTrans = panel->transform();
            popupPosition = panel->transform()->localPosition();
        }
    }
    popupWindow.Bind(popup, Identity().popupWindow);
    resultWindow.Bind(result, Identity().resultWindow);
    checkFailWindow.Bind(checkFailPopup, Identity().checkFailWindow);
    // The handlers hold a Ref instead of a bare this, so a tap that arrives after the object is
    // gone does nothing.
    engine::Ref<T> self(static_cast<T*>(this));
    auto bind = [&](const engine::Ref<engine::Button>& button, void (PartnerPromotion::*handler)()) {
        if (button) button->onClick.AddFor(this, [self, handler] {
            if (T* m = self.Get()) (m->*handler)();
        });
    };
    bind(promotionButton, &PartnerPromotion::OnPromotionButtonClicked);
    bind(exitButton, &PartnerPromotion::OnExitButtonClicked);
    bind(linkButton, &PartnerPromotion::OnLinkButtonClicked);
    bind(exitFailButton, &PartnerPromotion::OnCheckFailExitButtonClicked);
    // Hidden until the partner's showing rule calls SetPromotionButtonShown(true).
    if (promotionButton) promotionButton->gameObject()->SetActive(false);
    view::SetActive(popup, false);
}

// ---- Automatic popup and the popup ------------------------------------------------------------

template <class T>
bool PartnerPromotion<T>::TryAutoPopup(const std::function<bool()>& extraBlock, const std::function<void()>& onDue) {
    // Only decides and counts: on true the caller still has to open the popup. The level test is
    // strict, so with a start level of 10, level 10 is refused and level 11 passes. A refusal
    // leaves the counters as they were.
    const Settings s = ReadSettings();
    if (IsLinked() || AdjustCtrl::AdjustId().empty() || AdjustCtrl::AdvertisingId().empty() || !s.enable) return false;
    if (extraBlock && extraBlock()) return false;
    if (autoPopupCount >= s.popupCountInOneSession) return false;
    if (DataManager::Instance().ClassicLevel() <= s.autoPopupLevelStart) return false;
    if (autoPopupIntervalCount > 0) return false;
    // Runs before the counters change, so the callback still sees the values from before this
    // popup.
    if (onDue) onDue();
    // Blocks further automatic popups until the level wins have counted it down to 0. With an
    // interval of 3, the next one can come after three wins at the earliest, if each win takes off
    // one.
    autoPopupIntervalCount = s.autoPopupLevelInterval;
    autoPopupCount = engine::SaturatingAdd(autoPopupCount, 1);
    popupDisplayCount = engine::SaturatingAdd(popupDisplayCount, 1);
    return true;
}

template <class T>
void PartnerPromotion<T>::OpenPopupCommon(bool fromButton) {
    popupWindow.Open();
    const Settings s = ReadSettings();
    // Reward and check time are frozen for this showing: the resume check uses these fields and
    // does not read the settings again.
    coinReward = s.rewardCoin;
    checkSeconds = s.checkSeconds;
    view::SetInteractable(linkButton, true);
    // Texts are written only when exactly three slots are set; with another number the slots keep
    // what they show.
    if (itemTextList.size() == 3) {
        const auto points = SellingPoints(coinReward);
        for (size_t i = 0; i < 3 && i < points.size(); ++i) itemTextList[i].SetText(points[i].first, points[i].second);
    }
    PlayPopupAnim(true, fromButton, nullptr);
    if (AdventureManager* adventure = AdventureManager::Instance()) adventure->SetAdventureButtonEffectHideState(true, Identity().sparkleSource);
}

template <class T>
void PartnerPromotion<T>::ReleaseSparkle() const {
    if (AdventureManager* adventure = AdventureManager::Instance()) adventure->SetAdventureButtonEffectHideState(false, Identity().sparkleSource);
}

template <class T>
void PartnerPromotion<T>::HidePopupAndRefresh() {
    popupWindow.Close();
    RefreshPromotionButtonState();
}

template <class T>
void PartnerPromotion<T>::OnExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    // The animated close keeps the window open until the animation ends, and only then hides the
    // popup and refreshes the button. If StopPopupAnim cuts it, that callback is dropped, so
    // whoever cuts it must close the popup itself, as OnLinkButtonClicked does.
    if (AnimatesClose()) {
        engine::Ref<T> self(static_cast<T*>(this));
        PlayPopupAnim(false, ClosesToButton(), [self] {
            if (T* m = self.Get()) m->HidePopupAndRefresh();
        });
    } else {
        StopPopupAnim();
        HidePopupAndRefresh();
    }
    // Released at the tap, without waiting for the closing animation.
    ReleaseSparkle();
}

template <class T>
void PartnerPromotion<T>::OnPromotionButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    Identity().logPromotionTap();
    // Counts automatic and button openings together; the link tap event reports this total.
    popupDisplayCount = engine::SaturatingAdd(popupDisplayCount, 1);
    OpenPopupFromButton();
}

// ---- Link and check ---------------------------------------------------------------------------

template <class T>
std::string PartnerPromotion<T>::SafeLinkUrl(const std::string& account_id, const std::string& gaid) const {
    std::string link = BuildLinkUrl(account_id, gaid);
    if (!link.empty() && engine::Url::IsSafeExternalLink(link)) return link;
    engine::Debug::LogWarning(std::string(Identity().sparkleSource) + ": the partner link is not an absolute http or https link; nothing opened");
    return {};
}

template <class T>
bool PartnerPromotion<T>::OpenLinkUrl(const std::string& account_id, const std::string& gaid) {
    // Checks the link again even though OnLinkButtonClicked has already done so, because this
    // method is public and can be called directly.
    const std::string link = SafeLinkUrl(account_id, gaid);
    if (link.empty()) return false;
    engine::Application::OpenURL(link);
    return true;
}

template <class T>
void PartnerPromotion<T>::OnLinkButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    const std::string link = SafeLinkUrl(AdjustCtrl::AdjustId(), AdjustCtrl::AdvertisingId());
    if (link.empty()) return;  // no check starts: the player stays on the popup
    popupWindow.Report(AppWindow::PopupAction::OpenOffer);
    // The stamp and the flag must be set before the page opens, since leaving the game and coming
    // back is what ends the check. DateTime::MaxValue in this field means that no check is being
    // timed.
    ctaClickTime = TimerManager::Instance().CurrentTime();
    isWaitingLinkResult = true;
    // App-open ads are the kind shown when an app comes to the foreground, which is just what the
    // return from the partner's page is.
    AdMgr::Instance().MaskAd(Model_Ad::AdType::APP_OPEN);
    Identity().logLinkTap(popupDisplayCount);
    resultWindow.Open();
    // An earlier check can have left both clear: RewardAnim fades the background out, and either
    // result hides the checking text.
    if (resultBackgroundImage) resultBackgroundImage->SetColor(ResultBackgroundStartColor);
    if (checkingText) checkingText->SetColor(Color{1, 1, 1, 1});
    // Stopped before the window closes, so that a closing animation still under way cannot run its
    // callback later.
    StopPopupAnim();
    popupWindow.Close();
    OpenLinkUrl(AdjustCtrl::AdjustId(), AdjustCtrl::AdvertisingId());
}

template <class T>
void PartnerPromotion<T>::OnApplicationPause(bool paused) {
    if (paused || this->isDuplicate()) return;
    if (isWaitingLinkResult && ctaClickTime != engine::DateTime::MaxValue()) {
        const double away = (TimerManager::Instance().CurrentTime() - ctaClickTime).TotalSeconds();
        // The time is cut to whole seconds for the analytics event. A value outside the int range
        // is clamped first, because casting it directly is undefined behaviour, and a non-finite
        // one becomes 0.
        const int duration =
            std::isfinite(away) ? static_cast<int>(std::clamp(std::trunc(away), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX))) : 0;
        // Cleared before the result is handled, so a second resume cannot pay the same check
        // twice.
        isWaitingLinkResult = false;
        ctaClickTime = engine::DateTime::MaxValue();
        // Compares the uncut time: with checkSeconds at 30, exactly 30.0 seconds fails, while 30.4
        // succeeds and is logged as 30. A clock that went backwards gives a negative time, which
        // fails for a check time of 0 or more.
        if (away > checkSeconds) OnLinkCheckSuccess(duration);
        else OnLinkCheckFailed(duration);
        return;
    }
    // Back with a check already answered (its fail popup up, or the overlay still shown): both
    // close, as the fail popup's exit does.
    if (resultWindow.IsOpen() || checkFailWindow.IsOpen()) CloseResult();
    isWaitingLinkResult = false;
    ctaClickTime = engine::DateTime::MaxValue();
}

template <class T>
void PartnerPromotion<T>::CloseResult() {
    checkFailWindow.Close();
    resultWindow.Close();
    RefreshPromotionButtonState();
    ReleaseSparkle();
}

template <class T>
void PartnerPromotion<T>::OnLinkCheckSuccess(int duration) {
    // With no reward to show, the overlay closes at once; otherwise RewardAnim closes it and
    // releases the sparkle when it ends.
    if (coinReward <= 0) {
        resultWindow.Close();
        ReleaseSparkle();
    } else {
        if (checkingText) checkingText->SetColor(Color{0, 0, 0, 0});
        DataManager& data = DataManager::Instance();
        const int before = data.Diamond();
        // The coins are credited before the animation starts, so cutting the animation costs the
        // player nothing. With 100 held and a reward of 50, the balance becomes 150 and the text
        // then counts from 100 to 150.
        data.SetDiamond(engine::SaturatingAdd(before, coinReward));
        PlayRewardAnim(before, data.Diamond());
    }
    // Marked before the refresh, so the button's showing rule already runs against the linked
    // state.
    SetLinked();
    RefreshPromotionButtonState();
    Identity().logRewardClaimed(coinReward, duration);
    Identity().logAttributionReward();
}

template <class T>
void PartnerPromotion<T>::OnLinkCheckFailed(int duration) {
    if (checkingText) checkingText->SetColor(Color{0, 0, 0, 0});
    // The overlay stays open behind this popup; CloseResult later closes the two together.
    checkFailWindow.Open();
    Identity().logCheckFailed(duration);
}

template <class T>
void PartnerPromotion<T>::OnCheckFailExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    CloseResult();
}

// ---- Animations -------------------------------------------------------------------------------

template <class T>
void PartnerPromotion<T>::PlayPopupAnim(bool isFadeIn, bool fromButton, std::function<void()> onComplete) {
    // Puts the card back at its resting pose before the new end points are worked out.
    StopPopupAnim();
    // Positions in the card's parent space, so the card moves the same in every window size.
    const bool buttonShown = promotionButton && promotionButton->gameObject()->activeInHierarchy();
    engine::Transform* space = popupTrans ? popupTrans->parent() : nullptr;
    const Vector3 buttonPos =
        promotionButton && space ? space->InverseTransformPoint(promotionButton->transform()->position()) : popupPosition;
    // Opening starts at the button only if the button is visible; otherwise the card grows in
    // place. Closing with fromButton heads for the button's position even when the button is
    // hidden.
    const Vector3 origin = fromButton && buttonShown ? buttonPos : popupPosition;
    const Vector3 from = isFadeIn ? origin : popupPosition;
    const Vector3 to = isFadeIn ? popupPosition : (fromButton ? buttonPos : popupPosition);
    popupAnim = this->StartCoroutine(PopupAnim(isFadeIn, from, to, std::move(onComplete)));
}

template <class T>
engine::Routine PartnerPromotion<T>::PopupAnim(bool isFadeIn, Vector3 from, Vector3 to, std::function<void()> onComplete) {
    // Hidden: a clear dim and no size; shown: the dim at 0.8 and the card whole.
    const PopupTransition::Pose hidden{Color{0, 0, 0, 0}, Vector3{0, 0, 0}, isFadeIn ? from : to};
    const PopupTransition::Pose shown{Color{0, 0, 0, 0.8f}, Vector3{1, 1, 1}, isFadeIn ? to : from};
    // Named, not made inside the co_await expression: temporaries there are not safe with this compiler.
    PopupTransition move{.dim = backgroundImage, .panel = popupTrans, .seconds = PopupAnimSeconds};
    move.Between(isFadeIn, hidden, shown);
    co_await PopupTransition::Play(std::move(move));
    // The handle is cleared before the callback, which may start another animation; clearing it
    // afterwards would wipe the new handle.
    popupAnim.Reset();
    if (onComplete) onComplete();
}

template <class T>
void PartnerPromotion<T>::StopPopupAnim() {
    // Stopping drops the pending onComplete. The pose below is restored even when nothing was
    // running, which also undoes the zero size a finished closing animation leaves behind.
    if (popupAnim.IsRunning()) this->StopCoroutine(popupAnim);
    popupAnim.Reset();
    // A cut animation leaves the popup whole.
    if (popupTrans) {
        popupTrans->SetLocalScale({1, 1, 1});
        popupTrans->SetLocalPosition(popupPosition);
    }
    if (backgroundImage) backgroundImage->SetColor(Color{0, 0, 0, 0.8f});
}

template <class T>
void PartnerPromotion<T>::SetPromotionButtonShown(bool shown) {
    if (!promotionButton) return;
    if (shown) {
        // Must be active first, because PlayPromotionButtonAnim skips the animation for an
        // inactive button.
        promotionButton->gameObject()->SetActive(true);
        PlayPromotionButtonAnim(true, nullptr);
        return;
    }
    engine::Ref<engine::Button> button = promotionButton;
    // Hiding has no animation: the callback runs inside this call, so the button is gone when it
    // returns.
    PlayPromotionButtonAnim(false, [button] {
        if (button) button->gameObject()->SetActive(false);
    });
}

template <class T>
void PartnerPromotion<T>::PlayPromotionButtonAnim(bool isFadeIn, std::function<void()> onComplete) {
    StopPromotionButtonAnim();
    // When there is nothing to animate, the callback still runs, at once and before this method
    // returns.
    if (!isFadeIn || !promotionButton || !promotionButton->gameObject()->activeInHierarchy()) {
        if (onComplete) onComplete();
        return;
    }
    promotionButtonAnim = this->StartCoroutine(ButtonAnim(std::move(onComplete)));
}

template <class T>
engine::Routine PartnerPromotion<T>::ButtonAnim(std::function<void()> onComplete) {
    engine::Ref<engine::Button> button = promotionButton;
    // A named step: a lambda made inside the co_await expression is not safe with this compiler.
    std::function<void(float)> step = [button](float t) {
        if (button) button->transform()->SetLocalScale({t, t, t});
    };
    co_await CoroutineHelper::Tween(PopupAnimSeconds, CoroutineHelper::EaseLinear, std::move(step));
    if (button) button->transform()->SetLocalScale({1, 1, 1});
    promotionButtonAnim.Reset();
    if (onComplete) onComplete();
}

template <class T>
void PartnerPromotion<T>::StopPromotionButtonAnim() {
    if (promotionButtonAnim.IsRunning()) this->StopCoroutine(promotionButtonAnim);
    promotionButtonAnim.Reset();
    // A cut animation would otherwise leave the button at a partial size.
    if (promotionButton) promotionButton->transform()->SetLocalScale({1, 1, 1});
}

template <class T>
void PartnerPromotion<T>::PlayRewardAnim(int coinFrom, int coinTo) {
    StopRewardAnim();
    rewardAnim = this->StartCoroutine(RewardAnim(coinFrom, coinTo));
}

template <class T>
void PartnerPromotion<T>::StopRewardAnim() {
    if (rewardAnim.IsRunning()) this->StopCoroutine(rewardAnim);
    rewardAnim.Reset();
    // A stopped coroutine never reaches its own last lines, so the reward object is hidden here.
    view::SetActive(reward, false);
}

template <class T>
engine::Routine PartnerPromotion<T>::RewardAnim(int coinFrom, int coinTo) {
    // Takes about 2.5 seconds: waits of 0.5 and 1.0, then 0.5 for the count and 0.5 for the fade.
    view::SetActive(reward, true);
    view::SetText(rewardCoinText, std::to_string(coinFrom));
    co_await engine::WaitForSeconds{0.5f};
    AudioManager::Instance().PlayAudioIapPackageBoxOpen();
    co_await engine::WaitForSeconds{1.0f};
    AudioManager::Instance().PlayAudioCoinCollect();
    engine::Ref<engine::Text> text = rewardCoinText;
    // A named step: a lambda made inside the co_await expression is not safe with this compiler.
    std::function<void(float)> step = [text, coinFrom, coinTo](float t) {
        const double value = coinFrom + static_cast<double>(coinTo - coinFrom) * Mathf::Clamp01(t);
        // From 100 to 150, t = 0.5 shows 125. The last step writes coinTo itself, so rounding
        // cannot leave the text one off.
        view::SetText(text, std::to_string(t >= 1.f ? coinTo : static_cast<int>(std::nearbyint(value))));
    };
    co_await CoroutineHelper::Tween(0.5f, CoroutineHelper::EaseLinear, std::move(step));
    engine::Ref<engine::Image> bg = resultBackgroundImage;
    std::function<void(float)> fade = [bg](float t) {
        if (bg) bg->SetColor(Color::Lerp(ResultBackgroundStartColor, Color{0, 0, 0, 0}, t));
    };
    co_await CoroutineHelper::Tween(0.5f, CoroutineHelper::EaseLinear, std::move(fade));
    view::SetActive(reward, false);
    // Does nothing if CloseResult has already closed the overlay during the animation.
    resultWindow.Close();
    rewardAnim.Reset();
    ReleaseSparkle();
}

// The member templates are defined in this source file, so each partner type has to be
// instantiated here; a new partner without its own line would fail to link.
template class PartnerPromotion<AlmediaManager>;
template class PartnerPromotion<VybsManager>;
