#include "Scripts/NoAdsChoicePopupManager.h"

bool NoAdsChoicePopupManager::TryShowBeforeFirstInterstitial(const Action& /*showInterstitial*/,
                                                            const Action& /*onInterstitialComplete*/) {
    return false;
}
