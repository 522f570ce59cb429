#pragma once
// LifeSystemManager: the lives popups of the play scene.  Interim: the popups are not built yet;
// each opener counts its call (the driver's choice between them is what matters here) and shows
// nothing.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class LifeSystemManager : public engine::Component {
public:
    enum class LevelLoseConfirmType { LEVEL_RESTART = 0, LEVEL_EXIT = 1 };
    static LifeSystemManager* Instance() { return instance_.Get(); }

    int levelLosePopupCount = 0;
    int levelNoMovesPopupCount = 0;
    std::vector<LevelLoseConfirmType> confirmPopups;

    void OpenLevelLosePopup() { ++levelLosePopupCount; }
    void OpenLevelNoMovesPopup() { ++levelNoMovesPopupCount; }
    void OpenLevelLoseConfirmPopup(LevelLoseConfirmType type) { confirmPopups.push_back(type); }
    void OpenHeartRefillPopup(bool /*fromHome*/) {}

    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    static inline engine::Ref<LifeSystemManager> instance_;
};
