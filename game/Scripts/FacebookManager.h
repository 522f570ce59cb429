#pragma once
// FacebookManager: starts the social service at creation (or, when it is already started, only
// reports the app's activation) and holds the game's time while the service covers the game:
// time scale 0 while hidden, 1 when shown again.
#include "Scripts/Singleton.h"

class FacebookManager : public Singleton<FacebookManager> {
public:
    void Init();
    void InitCallback();
    // The service hid the game (false) or showed it again (true).
    void OnGameVisibilityChanged(bool isGameShown);

protected:
    void OnSingletonAwake() override { Init(); }
};
