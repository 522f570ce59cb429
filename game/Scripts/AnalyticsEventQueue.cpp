#include "Scripts/AnalyticsEventQueue.h"

#include "engine/Debug.h"
#include "services/CloudBackend.h"

void AnalyticsEventQueue::LogEvent(AnalyticLogData data) {
    if (data.name.empty()) {
        engine::Debug::LogWarning("An analytics event without a name was ignored");
        return;
    }
    if (IsReleasing()) {
        LogCachedEvent();
        LogData(data);
        return;
    }
    if (analyticLogDataQueue.size() >= kMaxQueuedEvents) {
        analyticLogDataQueue.pop_front();
        ++dropped;
        if (!warnedFull) {
            warnedFull = true;
            engine::Debug::LogWarning("Analytics events are waiting for the backend: more than " +
                                      std::to_string(kMaxQueuedEvents) + " queued, the oldest are dropped");
        }
    }
    analyticLogDataQueue.push_back(std::move(data));
}

void AnalyticsEventQueue::LogCachedEvent() {
    while (!analyticLogDataQueue.empty()) {
        AnalyticLogData data = std::move(analyticLogDataQueue.front());
        analyticLogDataQueue.pop_front();
        LogData(data);
    }
    warnedFull = false;
}

void AnalyticsEventQueue::LogData(const AnalyticLogData& data) {
    auto& analytics = services::CloudBackend::Analytics();
    if (data.parameters.empty())
        analytics.LogEvent(data.name);
    else
        analytics.LogEvent(data.name, data.parameters);
}

void AnalyticsEventQueue::SetAnalyticsUserProperty(const std::string& propertyName, const std::string& value) {
    services::CloudBackend::Analytics().SetUserProperty(propertyName, value);
}

void AnalyticsEventQueue::SetIsInitialized(bool v) {
    isInitialized = v;
    if (IsReleasing()) LogCachedEvent();
}

void AnalyticsEventQueue::SetIsSyncWithAdjust(bool v) {
    isSyncWithAdjust = v;
    if (IsReleasing()) LogCachedEvent();
}
