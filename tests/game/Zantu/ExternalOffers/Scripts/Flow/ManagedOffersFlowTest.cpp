/*
 * Runs the managed offers flow against a scripted view host, from active events through popup and
 * widget downloads to shows, taps and rewards. Each test builds a flow from configuration text,
 * gives it roots for popups and widgets, feeds it active events and steps frames so that downloads
 * can finish. A show attempt then walks the rotation, and an opened popup is reported back to the
 * flow, which unlocks the widget of that source. Building a second flow within a test stands for a
 * new run: the rotation starts afresh, while the saved data carries over.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/ManagedOffersFlow.h"

#include <gtest/gtest.h>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersConfigParser.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "support/OffersTestSupport.h"
#include "support/ScriptedViewHost.h"
#include "support/SavedDataFixture.h"

using namespace Zantu::ExternalOffers;
using namespace Zantu::ExternalOffers::Flow;
using Configs::JsonValue;
using Core::ActiveEventData;
using Core::EligibleReward;

namespace {

// Stands in for the flow's owner: it supplies the view host and records errors and claimed rewards
// in the order they come.
class FakeOwner : public IManagedOffersFlowOwner {
public:
    offerstest::ScriptedViewHost host;
    std::vector<std::string> errors;
    std::vector<std::string> claims;
    IOfferViewHost& ViewHost() override { return host; }
    void ReportManagedError(const std::string& key, const std::string& message) override {
        errors.push_back(key + "|" + message);
    }
    void ClaimReward(const std::string& rewardId) override { claims.push_back(rewardId); }
};

class ManagedOffersFlowTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        // The device clock is pinned, because inactivity is counted in days and should not depend
        // on when the test runs.
        engine::Clock::SetManual(engine::DateTime(2026, 4, 1, 12, 0, 0, engine::DateTimeKind::Utc));
        popups = engine::GameObject::Create("Popups");
        widgets = engine::GameObject::Create("Widgets");
        owner = std::make_shared<FakeOwner>();
    }
    // The flow is released before the owner it was built with, and both before the base fixture
    // takes down what they use.
    void TearDown() override {
        flow.reset();
        owner.reset();
        SavedDataTest::TearDown();
    }
    // Master value plus per-source values; every source's e1 pays 10 coins.
    void Make(const std::string& master, std::map<std::string, std::string> sources = {}) {
        // The provider matters only for parsing. Called a second time in a test, this replaces the
        // flow but keeps the owner, so the host's counts and recordings add up over both runs.
        offerstest::MapProvider p;
        p.values["external_offers_config"] = master;
        for (auto& [id, text] : sources) p.values[id + "_offer_config"] = text;
        auto config = Configs::OffersConfigParser::Parse(&p, nullptr);
        ASSERT_TRUE(config);
        flow = std::make_shared<ManagedOffersFlow>(owner, *config);
        // Closes the loop that lets the flow learn of a popup that really opened. The callback
        // reads the flow member when it is called, so after another Make it reaches the new flow.
        owner->host.onOpened = [this](const std::string& s, const std::string&) { flow->HandlePopupOpened(s); };
    }
    // The extra text is placed right after the rewards member, so it has to begin with a comma.
    static std::string Source(const std::string& extra = "") {
        return R"({"rewards": {"e1": [{"type": "coin", "amount": 10}]})" + extra + "}";
    }
    // The default of -1 sends no level at all, which differs from sending a level that does not
    // match. The null second argument leaves the choice of rules to the flow.
    bool Attempt(int level = -1) {
        OfferData data;
        if (level >= 0) data["level"] = JsonValue(level);
        return flow->TryShowOfferPopup(&data, nullptr);
    }
    void Wait(int frames = 4) { Step(frames); }
    // Advances the frame clock (real time since start-up) and the device clock together.
    static void Pass(double seconds) {
        engine::Runtime::Advance(seconds, 0.5);
    }

    engine::GameObject* popups = nullptr;
    engine::GameObject* widgets = nullptr;
    std::shared_ptr<FakeOwner> owner;
    std::shared_ptr<ManagedOffersFlow> flow;
};

TEST_F(ManagedOffersFlowTest, AttemptsThatCannotShowLeaveTheRotationAlone) {
    // A disabled configuration refuses the attempt even though the root is set and a source is
    // listed.
    Make(R"({"is_enabled": false, "offers_pattern": ["a"]})", {{"a", Source()}});
    flow->SetPopupsRoot(popups);
    EXPECT_FALSE(Attempt());

    Make(R"({"offers_pattern": ["a"], "level_placements": [5]})", {{"a", Source()}});
    engine::Debug::ClearCaptured();
    EXPECT_FALSE(Attempt(5));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "[ZantuExternalOffers] TryShowOfferPopup called before SetPopupsRoot"));
    flow->SetPopupsRoot(popups);
    EXPECT_FALSE(Attempt(4));  // the level rule is closed
    // A closed rule refuses before the rotation is touched, so the source keeps its turn.
    EXPECT_EQ(flow->Rotation().Count(), 1);
    // Before any fetch no source has an active event: every source leaves the rotation.
    EXPECT_FALSE(Attempt(5));
    EXPECT_EQ(flow->Rotation().Count(), 0);
}

TEST_F(ManagedOffersFlowTest, TimeBetweenOffersAndAShowLimitPerRun) {
    Make(R"({"offers_pattern": ["a"], "time_between_offers_seconds": 120})", {{"a", Source(R"(, "max_count_per_session": 2)")}});
    flow->SetPopupsRoot(popups);
    flow->HandleActiveEvents({{"a", "e1"}});
    Wait();
    ASSERT_TRUE(owner->host.IsOfferPopupReady("a", "e1"));
    EXPECT_TRUE(Attempt());
    Wait();
    EXPECT_EQ(owner->host.opened, std::vector<std::string>{"a.e1"});
    // 100 seconds fall short of the 120 required, and the next 20 complete them.
    Pass(100);
    EXPECT_FALSE(Attempt());
    Pass(20);
    EXPECT_TRUE(Attempt());
    Pass(500);
    // 500 seconds are far more than the waiting time, so this refusal comes from the show limit. A
    // source that has used up its shows also leaves the rotation.
    EXPECT_FALSE(Attempt());  // two per run
    EXPECT_EQ(flow->Rotation().Count(), 0);
    // A widget tap opens it once more, outside the rules.
    flow->HandleWidgetClicked("a", "e1");
    Wait();
    EXPECT_EQ(owner->host.opened.size(), 3u);
}

TEST_F(ManagedOffersFlowTest, DownloadingSourcesAreSkippedAndFailedOnesRemoved) {
    Make(R"({"offers_pattern": ["a", "b"]})", {{"a", Source()}, {"b", Source()}});
    // Both sources need ten frames to download, and the one of b ends in failure. This separates
    // "not ready yet", which keeps a source in the rotation, from "failed", which removes it.
    owner->host.failingPopups = {"b.e1"};
    owner->host.popupFrames = 10;
    flow->SetPopupsRoot(popups);
    flow->HandleActiveEvents({{"a", "e1"}, {"b", "e1"}});
    EXPECT_FALSE(Attempt());  // both still downloading
    EXPECT_EQ(flow->Rotation().Count(), 2);
    // Twelve frames are enough for both downloads to have ended.
    Step(12);
    EXPECT_TRUE(Attempt());  // a is ready, b failed
    Step(2);
    EXPECT_EQ(owner->host.opened, std::vector<std::string>{"a.e1"});
    EXPECT_TRUE(Attempt());  // b's turn: removed for its failed download, a again
    EXPECT_EQ(flow->Rotation().Pattern(), std::vector<std::string>{"a"});
    EXPECT_EQ(owner->host.popupDownloads, 2);  // b is not tried again
}

TEST_F(ManagedOffersFlowTest, ConfigurationGapsAreReportedOnceAndUnpaidRewardsAcknowledged) {
    Make(R"({"offers_pattern": ["a"]})", {{"a", Source()}});
    // One event is configured, one names an unknown event of a known source, and one names an
    // unknown source. The last two are reported once each, so repeating a.nope below adds no third
    // error.
    flow->HandleActiveEvents({{"a", "e1"}, {"a", "nope"}, {"z", "e1"}});
    flow->HandleActiveEvents({{"a", "nope"}});
    ASSERT_EQ(owner->errors.size(), 2u);
    EXPECT_EQ(owner->errors[0], "offer_config_missing|Backend returned active event a.nope but Remote Config has no rewards "
                                "configured for it \xE2\x80\x94 skipping (no popup queued).");
    // The second list replaced the first, and its single event has no rewards, so nothing remains
    // active.
    EXPECT_TRUE(flow->ActiveEvents().empty());

    // r1 still gets its grant although a.e1 is no longer active: rewards are looked up in the
    // configuration and not among the active events.
    auto grants = flow->BuildRewardGrants({{"r1", "a", "e1"}, {"r2", "a", "nope"}});
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].ClaimIds(), std::vector<std::string>{"r1"});
    EXPECT_EQ(owner->errors.back(), "reward_config_missing|No rewards configured for a.nope \xE2\x80\x94 acknowledging without granting.");
    // Only r2 is claimed here. The grant for r1 carries its claim id, and building the grant does
    // not claim it.
    EXPECT_EQ(owner->claims, std::vector<std::string>{"r2"});
}

TEST_F(ManagedOffersFlowTest, InactiveSourcesCountFromTheLastInteractionAndLeaveTheRotation) {
    Make(R"({"offers_pattern": ["a"]})", {{"a", Source(R"(, "inactive_days": 3)")}});
    flow->SetPopupsRoot(popups);
    flow->HandleActiveEvents({{"a", "e1"}});  // first sighting
    Wait();
    // 2.9 days after the first sighting is still under the limit of 3. The call to action then
    // restarts the count, and 3.5 days from there exceed it.
    engine::Clock::Advance(engine::TimeSpan::FromDays(2.9));
    EXPECT_FALSE(flow->IsSourceInactive("a"));
    flow->HandleCtaClicked("a");
    engine::Clock::Advance(engine::TimeSpan::FromDays(3.5));
    EXPECT_TRUE(flow->IsSourceInactive("a"));
    // The new flow still finds the source inactive, since the time of the last interaction is read
    // from saved data.
    Make(R"({"offers_pattern": ["a"]})", {{"a", Source(R"(, "inactive_days": 3)")}});  // a new run
    flow->HandlePopupOpened("a");  // seen, yet inactive: no widget
    flow->SetPopupsRoot(popups);
    flow->SetWidgetsRoot(widgets);
    flow->HandleActiveEvents({{"a", "e1"}});
    Wait();
    EXPECT_FALSE(Attempt());
    EXPECT_EQ(flow->Rotation().Count(), 0);
    // No widget was even downloaded, although the popup has been seen and the root is set.
    EXPECT_EQ(owner->host.widgetDownloads, 0);
    // A call to action makes the source active again: its widget comes with the next update.
    flow->HandleCtaClicked("a");
    // Closing a popup makes the flow update its widgets, which is when the source that is active
    // again gets its own.
    flow->HandlePopupClosed();
    Wait();
    EXPECT_TRUE(flow->WidgetOf("a"));
}

TEST_F(ManagedOffersFlowTest, WidgetsNeedASeenPopupAndARoot) {
    Make(R"({"offers_pattern": ["a"]})", {{"a", Source()}});
    flow->SetPopupsRoot(popups);
    flow->SetWidgetsRoot(widgets);
    flow->HandleActiveEvents({{"a", "e1"}});
    Wait();
    EXPECT_EQ(owner->host.widgetDownloads, 0);  // no popup of a seen yet
    // Showing the popup marks the source as seen through the host's callback, and that alone leads
    // to the widget.
    EXPECT_TRUE(Attempt());
    Wait();
    ASSERT_TRUE(flow->WidgetOf("a"));
    EXPECT_EQ(flow->WidgetOf("a")->parent(), widgets);
    engine::GameObject* other = engine::GameObject::Create("Other");
    flow->ClearWidgetsRoot(other);  // not the current root: nothing
    EXPECT_TRUE(flow->WidgetOf("a"));
    flow->ClearWidgetsRoot(widgets);
    // One frame passes before the check that the root has no children left.
    Step(1);
    EXPECT_FALSE(flow->WidgetOf("a"));
    EXPECT_EQ(widgets->transform()->childCount(), 0);

    // A later run: the popup seen before brings the widget at once.
    Make(R"({"offers_pattern": ["a"]})", {{"a", Source()}});
    // Here the events come before the root, the reverse of the first run, and the widget has to
    // appear either way.
    flow->HandleActiveEvents({{"a", "e1"}});
    flow->SetWidgetsRoot(widgets);
    Wait();
    EXPECT_TRUE(flow->WidgetOf("a"));
}

TEST_F(ManagedOffersFlowTest, ASpawnMadeStaleWhileDownloadingIsDestroyed) {
    Make(R"({"offers_pattern": ["a"]})", {{"a", Source()}});
    // Marks the source as seen directly, so that a widget may spawn without any popup being shown.
    flow->HandlePopupOpened("a");
    owner->host.widgetFrames = 5;
    flow->SetWidgetsRoot(widgets);
    flow->HandleActiveEvents({{"a", "e1"}});
    // The download has begun by the time the events are handled; no frame has been stepped yet.
    EXPECT_EQ(owner->host.widgetDownloads, 1);  // one spawn in flight for a
    Step(2);
    // The root goes away two frames into a download of five. When the download ends, its result no
    // longer belongs anywhere and must not be attached to the old root.
    flow->ClearWidgetsRoot(widgets);
    Step(6);
    EXPECT_FALSE(flow->WidgetOf("a"));
    EXPECT_EQ(widgets->transform()->childCount(), 0);
    // The next root spawns again; a failed download is not retried.
    owner->host.failingWidgets = {"a.e1"};
    flow->SetWidgetsRoot(widgets);
    Step(6);
    flow->SetWidgetsRoot(widgets);
    Step(6);
    // The first download went stale and the second failed. Setting the root a third time starts no
    // other, so the count stays at 2.
    EXPECT_EQ(owner->host.widgetDownloads, 2);
}

TEST_F(ManagedOffersFlowTest, RewardRowsComeFromTheIconResolver) {
    Make(R"({"offers_pattern": ["a"]})", {{"a", R"({"rewards": {"e1": [{"type": "coin", "amount": 10}, {"type": "gem", "amount": 2}]}})"}});
    flow->SetPopupsRoot(popups);
    flow->HandleActiveEvents({{"a", "e1"}});
    Wait();
    EXPECT_TRUE(Attempt());
    // An empty icon name means there is no icon for this reward type, so the gem is left out of
    // the rows and the coin remains.
    flow->SetRewardIconResolver([](const std::string& type) { return type == "coin" ? std::string("icon_coin") : ""; });
    Pass(1);
    flow->HandleWidgetClicked("a", "e1");
    Wait();
    ASSERT_EQ(owner->host.openedRows.size(), 2u);
    // The first popup opened before a resolver was set, so it got no rows at all, which is not the
    // same as an empty list.
    EXPECT_FALSE(owner->host.openedRows[0]);
    ASSERT_TRUE(owner->host.openedRows[1]);
    EXPECT_EQ(*owner->host.openedRows[1], (std::vector<UI::OfferRewardDisplay>{{"icon_coin", 10}}));
    flow->HandleWidgetClicked("a", "e2");  // not active: nothing
    Wait();
    EXPECT_EQ(owner->host.openedRows.size(), 2u);
}

TEST_F(ManagedOffersFlowTest, StoredLevelDataAndCallData) {
    Make(R"({"offers_pattern": ["a"], "level_placements": [3], "repeat_every_n_levels": 10})", {{"a", Source()}});
    flow->SetPopupsRoot(popups);
    flow->HandleActiveEvents({{"a", "e1"}});
    Wait();
    const JsonValue four(4);
    // The stored level applies to calls that bring no data of their own. Level 4 is not the
    // placement level 3, so the attempt is refused.
    flow->SetData("level", &four);
    EXPECT_FALSE(flow->TryShowOfferPopup(nullptr, nullptr));
    const std::vector<std::string> timeOnly = {"time"};
    // A list of rule names limits the check to those rules, which lets the show through despite
    // the stored level 4.
    EXPECT_TRUE(flow->TryShowOfferPopup(nullptr, &timeOnly));  // the level rule not asked
    Wait();
    // Passing null removes the stored value, so the key counts as absent afterwards.
    flow->SetData("level", nullptr);
    const JsonValue three(3);
    flow->SetData("", &three);  // ignored
    OfferData call = {{"level", JsonValue(3)}};
    // Level 3 comes with the call and matches the placement. Data given this way serves that one
    // attempt and is not stored, as the next call shows.
    EXPECT_TRUE(flow->TryShowOfferPopup(&call, nullptr));
    EXPECT_TRUE(flow->TryShowOfferPopup(nullptr, nullptr));  // no level now: the rule does not apply
}

}  // namespace
