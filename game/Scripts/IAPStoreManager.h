#pragma once
// IAPStoreManager: the store screen of the play scene, its openers and its automatic purchase
// popups.
//
// Interim: the store screen is not built yet.  The openers play the button sound, send their
// "shop_button_tap" / "shop_redirect" events and show the not-ready reminder; every popup trigger
// answers false and shows nothing, and the holiday-bundle button stays as it is.  Won levels are
// still counted toward the level-start holiday popup.
#include <string>

#include "Scripts/AnalyticsEventBuilder.h"
#include "Scripts/IAPManager.h"
#include "engine/Component.h"
#include "engine/Object.h"

class IAPStoreManager : public engine::Component {
public:
    enum class HolidayBundlePopupSource { AutoLaunch = 0, AutoAfter2Levels = 1, LevelStart = 2, LobbyIcon = 3 };

    // The play scene's store; null until created and again once destroyed.
    static IAPStoreManager* instance() { return instance_.Get(); }

    // True while the fallback purchase popup is shown.
    bool isFallbackIapPopupShowing = false;

    // Openers (the store itself is not built yet: the not-ready reminder shows instead).
    // Placements are the constants of FirebaseManager::ShopButtonTapPlacement and ShopRedirectPlacement.
    void OnIapStorePanelOpenFromNormalButton(const std::string& tapPlacement);
    void OnIapStorePanelOpenFromNormalButton() {
        OnIapStorePanelOpenFromNormalButton(AnalyticsEventBuilder::ShopButtonTapPlacement::PLAY_SHOP_BUTTON);
    }
    void OnIapStorePanelOpenFromCoinAddButton(const std::string& redirectPlacement);
    void OnIapStorePanelOpenFromCoinAddButton() { OnIapStorePanelOpenFromCoinAddButton(""); }
    void OnIapStorePanelOpenFromSkipTicketAddButton(const std::string& redirectPlacement);
    void OnIapRemoveForcedAdsClicked();
    void InitItemCardsAfterLoading();

    // Popup triggers (not built yet: each answers false and shows nothing).
    bool TryAutoPopupIapPanel();
    bool TryPopupHolidayBundleOnLevelStart();
    bool TryPopupConsumableHolidayBundlePanel(HolidayBundlePopupSource source);
    void TryPopupConsumableBoosterPanel(IAPManager::BoosterType boosterType);
    void RefreshHolidayBundleButtonState();
    // The purchase popup shown in place of an interstitial that could not be shown, closing by
    // itself after popupDuration seconds.  Interim: answers false and shows nothing.
    bool TryAutoPopupFallbackIapPanel(IAPManager::CustomProductType popupType, float popupDuration);

    // Counts a won level (outside the guide) toward the level-start holiday popup.
    void IncHolidayBundleLevelStartCompleteLevelCount();
    int HolidayBundleLevelStartCompleteLevelCount() const { return holidayBundleLevelStartCompleteLevelCount; }

    void Awake() override;

private:
    static inline engine::Ref<IAPStoreManager> instance_;
    int holidayBundleLevelStartCompleteLevelCount = 0;
};
