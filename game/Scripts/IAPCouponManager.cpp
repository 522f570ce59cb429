/*
 * Runs the coupon offer of the play scene: it counts wins, picks an entry from the configured
 * list, shows it and hands the claim to IAPCouponDataManager. The offer lives in two fields,
 * percent and seconds, which are filled when the popup opens and zeroed when it is claimed.
 * Opening and closing share one animation, and starting either stops the one that is running.
 */
#include "Scripts/IAPCouponManager.h"

#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "engine/GameObject.h"
#include "engine/ui/UI.h"

using engine::Color;
using engine::Vector3;

void IAPCouponManager::Awake() { instance_ = this; }

void IAPCouponManager::Start() {
    if (engine::Button* cta = claimButton.Get())
        cta->onClick.AddFor(this, [self = engine::Ref<IAPCouponManager>(this)] {
            if (self) self->OnClaimClicked();
        });
    if (ScenePlayManager* driver = ScenePlayManager::Instance())
        levelWon = driver->LevelWon().Connect(this, &IAPCouponManager::OnLevelWon);
}

void IAPCouponManager::OnDestroy() {
    // Another instance may have registered itself in the meantime, and its registration must
    // survive this one's destruction.
    if (instance_.Get() == this) instance_ = nullptr;
}

void IAPCouponManager::OnLevelWon() { IAPCouponDataManager::IncCompleteLevelCount(); }

bool IAPCouponManager::TryOpenCouponClaimPopup() {
    if (IAPCouponDataManager::CompleteLevelCount < 1) return false;
    toClaimCouponDiscountPercent = 0;
    toClaimCouponActiveSeconds = 0;
    TimerManager& timer = TimerManager::Instance();
    // Either sign of a coupon blocks a new offer. A percent still held after its end counts too,
    // until the expiry check has ended it.
    if (IAPCouponDataManager::IapCouponDiscountPercentCache > 0 ||
        IAPCouponDataManager::IapCouponDiscountExpireTimeCache > timer.CurrentTime())
        return false;
    DataManager& data = DataManager::Instance();
    const auto& items = data.GameStartConfigs().IapCouponConfigs.items;
    const int claimed = data.IapCouponClaimedCount();
    if (claimed < 0 || static_cast<size_t>(claimed) >= items.size()) return false;
    const engine::DateTime firstDay = data.FirstOpenTime().Date();
    const engine::DateTime today = timer.CurrentDay().Date();
    // Entries that are invalid or not yet due are skipped, not waited for. With one coupon claimed
    // the scan starts at items[1]; if its day is 3 and the first launch was on the 10th, it is due
    // from the 13th, and until then a later entry that is due can be offered.
    for (size_t i = static_cast<size_t>(claimed); i < items.size(); ++i) {
        int percent = 0, presentDay = 0, seconds = 0;
        if (!items[i].TryGetCouponData(percent, presentDay, seconds) || percent <= 0 || seconds <= 0) continue;
        if (today < firstDay.AddDays(presentDay)) continue;
        toClaimCouponDiscountPercent = percent;
        toClaimCouponActiveSeconds = seconds;
        claimPopup.Open();
        PlayPopupAnim(true, nullptr);
        SetDiscountValue(percent);
        return true;
    }
    return false;
}

void IAPCouponManager::OnClaimClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    claimPopup.Report(AppWindow::PopupAction::Claimed);
    if (toClaimCouponDiscountPercent > 0 && toClaimCouponActiveSeconds > 0) {
        IAPCouponDataManager::ClaimCoupon(toClaimCouponDiscountPercent, toClaimCouponActiveSeconds);
        // Zeroing the offer makes a second click during the closing animation claim nothing.
        toClaimCouponDiscountPercent = 0;
        toClaimCouponActiveSeconds = 0;
    }
    PlayPopupAnim(false, [self = engine::Ref<IAPCouponManager>(this)] {
        if (!self) return;
        self->claimPopup.Close();
    });
}

void IAPCouponManager::SetDiscountValue(int discountPercent) {
    if (discountText) discountText->SetText(std::to_string(discountPercent) + "%");
}

void IAPCouponManager::StopPopupAnim() {
    if (popupAnim.IsRunning()) StopCoroutine(popupAnim);
}

// On opening, the card grows from scale 0 at the world origin to the popup root's position; on
// closing, it shrinks from there to the store button, or in place when no button is set.
void IAPCouponManager::PlayPopupAnim(bool isFadeIn, std::function<void()> onComplete) {
    StopPopupAnim();
    const Color dark{0, 0, 0, 0.8f}, clear{0, 0, 0, 0};
    const Color fromColor = isFadeIn ? clear : dark, toColor = isFadeIn ? dark : clear;
    const Vector3 none{0, 0, 0}, full{1, 1, 1};
    const Vector3 fromScale = isFadeIn ? none : full, toScale = isFadeIn ? full : none;
    const Vector3 popupAt = claimPopup ? claimPopup->transform()->position() : Vector3{};
    const Vector3 storeAt = homeStoreButton ? homeStoreButton->transform()->position() : popupAt;
    const Vector3 fromPos = isFadeIn ? Vector3{} : popupAt, toPos = isFadeIn ? popupAt : storeAt;
    auto apply = [bg = claimBackgroundImage, card = claimPopupTrans, fromColor, toColor, fromScale, toScale, fromPos,
                  toPos](float t) {
        if (bg) bg->SetColor(Color::Lerp(fromColor, toColor, t));
        if (card) {
            card->SetLocalScale(Vector3::Lerp(fromScale, toScale, t));
            card->SetPosition(Vector3::Lerp(fromPos, toPos, t));
        }
    };
    // Sets the starting pose at once, so the card is not seen in its previous pose before the
    // tween's first step.
    apply(0);
    popupAnim = StartCoroutine(CoroutineHelper::RunAndMark(
        CoroutineHelper::Tween(POPUP_ANIM_SECONDS, CoroutineHelper::EaseLinear, apply), std::move(onComplete)));
}
