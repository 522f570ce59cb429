#include "Scripts/IAPCouponDataManager.h"

#include <cstdio>

#include "Scripts/DataManager.h"
#include "Scripts/TimerManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"

void IAPCouponDataManager::Init() {
    DataManager& data = DataManager::Instance();
    IapCouponDiscountPercentCache = data.IapCouponDiscountPercent();
    IapCouponDiscountExpireTimeCache = data.IapCouponDiscountExpireTime();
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
    const engine::DateTime now = TimerManager::Instance().CurrentTime();
    char buf[48] = "00:00:00";
    if (IapCouponDiscountExpireTimeCache > now) {
        const engine::TimeSpan left = IapCouponDiscountExpireTimeCache - now;
        const long long hours = left.Ticks() / engine::TimeSpan::TicksPerHour;
        std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", hours, left.Minutes(), left.Seconds());
    }
    leftTimeText->SetText(buf);
}
