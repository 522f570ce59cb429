#pragma once
// The one door of every analytics event: events wait, in the order they were raised, until the
// backend has started (IsInitialized) and the attribution ids have reached analytics
// (IsSyncWithAdjust).  Whichever of the two flags becomes true last sends the whole backlog, oldest
// first, at that moment; from then on each event is sent at once, after anything still waiting.
//
//   queue.LogEvent({"level_won", {{"joueny_type", "classic"}, {"level_number", "5"}}});
//
// A record whose parameter list is empty is sent by name alone.  The backlog lives in memory
// only and holds at most kMaxQueuedEvents: past that the oldest event is dropped and counted; the
// count is logged in one warning line when the backlog is sent (once a run).  User properties never wait (SetAnalyticsUserProperty).
#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "services/Analytics.h"

// One analytics event: its name and its parameters in order.
class AnalyticLogData {
public:
    AnalyticLogData() = default;
    AnalyticLogData(std::string name, std::vector<services::AnalyticsParameter> parameters)
        : name(std::move(name)), parameters(std::move(parameters)) {}

    std::string name;
    std::vector<services::AnalyticsParameter> parameters;
};

class AnalyticsEventQueue {
public:
    static constexpr size_t kMaxQueuedEvents = 2000;

    void LogEvent(AnalyticLogData data);
    // Sends every queued record, oldest first.
    void LogCachedEvent();
    // Sends one record to the analytics service now.
    static void LogData(const AnalyticLogData& data);
    // Sets a user property now, never queued.
    static void SetAnalyticsUserProperty(const std::string& propertyName, const std::string& value);

    bool IsInitialized() const { return isInitialized; }
    void SetIsInitialized(bool v);
    bool IsSyncWithAdjust() const { return isSyncWithAdjust; }
    void SetIsSyncWithAdjust(bool v);

    size_t QueuedCount() const { return analyticLogDataQueue.size(); }
    // Events dropped because the backlog was full, this run.
    size_t DroppedCount() const { return dropped; }

private:
    bool IsReleasing() const { return isInitialized && isSyncWithAdjust; }

    std::deque<AnalyticLogData> analyticLogDataQueue;
    bool isInitialized = false;
    bool isSyncWithAdjust = false;
    size_t dropped = 0;
    bool droppedReported = false;
};
