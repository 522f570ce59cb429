#pragma once
// MistplayManager: the Mistplay reward-partner promotion.
//
// Interim: the promotion is not built yet.  Every entry point does nothing (no popup, no entry
// button, no progress block) and the tests answer false.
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

protected:

private:
    bool hasPendingHomeUnlockedPopupAfterLevelWin = false;
};
