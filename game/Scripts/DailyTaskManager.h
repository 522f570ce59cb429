#pragma once
// DailyTaskManager: the daily tasks.  Interim: the tasks are not built yet; the level hooks do
// nothing.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

class DailyTaskManager : public engine::Component {
public:
    static DailyTaskManager* Instance() { return instance_.Get(); }

    void CheckDailyTaskCompleteAll() {}
    void DisableDailyTaskButtonState() {}
    void RefreshDailyTaskButtonState() {}
    // No panel to show yet: it counts as closed at once.
    void OpenDailyTaskPanel(const std::function<void()>& onClosed) {
        if (onClosed) onClosed();
    }

    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    static inline engine::Ref<DailyTaskManager> instance_;
};
