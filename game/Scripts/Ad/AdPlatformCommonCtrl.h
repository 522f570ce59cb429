#pragma once
// AdPlatformCommonCtrl: the single entry point of every advertisement event.  In order: the
// interstitial cooldown (a failure there is logged and the dispatch goes on), analytics and
// attribution, the Mistplay promotion, the shown unit's callback table, the banner display and
// the app-open bookkeeping (all in AdMgr).
#include "Scripts/Ad/AdTypes.h"

class AdPlatformCommonCtrl {
public:
    static void OnAdsStateChanged(const AdTypes::AdEventInfo& adEventInfo);
};
