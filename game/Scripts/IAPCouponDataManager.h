#pragma once
// IAPCouponDataManager: the active purchase coupon (its percent and end) and the coupon badges.
//
// Interim: claiming, use and expiry come with the coupon popup; until then the caches hold what
// Init read from the saved values.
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
    // Counts a won level unless the guide is being played.
    static void IncCompleteLevelCount();
    // While a coupon is held: shows `coupon` with the time left ("HH:mm:ss", total hours); else hides it.
    static void RefreshCouponInButton(engine::GameObject* coupon, engine::Text* leftTimeText);
};
