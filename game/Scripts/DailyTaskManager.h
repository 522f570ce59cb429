#pragma once
// DailyTaskManager: the daily tasks.  Interim: the tasks are not built yet; the level hooks do
// nothing.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"

class DailyTaskManager : public engine::Component {
public:
    static DailyTaskManager* Instance() { return instance_.Get(); }

    // One claimed task, saved as "{flag}-{index}" (flag 1: claimed from the list without an
    // adventure event).  A text without a hyphen is an index alone (flag 0).  Empty texts, texts
    // with two hyphens and parts that are not integers are refused.
    struct DailyTaskRewardedInfo {
        bool isRewardInAdventureDisableState = false;
        int index = 0;
        std::string ToString() const { return std::string(isRewardInAdventureDisableState ? "1" : "0") + "-" + std::to_string(index); }
        static bool TryGetFromString(std::string_view text, DailyTaskRewardedInfo& info);
    };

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
