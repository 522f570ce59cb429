#include "Scripts/IAPCouponManager.h"

void IAPCouponManager::Awake() { instance_ = this; }

bool IAPCouponManager::TryOpenCouponClaimPopup() { return false; }
