#include "Scripts/MistplayManager.h"

void MistplayManager::Init() {}
void MistplayManager::ResumeBannerAfterMistplayMilestone() {}
bool MistplayManager::TryAutoPopupMistplayOnLevelStart() { return false; }
void MistplayManager::IncPopupInterval() {}
void MistplayManager::RefreshHomeEntryState() {}
bool MistplayManager::TryShowPendingHomeUnlockedPopupOnHome() { return false; }
bool MistplayManager::TryAutoPopupMistplayOnHome() { return false; }

void MistplayManager::RefreshHomeEntryStateAndTryAutoPopupOnHome() {
    RefreshHomeEntryState();
    if (!TryShowPendingHomeUnlockedPopupOnHome()) TryAutoPopupMistplayOnHome();
}

void MistplayManager::RefreshLargeLevelWinProgressState() {}
void MistplayManager::HideLargeLevelWinProgressState() {}
void MistplayManager::MoveFirstLevelWinHexToHomeIfNeeded() {}
void MistplayManager::HandleBeforeAdShow(Model_Ad::AdType /*adType*/) {}
void MistplayManager::HandleOnAdEventListened(const Model_Ad::AdEventInfo& /*adEventInfo*/) {}
