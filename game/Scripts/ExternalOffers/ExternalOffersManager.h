#pragma once
// ExternalOffersManager: the game's side of the external offers (partner events with popups and
// widgets whose rewards the game grants).
//
// Interim: the offers package is not wired in yet.  Init and every hook do nothing; the popup and
// widget entry points answer false (external offers were never set up).
#include "Scripts/Singleton.h"

class ExternalOffersManager : public Singleton<ExternalOffersManager> {
public:
    void Init();
    bool TryAutoPopupOnLevelStart();
    void OnLevelWon();
    bool TrySpawnHomeWidgetsForActiveEvents();
    void ClearHomeWidgets();

protected:
};
