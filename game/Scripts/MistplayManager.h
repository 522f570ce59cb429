#pragma once
// MistplayManager: the Mistplay reward-partner promotion.
//
// Interim: the promotion is not built yet.  Every entry point does nothing (no popup, no entry
// button, no progress block) and the tests answer false.
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/Singleton.h"

class MistplayManager : public Singleton<MistplayManager> {
public:
    void Init();
    void ResumeBannerAfterMistplayMilestone();
    bool TryAutoPopupMistplayOnLevelStart();
    void IncPopupInterval();
    void RefreshHomeEntryState();
    bool TryShowPendingHomeUnlockedPopupOnHome();
    bool TryAutoPopupMistplayOnHome();
    void RefreshHomeEntryStateAndTryAutoPopupOnHome();
    bool HasPendingHomeUnlockedPopupAfterLevelWin() const { return hasPendingHomeUnlockedPopupAfterLevelWin; }
    void RefreshLargeLevelWinProgressState();
    void HideLargeLevelWinProgressState();
    void MoveFirstLevelWinHexToHomeIfNeeded();
    // Told by the advertisement manager just before a unit shows, and of every advertisement event.
    void HandleBeforeAdShow(Model_Ad::AdType adType);
    void HandleOnAdEventListened(const Model_Ad::AdEventInfo& adEventInfo);

protected:

private:
    bool hasPendingHomeUnlockedPopupAfterLevelWin = false;
};
