/*
 * Checks how AnalyticsEventQueue holds events back until both of its flags are set, then sends the
 * backlog in order and later events at once. The tests log events and set the flags, then read
 * what reached the local analytics client, whose log is shared by all queues in a test.
 */
#include "Scripts/AnalyticsEventQueue.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

namespace {
class AnalyticsEventQueueTest : public SavedDataTest {
protected:
    static const std::vector<nlohmann::json>& Sent() { return services::CloudBackend::LocalAnalyticsClient().Log().Lines(); }
    static std::vector<std::string> SentNames() { return services::CloudBackend::LocalAnalyticsClient().EventNames(); }
    AnalyticsEventQueue queue;
};
}  // namespace

TEST_F(AnalyticsEventQueueTest, WhicheverFlagComesLastReleasesTheBacklogInOrder) {
    // Both orders of the flags are tried. The client's log outlives the queue, so it is reset each
    // time around, while a fresh queue starts with both flags unset.
    for (bool initialisedFirst : {true, false}) {
        services::CloudBackend::LocalAnalyticsClient().Reset();
        AnalyticsEventQueue q;
        q.LogEvent({"a", {}});
        if (initialisedFirst) q.SetIsInitialized(true); else q.SetIsSyncWithAdjust(true);
        q.LogEvent({"b", {}});
        EXPECT_TRUE(SentNames().empty());
        if (initialisedFirst) q.SetIsSyncWithAdjust(true); else q.SetIsInitialized(true);
        EXPECT_EQ(SentNames(), (std::vector<std::string>{"a", "b"}));
        q.LogEvent({"c", {}});
        EXPECT_EQ(SentNames().back(), "c");
        EXPECT_EQ(q.QueuedCount(), 0u);
    }
}

// An event without parameters must have no params entry at all, not an empty one. Text, double and
// 64-bit integer values each arrive under their own key.
TEST_F(AnalyticsEventQueueTest, EmptyParameterListIsSentByNameAloneAndParametersKeepTheirKinds) {
    queue.SetIsInitialized(true);
    queue.SetIsSyncWithAdjust(true);
    queue.LogEvent({"game_without_rc", {}});
    queue.LogEvent({"ad_impression", {{"ad_platform", "max"}, {"value", 0.25}, {"day_x", int64_t{2}}}});
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_FALSE(Sent()[0].contains("params"));
    EXPECT_EQ(Sent()[1]["params"][0]["string"], "max");
    EXPECT_EQ(Sent()[1]["params"][1]["double"], 0.25);
    EXPECT_EQ(Sent()[1]["params"][2]["long"], 2);
}

// With five events more than the queue holds, e0 to e4 are dropped and e5 becomes the first one
// sent. The loss is counted silently while waiting and reported once on release.
TEST_F(AnalyticsEventQueueTest, FullBacklogDropsTheOldestWithOneWarning) {
    const size_t extra = 5;
    for (size_t i = 0; i < AnalyticsEventQueue::kMaxQueuedEvents + extra; ++i) queue.LogEvent({"e" + std::to_string(i), {}});
    EXPECT_EQ(queue.QueuedCount(), AnalyticsEventQueue::kMaxQueuedEvents);
    EXPECT_EQ(queue.DroppedCount(), extra);
    auto warnings = [] {
        std::vector<std::string> out;
        for (const auto& l : engine::Debug::Captured())
            if (l.type == engine::LogType::Warning) out.push_back(l.message);
        return out;
    };
    EXPECT_TRUE(warnings().empty()) << "the count is told once, when it is known";
    queue.SetIsInitialized(true);
    queue.SetIsSyncWithAdjust(true);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0].rfind("5 analytics events were dropped", 0), 0u) << warnings()[0];
    queue.LogEvent({"later", {}});
    EXPECT_EQ(warnings().size(), 1u) << "one line a run";
    auto names = SentNames();
    // The full backlog plus the event logged after release.
    ASSERT_EQ(names.size(), AnalyticsEventQueue::kMaxQueuedEvents + 1);
    EXPECT_EQ(names.front(), "e" + std::to_string(extra));
    EXPECT_EQ(names[AnalyticsEventQueue::kMaxQueuedEvents - 1], "e" + std::to_string(AnalyticsEventQueue::kMaxQueuedEvents + extra - 1));
}

// The setter is static and needs no queue, so a property goes out although neither flag was set.
TEST_F(AnalyticsEventQueueTest, UserPropertiesNeverWait) {
    AnalyticsEventQueue::SetAnalyticsUserProperty("purchaser", "1");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0]["kind"], "user_property");
}
