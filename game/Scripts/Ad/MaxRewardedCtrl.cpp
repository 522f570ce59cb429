/*
 * Subscribes a rewarded unit, leaving it uninitialised while its base info is invalid.
 */
#include "Scripts/Ad/MaxRewardedCtrl.h"

void MaxRewardedCtrl::InitAdType() {
    if (!IsAdBaseInfoValid()) return;
    SubscribeFormat();
    IsInited = true;
}
