#include "Scripts/IAPStoreManager.h"

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"

void IAPStoreManager::Awake() { instance_ = this; }

// The openers send their analytics already; until the store screen exists they answer with the
// not-ready reminder, so that the shop buttons and the redirects of unaffordable controls never
// look dead.
void IAPStoreManager::OnIapStorePanelOpenFromNormalButton(const std::string& tapPlacement) {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::Instance().LogShopButtonTap(tapPlacement);
    AdMgr::Instance().PopupAdsNotReady();
}
void IAPStoreManager::OnIapStorePanelOpenFromCoinAddButton(const std::string& redirectPlacement) {
    AudioManager::Instance().PlayAudioButtonPress();
    if (!redirectPlacement.empty()) FirebaseManager::Instance().LogShopRedirect(redirectPlacement);
    AdMgr::Instance().PopupAdsNotReady();
}
void IAPStoreManager::OnIapStorePanelOpenFromSkipTicketAddButton(const std::string& redirectPlacement) {
    if (!redirectPlacement.empty()) FirebaseManager::Instance().LogShopRedirect(redirectPlacement);
    AdMgr::Instance().PopupAdsNotReady();
}
void IAPStoreManager::OnIapRemoveForcedAdsClicked() { AdMgr::Instance().PopupAdsNotReady(); }
void IAPStoreManager::InitItemCardsAfterLoading() {}

bool IAPStoreManager::TryAutoPopupIapPanel() { return false; }
bool IAPStoreManager::TryPopupHolidayBundleOnLevelStart() { return false; }
bool IAPStoreManager::TryPopupConsumableHolidayBundlePanel(HolidayBundlePopupSource /*source*/) { return false; }
void IAPStoreManager::TryPopupConsumableBoosterPanel(IAPManager::BoosterType /*boosterType*/) {}
void IAPStoreManager::RefreshHolidayBundleButtonState() {}
bool IAPStoreManager::TryAutoPopupFallbackIapPanel(IAPManager::CustomProductType /*popupType*/, float /*popupDuration*/) {
    return false;
}

void IAPStoreManager::IncHolidayBundleLevelStartCompleteLevelCount() {
    if (DataManager::Instance().GameMode == MapManager::GameMode::GUIDE) return;
    ++holidayBundleLevelStartCompleteLevelCount;
}
