#pragma once
// AdventureManager: the adventure panels and popups of the play scene.  Interim: the adventure is
// not built yet.  No event runs, so the expiry and start checks open nothing and answer false
// (their completion actions run at once, as after a closed popup), and the buttons have nothing to
// show.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class AdventureManager : public engine::Component {
public:
    static AdventureManager* Instance() { return instance_.Get(); }

    bool CheckCurrenAdventureExpire(const std::function<void()>& onComplete) {
        if (onComplete) onComplete();
        return false;
    }
    bool CheckNewAdventureStart(const std::function<void()>& onComplete) {
        if (onComplete) onComplete();
        return false;
    }
    void RefreshAdventureButtonState(bool /*isBackState*/) {}
    void DisableAdventureButtonState() {}
    void OpenAdventureThemeTryPanel() {}
    void OpenAdventureWinPanel() {}
    void SetAdventureButtonEffectHideState(bool /*isHide*/, const std::string& /*source*/) {}
    void OpenAdventurePanel(bool /*isFromHome*/) {}

    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    static inline engine::Ref<AdventureManager> instance_;
};
