/*
 * Holds analytics events back until both readiness flags are set, then hands them to the backend's
 * analytics object. LogEvent either queues a record or sends it, and the two flag setters trigger
 * the flush, which drains the queue through LogData. Clearing a flag makes later events queue
 * again.
 */
#include "Scripts/AnalyticsEventQueue.h"

#include "engine/Debug.h"
#include "services/CloudBackend.h"

void AnalyticsEventQueue::LogEvent(AnalyticLogData data) {
    // Checked first, so a nameless event takes no slot and pushes no waiting event out.
    if (data.name.empty()) {
        engine::Debug::LogWarning("An analytics event without a name was ignored");
        return;
    }
    if (IsReleasing()) {
        LogCachedEvent();
        LogData(data);
        return;
    }
    // Making room before the push keeps the cap exact: with 2000 waiting, one leaves and one
    // enters.
    if (analyticLogDataQueue.size() >= kMaxQueuedEvents) {
        analyticLogDataQueue.pop_front();
        ++dropped;  // reported in one line when the backlog is sent
    }
    analyticLogDataQueue.push_back(std::move(data));
}

void AnalyticsEventQueue::LogCachedEvent() {
    while (!analyticLogDataQueue.empty()) {
        // The record is moved out first because pop_front destroys the front element.
        AnalyticLogData data = std::move(analyticLogDataQueue.front());
        analyticLogDataQueue.pop_front();
        LogData(data);
    }
    if (dropped > 0 && !droppedReported) {
        droppedReported = true;
        engine::Debug::LogWarning(std::to_string(dropped) + " analytics events were dropped while waiting for the backend (at most " +
                                  std::to_string(kMaxQueuedEvents) + " wait; the oldest went first)");
    }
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
