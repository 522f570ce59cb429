#pragma once
// SkipTicketManager: the chooser between a rewarded advertisement and a skip ticket.  Interim: the
// chooser's popup is not built yet.  Opening it keeps the request (a new one replaces it) and
// shows the no-video reminder, so a tap is never left without an answer; Reward() stands for the
// payout and runs the kept action exactly once; Close() drops it.
#include <functional>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/IAPManager.h"
#include "engine/Component.h"
#include "engine/Object.h"

class SkipTicketManager : public engine::Component {
public:
    static SkipTicketManager* Instance() { return instance_.Get(); }

    struct Request {
        IAPManager::BoosterType rewardType = IAPManager::BoosterType::BOOSTER_TUBE;
        int rewardNum = 0;
        std::function<void()> onRewarded;
    };
    bool hasPending = false;
    Request pending;
    int openCount = 0;
    int guideOpenCount = 0;

    void OpenSkipTicketChoose(IAPManager::BoosterType rewardType, int rewardNum, std::function<void()> onRewarded) {
        pending = Request{rewardType, rewardNum, std::move(onRewarded)};
        hasPending = true;
        ++openCount;
        AdMgr::Instance().PopupAdsNotReady();
    }
    void Reward() {
        if (!hasPending) return;
        hasPending = false;
        auto action = std::move(pending.onRewarded);
        pending = {};
        if (action) action();
    }
    void Close() {
        hasPending = false;
        pending = {};
    }
    void OpenSkipTicketGuide() { ++guideOpenCount; }
    void OpenSkipTicketPurchaseRemind() {}

    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    static inline engine::Ref<SkipTicketManager> instance_;
};
