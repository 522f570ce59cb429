#pragma once
// IAPCouponDataManager: the active purchase coupon (its percent and end) and the coupon badges.
//
// A coupon is claimed from the claim popup (percent and end saved), used up by a purchase at its
// discount, or ends when the trusted clock reaches its end (only while the last server-time
// synchronisation succeeded and none runs).  Whenever one ends, the won-level count starts again, so
// the next offer needs another won level in this run.
#include "engine/DateTime.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class IAPCouponDataManager {
public:
    IAPCouponDataManager() = delete;

    // Percent of the active coupon, 0 when none.
    static inline int IapCouponDiscountPercentCache = 0;
    // End of the active coupon; the minimum date when none.
    static inline engine::DateTime IapCouponDiscountExpireTimeCache = engine::DateTime::MinValue();
    // Levels won in this run outside the guide since the last coupon ended.
    static inline int CompleteLevelCount = 0;

    // Loads the caches from the saved percent and end.
    static void Init();
    // Activates a coupon of that percent for that many seconds from the trusted now.
    static void ClaimCoupon(int toClaimCouponDiscountPercent, int toClaimCouponActiveSeconds);
    // Uses the active coupon up when `discount` is its percent (a purchase of its discounted id).
    static void SetCouponUsed(int discount);
    // Ends the active coupon once the trusted clock reaches its end (200 ms tick).
    static void RefreshCouponExpireState();
    // Counts a won level unless the guide is being played.
    static void IncCompleteLevelCount();
    // While a coupon is held: shows `coupon` with the time left ("HH:mm:ss", total hours); else hides it.
    static void RefreshCouponInButton(engine::GameObject* coupon, engine::Text* leftTimeText);
    // The same, and the percent ("40%") in `discountText` while its object is active.
    static void RefreshCoupon(engine::GameObject* coupon, engine::Text* leftTimeText, engine::Text* discountText);

private:
    static void EndCoupon();
};
