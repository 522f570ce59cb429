/*
 * Keeps the active coupon's percent and end in static caches that mirror the saved data, so that
 * frequent checks and badge refreshes read memory. Init must run before the caches mean anything,
 * since they start as "no coupon". Claiming and ending a coupon write the saved values and the
 * caches together, and readers rely on the two agreeing. The expiry check and a matching purchase
 * both end a coupon through the same private step.
 */
#include "Scripts/IAPCouponDataManager.h"


#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/TimerManager.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Saturating.h"
#include "engine/TextFormat.h"
#include "engine/ui/Text.h"

void IAPCouponDataManager::Init() {
    DataManager& data = DataManager::Instance();
    IapCouponDiscountPercentCache = data.IapCouponDiscountPercent();
    IapCouponDiscountExpireTimeCache = data.IapCouponDiscountExpireTime();
}

void IAPCouponDataManager::ClaimCoupon(int toClaimCouponDiscountPercent, int toClaimCouponActiveSeconds) {
    DataManager& data = DataManager::Instance();
    // The claimed count is also the index at which the next offer scan starts, so a count going
    // from 1 to 2 makes the next scan begin at items[2].
    data.SetIapCouponClaimedCount(engine::SaturatingAdd(data.IapCouponClaimedCount(), 1));
    data.SetIapCouponDiscountPercent(toClaimCouponDiscountPercent);
    const engine::DateTime end = TimerManager::Instance().CurrentTime().AddSeconds(toClaimCouponActiveSeconds);
    data.SetIapCouponDiscountExpireTime(end);
    IapCouponDiscountPercentCache = toClaimCouponDiscountPercent;
    IapCouponDiscountExpireTimeCache = end;
    FirebaseManager::Instance().LogCouponDiscountClaim(toClaimCouponDiscountPercent);
}

// Leaves the claimed count alone, so ending a coupon does not move the offer scan back.
void IAPCouponDataManager::EndCoupon() {
    DataManager& data = DataManager::Instance();
    data.SetIapCouponDiscountPercent(0);
    data.SetIapCouponDiscountExpireTime(engine::DateTime::MinValue());
    IapCouponDiscountPercentCache = 0;
    IapCouponDiscountExpireTimeCache = engine::DateTime::MinValue();
    CompleteLevelCount = 0;
}

// A purchase may complete after its coupon has gone: one made at 20 percent must not use up a 40
// percent coupon claimed since.
void IAPCouponDataManager::SetCouponUsed(int discount) {
    if (IapCouponDiscountPercentCache <= 0 || discount != IapCouponDiscountPercentCache) return;
    EndCoupon();
}

void IAPCouponDataManager::RefreshCouponExpireState() {
    // The minimum date stands for "no end"; without this test it would compare as long past and
    // end the coupon at once.
    if (IapCouponDiscountPercentCache <= 0 || IapCouponDiscountExpireTimeCache == engine::DateTime::MinValue()) return;
    TimerManager& timer = TimerManager::Instance();
    if (timer.IsInSync() || !timer.IsSyncSuccess()) return;
    if (timer.CurrentTime() >= IapCouponDiscountExpireTimeCache) EndCoupon();
}

void IAPCouponDataManager::IncCompleteLevelCount() {
    if (DataManager::Instance().GameMode == MapManager::GameMode::GUIDE) return;
    if (CompleteLevelCount < INT32_MAX) ++CompleteLevelCount;
}

void IAPCouponDataManager::RefreshCouponInButton(engine::GameObject* coupon, engine::Text* leftTimeText) {
    if (IapCouponDiscountPercentCache <= 0) {
        if (coupon && coupon->activeSelf()) coupon->SetActive(false);
        return;
    }
    if (coupon && !coupon->activeSelf()) coupon->SetActive(true);
    if (!leftTimeText) return;
    // A coupon can outlive its end while the clock is unsynchronised, so the time left stops at
    // zero instead of turning negative.
    const engine::DateTime now = TimerManager::Instance().CurrentTime();
    const engine::TimeSpan left =
        IapCouponDiscountExpireTimeCache > now ? IapCouponDiscountExpireTimeCache - now : engine::TimeSpan::Zero();
    leftTimeText->SetText(engine::ClockText(left, engine::ClockForm::TotalHours));
}

void IAPCouponDataManager::RefreshCoupon(engine::GameObject* coupon, engine::Text* leftTimeText, engine::Text* discountText) {
    RefreshCouponInButton(coupon, leftTimeText);
    if (discountText && discountText->gameObject()->activeInHierarchy())
        discountText->SetText(std::to_string(IapCouponDiscountPercentCache) + "%");
}

namespace {
// The coupon caches are read from the saved data again by the next Init; the run's levels count from zero.
const engine::ResetHook kReset("iap coupon data", [] {
    IAPCouponDataManager::IapCouponDiscountPercentCache = 0;
    IAPCouponDataManager::IapCouponDiscountExpireTimeCache = engine::DateTime::MinValue();
    IAPCouponDataManager::CompleteLevelCount = 0;
});
}  // namespace
