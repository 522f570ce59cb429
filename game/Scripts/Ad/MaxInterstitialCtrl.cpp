/*
 * Subscribes an interstitial unit, leaving it uninitialised while its base info is invalid.
 */
#include "Scripts/Ad/MaxInterstitialCtrl.h"

void MaxInterstitialCtrl::InitAdType() {
    if (!IsAdBaseInfoValid()) return;
    SubscribeFormat();
    IsInited = true;
}
