#include "Scripts/IAPStoreManager.h"

#include "Scripts/DataManager.h"

void IAPStoreManager::Awake() { instance_ = this; }

void IAPStoreManager::OnIapStorePanelOpenFromNormalButton(const std::string& /*tapPlacement*/) {}
void IAPStoreManager::OnIapStorePanelOpenFromCoinAddButton(const std::string& /*redirectPlacement*/) {}
void IAPStoreManager::OnIapStorePanelOpenFromSkipTicketAddButton(const std::string& /*redirectPlacement*/) {}
void IAPStoreManager::OnIapRemoveForcedAdsClicked() {}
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
