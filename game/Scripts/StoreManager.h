#pragma once
// StoreManager: how the three in-level boosters are paid.  Each is paid from the player's stock
// of it first, else with coins at its price; undo is free while the adventure's free-undo window
// runs.  A negative price from remote configuration is spent as 0.
#include "engine/Component.h"
#include "engine/Object.h"

class StoreManager : public engine::Component {
public:
    static StoreManager* Instance() { return instance_.Get(); }

    bool CanAdd() const;
    bool CanBack() const;
    bool CanRemind() const;
    void AddConsume();
    void BackConsume();
    void RemindConsume();

    // Prices as they are spent (never below 0).
    static int TubePrice();
    static int UndoPrice();
    static int HintPrice();
    static bool IsFreeUndoRunning();

    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    static inline engine::Ref<StoreManager> instance_;
};
