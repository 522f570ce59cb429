#pragma once
// IAPCouponManager: the coupon claim popup of the play scene.
//
// Interim: the claim popup is not built yet; TryOpenCouponClaimPopup answers false and shows
// nothing, so no coupon is offered.
#include "engine/Component.h"
#include "engine/Object.h"

class IAPCouponManager : public engine::Component {
public:
    // The play scene's instance; null until created and again once destroyed.
    static IAPCouponManager* Instance() { return instance_.Get(); }

    // Opens the claim popup when a coupon is offerable; true when it opened.
    bool TryOpenCouponClaimPopup();

    void Awake() override;

private:
    static inline engine::Ref<IAPCouponManager> instance_;
};
