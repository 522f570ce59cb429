/*
 * Opens and closes the home panel and chooses its automatic popup. Opening shows the panel, lets
 * TryAutoPopup ask the candidates in turn until one reports that it opened, and then connects the
 * 200 ms button refresh that closing drops. Level wins reach the counter through the driver's
 * event and influence the choice at a later opening. Each candidate sits behind a wrapper that
 * prefers a function set in autoPopups to the real store or partner manager.
 */
#include "Scripts/HomeManager.h"

#include "Scripts/AppWindow.h"
#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Runtime.h"

void HomeManager::Awake() { instance_ = this; }

void HomeManager::Start() {
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) levelWon = driver->LevelWon().Connect(this, &HomeManager::OnLevelWon);
}

void HomeManager::OnDestroy() {
    // Cleared only while it still points here, so a newer manager that has already registered
    // keeps its place.
    if (instance_.Get() == this) instance_ = nullptr;
}

void HomeManager::IncCompleteLevelCount() {
    if (DataManager::Instance().GameMode != MapManager::GameMode::GUIDE) ++completeLevelCount;
}

bool HomeManager::IsHomePanelShown() const {
    engine::GameObject* p = homePanel.Get();
    // A panel that is active under a hidden parent counts as not shown.
    return p && p->activeInHierarchy();
}

void HomeManager::OpenHomePanel(bool isOpenAfterLoading) {
    homePanel.Open();
    MistplayManager::Instance().RefreshHomeEntryState();
    TryAutoPopup(isOpenAfterLoading);
    RefreshHolidayBundleButton();
    // Opening again without a close between must not replace a live connection.
    if (!holidayRefresh)
        holidayRefresh = TimerManager::Instance().On200MsTimerAction.Connect(this, &HomeManager::RefreshHolidayBundleButton);
    ExternalOffersManager::Instance().TrySpawnHomeWidgetsForActiveEvents();
}

void HomeManager::CloseHomePanel() {
    ExternalOffersManager::Instance().ClearHomeWidgets();
    homePanel.Close();
    holidayRefresh.Reset();
}

void HomeManager::TryAutoPopup(bool isOpenAfterLoading) {
    using Source = IAPStoreManager::HolidayBundlePopupSource;
    if (isOpenAfterLoading) {
        // This path neither asks for a pending partner popup nor touches the win count.
        if (!TryHolidayBundle(Source::AutoLaunch)) TryPartnerHomePopup();
        return;
    }
    if (TryPendingPartnerPopup()) return;
    // The count is tested first, so the store is not asked before two wins. If the bundle does not
    // open, the count stays and the next opening may try again.
    if (completeLevelCount >= 2 && TryHolidayBundle(Source::AutoAfter2Levels)) {
        completeLevelCount = 0;
        return;
    }
    TryPartnerHomePopup();
}

bool HomeManager::TryHolidayBundle(IAPStoreManager::HolidayBundlePopupSource source) {
    if (autoPopups.tryHolidayBundle) return autoPopups.tryHolidayBundle(source);
    IAPStoreManager* store = IAPStoreManager::instance();
    // A missing store counts as "not opened", which gives the next candidate its turn.
    return store && store->TryPopupConsumableHolidayBundlePanel(source);
}

bool HomeManager::TryPendingPartnerPopup() {
    if (autoPopups.tryPendingPartnerPopup) return autoPopups.tryPendingPartnerPopup();
    return MistplayManager::Instance().TryShowPendingHomeUnlockedPopupOnHome();
}

bool HomeManager::TryPartnerHomePopup() {
    if (autoPopups.tryPartnerHomePopup) return autoPopups.tryPartnerHomePopup();
    return MistplayManager::Instance().TryAutoPopupMistplayOnHome();
}

void HomeManager::RefreshHolidayBundleButton() {
    if (IAPStoreManager* store = IAPStoreManager::instance()) store->RefreshHolidayBundleButtonState();
}

namespace {
// Each run counts its wins from zero.
const engine::ResetHook kReset("home manager", [] { HomeManager::completeLevelCount = 0; });
}  // namespace
