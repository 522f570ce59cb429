#pragma once
// HomeManager: the home panel.  Interim: the home panel is not built yet; the play scene carries
// none, and the won-level count is kept here for when it comes.
#include "engine/Component.h"
#include "engine/Object.h"

class HomeManager : public engine::Component {
public:
    static HomeManager* Instance() { return instance_.Get(); }

    static inline int completeLevelCount = 0;
    static void IncCompleteLevelCount() { ++completeLevelCount; }
    void OpenHomePanel(bool /*isFromLoading*/) {}

    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    static inline engine::Ref<HomeManager> instance_;
};
