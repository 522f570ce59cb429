/*
 * Checks where offer widgets appear: in up to five slots of the home panel, and as one play widget
 * left behind by a level-start popup. Start writes the settings to the override file, fetches and
 * activates them, scripts the backend's answer, starts the package with a scripted view host, and
 * last gives the coordinator its configuration and events. The tests then make the calls the game
 * would make for taps, popups, wins and fetches. Widget downloads take a set number of frames, so
 * Step decides what has arrived, and results are read from the object tree, the popup contexts and
 * the error list.
 */
#include "Scripts/ExternalOffers/ExternalOffersPlacementCoordinator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "engine/Clock.h"
#include "engine/Debug.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"
#include "support/ScriptedViewHost.h"

using namespace Zantu::ExternalOffers;
using nlohmann::json;
using services::CloudBackend;
using services::LocalCloudFunctions;
using Context = ExternalOffersPlacementCoordinator::PopupOpenContext;
using offerstest::OfferViewRef;

namespace {

// The package runs managed on the cloud backend's remote configuration (the override file), with
// views from a scripted host; the coordinator reads the same configuration.
class ExternalOffersPlacementCoordinatorTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        // Some tests run TearDown and SetUp again for each case, so the fixture's own lists have
        // to be emptied here.
        events.clear();
        errors.clear();
        params.Adid = "A1";
        params.AppId = std::string("app1");
        params.AppToken = std::string("tok");
        params.UrlOpener = [](const std::string&) {};
    }
    void TearDown() override {
        // The coordinator goes first, while the package and the views it works with still exist.
        // The host is a member of this fixture, so it is detached from the package before the
        // fixture is destroyed.
        coordinator.reset();
        if (auto* sdk = ZantuExternalOffers::Instance()) sdk->SetViewHost(nullptr);
        SavedDataTest::TearDown();
    }

    // The settings of source sN with its event eN paying coins, with a call-to-action link.
    static json Source(int n) {
        const std::string e = "e" + std::to_string(n);
        // Source(2) gives a link ending in /s2 and the rewards {"e2": [{"type": "coin", "amount":
        // 10}]}: an object keyed by event id, each holding a list of rewards.
        return {{"cta_link", "https://partner.example/s" + std::to_string(n)}, {"rewards", {{e, {{{"type", "coin"}, {"amount", 10}}}}}}};
    }
    // Sources s1..sN, all in "offers_pattern", all active.
    void Start(int sources, int repeatEveryNLevels = 0) {
        json settings = json::object();
        json pattern = json::array();
        std::vector<ActiveEventData> active;
        for (int i = 1; i <= sources; ++i) {
            settings["s" + std::to_string(i)] = Source(i);
            pattern.push_back("s" + std::to_string(i));
            active.push_back({"s" + std::to_string(i), "e" + std::to_string(i)});
        }
        StartWith(settings, {{"offers_pattern", pattern}, {"repeat_every_n_levels", repeatEveryNLevels}}, active);
    }
    // Settings, pattern and active events are separate arguments, so a test can make them
    // disagree, for example with an active source that the pattern lacks.
    void StartWith(const json& sourceSettings, const json& master, const std::vector<ActiveEventData>& active) {
        json remote;
        // Each source's settings are stored as JSON text under their own key, such as
        // "s1_offer_config"; the pattern and the repeat count go under "external_offers_config" in
        // the same way.
        for (const auto& [source, settings] : sourceSettings.items()) remote[source + "_offer_config"] = settings.dump();
        remote["external_offers_config"] = master.dump();
        events = active;
        json activeJson = json::array();
        for (const auto& e : active) activeJson.push_back({{"source", e.Source}, {"event_id", e.EventId}});
        std::ofstream(dir_ + "/remote_config.json") << remote.dump();
        // Fetched values take effect only once activated, and both calls need frames to finish,
        // hence the steps after each.
        CloudBackend::RemoteConfig().FetchAsync(engine::TimeSpan::Zero());
        Step(3);
        CloudBackend::RemoteConfig().ActivateAsync();
        Step(3);
        // The answer is queued before the package starts, so it is already waiting when
        // GetUserData is called. It carries the same events that the coordinator is given below.
        LocalCloudFunctions::Script answer;
        answer.payload = {{"active_events", activeJson}, {"eligible_rewards", json::array()}};
        CloudBackend::LocalFunctions().ScriptNext("GetUserData", answer);
        ZantuExternalOffers* sdk = ZantuExternalOffers::Initialize(&params);
        ASSERT_TRUE(sdk->IsManaged());
        sdk->SetViewHost(&host);
        Step(12);
        sdk->SetPopupsRoot(engine::GameObject::Create("Popups"));
        Step(4);
        playRoot = engine::GameObject::Create("PlayWidgets");
        // The package is reached through a function, not a stored pointer, and errors are kept as
        // "key|message" so that a test can compare both parts at once.
        coordinator = std::make_unique<ExternalOffersPlacementCoordinator>(
            [] { return ZantuExternalOffers::Instance(); },
            [this](const std::string& k, const std::string& m) { errors.push_back(k + "|" + m); }, playRoot);
        // The settings are loaded before the events arrive, because they decide which of the
        // events may have a widget.
        coordinator->LoadConfigSnapshot(false);
        coordinator->HandleActiveEventsFetched(events);
    }
    // Passing fewer numbers leaves slots out of the panel: {1, 2, 4, 5} builds one without
    // OfferRoot_03.
    static engine::GameObject* HomeArea(std::vector<int> slots = {1, 2, 3, 4, 5}) {
        auto* area = engine::GameObject::Create("HomeWidgets");
        for (int n : slots) engine::GameObject::Create(ExternalOffersPlacementCoordinator::HomeWidgetSlotName(n), area);
        return area;
    }
    // The widget in each slot, "-" for an empty one and "x" for a missing slot.
    static std::vector<std::string> SlotContents(engine::GameObject* area) {
        // The result has five entries whatever the panel holds. An inactive slot reads as empty
        // even if it has a child, and only the first child of a slot is named.
        std::vector<std::string> out;
        for (int n = 1; n <= 5; ++n) {
            engine::GameObject* slot = area->FindChild(ExternalOffersPlacementCoordinator::HomeWidgetSlotName(n));
            if (!slot) out.push_back("x");
            else if (slot->children().empty() || !slot->activeSelf()) out.push_back("-");
            else out.push_back(slot->children().front()->name());
        }
        return out;
    }
    static int WidgetsUnder(engine::GameObject* root) {
        int n = 0;
        // Inactive widgets are counted, so a hidden one still shows up, but those already marked
        // for destruction are not, since they stay in the tree until the destruction is carried
        // out.
        for (auto* t : root->GetComponentsInChildren<engine::Transform>(true))
            if (t->gameObject()->name().rfind("Widget ", 0) == 0 && !t->gameObject()->IsDestroyPending()) ++n;
        return n;
    }
    // A level-start popup for the event opens and closes: it leaves the play widget behind.
    void LevelStartPopup(const std::string& source, const std::string& eventId) {
        // Closing is what starts the widget's download, so the widget is not there yet when this
        // returns; callers step frames or check that the spawn is pending.
        coordinator->HandlePopupOpened(source, eventId);
        coordinator->HandlePopupClosed(source, eventId);
    }
    void LeavePlayWidget(const std::string& source, const std::string& eventId) {
        // This call has to come first: it marks the next popup as a level-start one, and a popup
        // without that context leaves no play widget.
        EXPECT_TRUE(coordinator->TryShowOnLevelStart(6));  // a level the configuration opens
        LevelStartPopup(source, eventId);
        Step(4);
    }

    ExternalOffersInitParams params;
    offerstest::ScriptedViewHost host;
    // The events last given to Start. A test may remove some and hand the list over again as a
    // newer fetch.
    std::vector<ActiveEventData> events;
    std::vector<std::string> errors;
    engine::GameObject* playRoot = nullptr;
    std::unique_ptr<ExternalOffersPlacementCoordinator> coordinator;
};

TEST_F(ExternalOffersPlacementCoordinatorTest, SixSourcesGiveFiveWidgetsInTheOrderTheirDownloadsFinish) {
    Start(6);
    // The sixth source would be the quickest with its single frame, so it would take the first
    // slot if it were asked at all. Among the five asked, the frame counts 2, 3, 4, 5 and 6 belong
    // to s2, s4, s3, s5 and s1, which is the slot order expected below.
    host.widgetFramesByKey = {{"s1.e1", 6}, {"s2.e2", 2}, {"s3.e3", 4}, {"s4.e4", 3}, {"s5.e5", 5}, {"s6.e6", 1}};
    engine::GameObject* area = HomeArea();
    EXPECT_TRUE(coordinator->SetHomeWidgetsRoot(area));
    // Setting the root only asks for the downloads; the slots stay empty until frames pass.
    EXPECT_EQ(SlotContents(area), (std::vector<std::string>{"-", "-", "-", "-", "-"}));
    // Eight frames cover the longest download, which takes six.
    Step(8);
    EXPECT_EQ(host.widgetDownloads, 5);  // the sixth source never asked
    EXPECT_EQ(SlotContents(area),
              (std::vector<std::string>{"Widget s2.e2", "Widget s4.e4", "Widget s3.e3", "Widget s5.e5", "Widget s1.e1"}));
    EXPECT_TRUE(errors.empty());
    // A fetch without s4 frees its slot and the later widgets move up; s6 fills the last slot.
    events.erase(events.begin() + 3);
    coordinator->HandleActiveEventsFetched(events);
    // Enough for the one-frame download of s6, which is asked for only now that one of the five
    // places is free.
    Step(3);
    EXPECT_EQ(SlotContents(area),
              (std::vector<std::string>{"Widget s2.e2", "Widget s3.e3", "Widget s5.e5", "Widget s1.e1", "Widget s6.e6"}));
}

// Which events get a home widget, in slot order (downloads of equal length finish in request order).
TEST_F(ExternalOffersPlacementCoordinatorTest, HomeCandidatesFollowThePatternThenTheFetchOnePerSource) {
    // A fixed time lets the cases with inactive days test the exact limit.
    const engine::DateTime now(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc);
    // Every case starts from settings for s1 and s2, lets adjust change them before they are
    // written, and compares all five slots.
    struct Case {
        const char* what;
        json pattern;
        std::vector<ActiveEventData> active;
        std::function<void(json&)> adjust;  // on the sources' settings
        double lastInteractionDaysAgo;      // for s1; negative: never
        std::vector<std::string> slots;
    };
    const auto none = [](json&) {};
    const Case cases[] = {
        {"pattern order, a repeat in other letter case counted once", {"s2", " S2", "s1"}, {{"s1", "e1"}, {"s2", "e2"}}, none, -1,
         {"Widget s2.e2", "Widget s1.e1", "-", "-", "-"}},
        {"a repeat in other letter case takes none of the five places", {"s1", "S1", "s2", "s3", "s4", "s5"},
         {{"s1", "e1"}, {"s2", "e2"}, {"s3", "e3"}, {"s4", "e4"}, {"s5", "e5"}},
         [](json& s) {
             // The shared settings hold only s1 and s2, so the other three sources are added here.
             for (int n = 3; n <= 5; ++n) s["s" + std::to_string(n)] = Source(n);
         },
         -1, {"Widget s1.e1", "Widget s2.e2", "Widget s3.e3", "Widget s4.e4", "Widget s5.e5"}},
        // Only the pattern's sources have settings read, so an active source outside it has none.
        {"an active source outside the pattern", {"s2"}, {{"s1", "e1"}, {"s2", "e2"}}, none, -1,
         {"Widget s2.e2", "-", "-", "-", "-"}},
        {"a second event of a source gets none", {"s1"}, {{"s1", "e1"}, {"s1", "e9"}}, [](json& s) { s["s1"]["rewards"]["e9"] = s["s1"]["rewards"]["e1"]; },
         -1, {"Widget s1.e1", "-", "-", "-", "-"}},
        {"no call-to-action link", {"s1", "s2"}, {{"s1", "e1"}, {"s2", "e2"}}, [](json& s) { s["s2"].erase("cta_link"); }, -1,
         {"Widget s1.e1", "-", "-", "-", "-"}},
        {"an event link is enough", {"s1", "s2"}, {{"s1", "e1"}, {"s2", "e2"}},
         [](json& s) {
             s["s2"].erase("cta_link");
             // The key is written "E2" while the event is e2, so the link must be found whatever
             // the letter case.
             s["s2"]["cta_links"] = {{"E2", "https://partner.example/e2"}};
         },
         -1, {"Widget s1.e1", "Widget s2.e2", "-", "-", "-"}},
        {"a switched-off source", {"s1", "s2"}, {{"s1", "e1"}, {"s2", "e2"}}, [](json& s) { s["s1"]["is_enabled"] = false; }, -1,
         {"Widget s2.e2", "-", "-", "-", "-"}},
        {"inactive for 3 days, last seen 2.9 days ago", {"s1"}, {{"s1", "e1"}}, [](json& s) { s["s1"]["inactive_days"] = 3; }, 2.9,
         {"Widget s1.e1", "-", "-", "-", "-"}},
        {"inactive for 3 days, last seen 3 days ago", {"s1"}, {{"s1", "e1"}}, [](json& s) { s["s1"]["inactive_days"] = 3; }, 3.0,
         {"-", "-", "-", "-", "-"}},
        {"inactive for 3 days, never seen", {"s1"}, {{"s1", "e1"}}, [](json& s) { s["s1"]["inactive_days"] = 3; }, -1,
         {"Widget s1.e1", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A full restart for each case: the last interaction of s1 is saved data and would
        // otherwise hide or show widgets in the cases after it.
        TearDown();
        SetUp();
        json settings = {{"s1", Source(1)}, {"s2", Source(2)}};
        c.adjust(settings);
        StartWith(settings, {{"offers_pattern", c.pattern}}, c.active);
        // Set before the interaction is stored and the panel opened, so both use the same time.
        // Three days before it is 29 May, 12:00; a source seen exactly then is hidden, one seen
        // 2.9 days ago still shows, so the limit itself counts as inactive.
        engine::Clock::SetManual(now);
        if (c.lastInteractionDaysAgo >= 0)
            Flow::OfferSourceStateStore().SetLastInteractionUtc("s1", now - engine::TimeSpan::FromDays(c.lastInteractionDaysAgo));
        engine::GameObject* area = HomeArea();
        coordinator->SetHomeWidgetsRoot(area);
        Step(4);
        EXPECT_EQ(SlotContents(area), c.slots);
    }
}

TEST_F(ExternalOffersPlacementCoordinatorTest, AMissingSlotIsSkippedWithAWarning) {
    Start(5);
    engine::GameObject* area = HomeArea({1, 2, 4, 5});
    EXPECT_TRUE(coordinator->SetHomeWidgetsRoot(area));
    Step(4);
    // The gap shifts the widgets instead of losing one: s3 goes to slot 4 and s4 to slot 5.
    // Nothing is left for s5, so four downloads are made and not five.
    EXPECT_EQ(SlotContents(area), (std::vector<std::string>{"Widget s1.e1", "Widget s2.e2", "x", "Widget s3.e3", "Widget s4.e4"}));
    EXPECT_EQ(host.widgetDownloads, 4);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "[ExternalOffersManager] Home widget slot is missing: OfferRoot_03"));
}

TEST_F(ExternalOffersPlacementCoordinatorTest, ClosingHomeMidDownloadDestroysTheWidgetsWhenTheyArrive) {
    Start(2);
    // Long enough that both downloads are still running when the panel closes after one frame.
    host.widgetFrames = 4;
    engine::GameObject* area = HomeArea();
    coordinator->SetHomeWidgetsRoot(area);
    Step(1);
    coordinator->ClearHomeWidgetsRoot(area);
    // Runs past the arrival of both downloads, which must not put widgets into the closed panel.
    Step(6);
    EXPECT_EQ(WidgetsUnder(area), 0);
    EXPECT_TRUE(coordinator->HomeWidgetDisplayOrder().empty());
    // Opened again, the home panel gets fresh downloads.
    coordinator->SetHomeWidgetsRoot(area);
    Step(6);
    // Two downloads from the first opening and two from the second; the dropped ones are not used
    // again.
    EXPECT_EQ(host.widgetDownloads, 4);
    EXPECT_EQ(WidgetsUnder(area), 2);
}

// The play widget stays for max(1, repeat_every_n_levels) wins.
TEST_F(ExternalOffersPlacementCoordinatorTest, PlayWidgetCountsDownTheConfiguredWins) {
    // A repeat of 0 gives max(1, 0) = 1 win, the same as 1. With 3 the widget is still there after
    // wins one and two and goes at the third.
    struct Case {
        int repeat, winsShown;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.repeat);
        TearDown();
        SetUp();
        Start(1, c.repeat);
        LeavePlayWidget("s1", "e1");
        ASSERT_TRUE(coordinator->PlayWidget());
        EXPECT_EQ(coordinator->PlayWidget()->parent(), playRoot);
        // Runs winsShown - 1 times, so not at all when a single win removes the widget.
        for (int win = 1; win < c.winsShown; ++win) {
            coordinator->HandleLevelWon();
            EXPECT_TRUE(coordinator->PlayWidget()) << "after win " << win;
        }
        coordinator->HandleLevelWon();
        EXPECT_FALSE(coordinator->PlayWidget());
        Step(1);
        EXPECT_EQ(WidgetsUnder(playRoot), 0);
    }
}

// Placed widgets are centred in their parent: a home widget at 0.65 of its own scale, 6 units up;
// the play widget at 0.7, on the centre.
TEST_F(ExternalOffersPlacementCoordinatorTest, PlacedWidgetsAreCentredAndScaled) {
    // Uneven on purpose, to show that the factor multiplies the widget's own x and y and leaves z
    // alone: the home widget becomes (1.3, 0.65, 3), the play widget (1.4, 0.7, 3).
    host.rectWidgetScale = engine::Vector3{2, 1, 3};
    Start(1);
    engine::GameObject* area = HomeArea();
    ASSERT_TRUE(coordinator->SetHomeWidgetsRoot(area));
    Step(4);
    engine::GameObject* slot = area->FindChild(ExternalOffersPlacementCoordinator::HomeWidgetSlotName(1));
    ASSERT_EQ(slot->children().size(), 1u);
    // The same event now has a home widget and a play widget at once; they are separate objects.
    LeavePlayWidget("s1", "e1");
    ASSERT_TRUE(coordinator->PlayWidget());
    struct Case {
        const char* what;
        engine::GameObject* widget;
        engine::Vector3 scale;
        float offset;
    };
    const Case cases[] = {
        {"home widget", slot->children().front().get(), {2 * 0.65f, 0.65f, 3}, 6},
        {"play widget", coordinator->PlayWidget().Get(), {2 * 0.7f, 0.7f, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Anchors and pivot exist only on a rect transform. With a plain one the cast gives null,
        // and the assertion stops the test before it is used.
        auto* rect = dynamic_cast<engine::RectTransform*>(c.widget->transform());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->anchorMin(), (engine::Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rect->anchorMax(), (engine::Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rect->pivot(), (engine::Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rect->anchoredPosition(), (engine::Vector2{0, c.offset}));
        EXPECT_FLOAT_EQ(rect->localScale().x, c.scale.x);
        EXPECT_FLOAT_EQ(rect->localScale().y, c.scale.y);
        EXPECT_FLOAT_EQ(rect->localScale().z, c.scale.z);
    }
}

TEST_F(ExternalOffersPlacementCoordinatorTest, TappingThePlayWidgetHidesItWhileItsPopupIsOpen) {
    // Three wins are configured but none are played, so the countdown can't be what hides the
    // widget.
    Start(2, 3);
    LeavePlayWidget("s1", "e1");
    engine::GameObject* widget = coordinator->PlayWidget();
    ASSERT_TRUE(widget);
    // The tap names the source in another letter case and must still be matched with the popup
    // that opens next.
    coordinator->HandleWidgetClicked("S1", "e1");
    coordinator->HandlePopupOpened("s1", "e1");
    EXPECT_EQ(coordinator->CurrentPopupContext(), Context::PlayWidget);
    EXPECT_FALSE(widget->activeSelf());
    coordinator->HandlePopupClosed("s1", "e1");
    Step(1);
    EXPECT_TRUE(widget->activeSelf());
    // The widget was hidden, not destroyed: the same object returns, and the download count stays
    // at one.
    EXPECT_EQ(coordinator->PlayWidget().Get(), widget);
    EXPECT_EQ(host.widgetDownloads, 1);
}

TEST_F(ExternalOffersPlacementCoordinatorTest, ALevelStartPopupForAnotherEventRemovesThePlayWidget) {
    Start(2, 3);
    LeavePlayWidget("s1", "e1");
    ASSERT_TRUE(coordinator->PlayWidget());
    // Asks for the level-start context again, this time followed by a popup for s2 while the
    // widget of s1 is still up.
    EXPECT_TRUE(coordinator->TryShowOnLevelStart(12));
    coordinator->HandlePopupOpened("s2", "e2");
    EXPECT_EQ(coordinator->CurrentPopupContext(), Context::PlayLevelStart);
    // The old widget goes when the other popup opens, not when it closes, and its remaining wins
    // go with it.
    EXPECT_FALSE(coordinator->PlayWidget());
    EXPECT_EQ(coordinator->PlayWidgetRemainingWins(), 0);
    coordinator->HandlePopupClosed("s2", "e2");
    // The close asks for the widget of s2, and these frames let it arrive.
    Step(4);
    ASSERT_TRUE(coordinator->PlayWidget());
    EXPECT_EQ(coordinator->PlayWidget()->name(), "Widget s2.e2");
}

TEST_F(ExternalOffersPlacementCoordinatorTest, AFetchWithoutThePlayWidgetsEventRemovesIt) {
    Start(2, 3);
    LeavePlayWidget("s1", "e1");
    ASSERT_TRUE(coordinator->PlayWidget());
    // Both events are still listed, so this fetch must leave the widget as it is. The next one
    // lacks e1 and removes it.
    coordinator->HandleActiveEventsFetched({{"s1", "e1"}, {"s2", "e2"}});
    EXPECT_TRUE(coordinator->PlayWidget());
    coordinator->HandleActiveEventsFetched({{"s2", "e2"}});
    EXPECT_FALSE(coordinator->PlayWidget());
    EXPECT_EQ(coordinator->PlayWidgetRemainingWins(), 0);
    // A download in flight when the event goes is dropped on arrival.
    coordinator->HandleActiveEventsFetched(events);
    EXPECT_TRUE(coordinator->TryShowOnLevelStart(12));
    LevelStartPopup("s1", "e1");
    // The download has begun but no frame has passed, so the fetch below takes the event away
    // while its widget is on the way.
    EXPECT_TRUE(coordinator->IsPlayWidgetSpawnPending());
    coordinator->HandleActiveEventsFetched({{"s2", "e2"}});
    Step(4);
    EXPECT_FALSE(coordinator->PlayWidget());
    EXPECT_EQ(WidgetsUnder(playRoot), 0);
}

TEST_F(ExternalOffersPlacementCoordinatorTest, TheOpeningContextFollowsTheTappedWidget) {
    Start(2, 3);
    engine::GameObject* area = HomeArea();
    coordinator->SetHomeWidgetsRoot(area);
    Step(4);
    // The tap only notes where the next popup will come from; the context becomes current when the
    // popup of that same event opens.
    coordinator->HandleWidgetClicked("s2", "e2");
    EXPECT_EQ(coordinator->OpeningPopupContext(), Context::HomeWidget);
    coordinator->HandlePopupOpened("s1", "e1");  // another event's popup opens first
    // The noted tap was for s2, so it must not be credited to the popup of s1.
    EXPECT_EQ(coordinator->CurrentPopupContext(), Context::Unknown);
    coordinator->HandlePopupClosed("s1", "e1");
    // A popup of unknown origin leaves no play widget when it closes, unlike one shown at level
    // start.
    EXPECT_FALSE(coordinator->PlayWidget());
    coordinator->HandleWidgetClicked("s9", "e9");  // not active: ignored
    EXPECT_EQ(coordinator->OpeningPopupContext(), Context::Unknown);
}

TEST_F(ExternalOffersPlacementCoordinatorTest, AFailedDownloadIsReportedAndStaleOnesAreNot) {
    Start(2);
    host.failingWidgets = {"s1.e1"};
    class ThrowingHost : public offerstest::ScriptedViewHost {
    public:
        engine::Task<OfferViewRef> SpawnOfferWidgetAsync(const std::string&, const std::string&, OfferViewRef) override {
            engine::TaskCompletionSource<OfferViewRef> src;
            // The failure is delivered later, not thrown from the call, so it reaches the
            // coordinator through the task, after the slots have been set up.
            services::DeliverLater(1, [src]() mutable { src.TrySetException("no widget in the catalogue"); });
            return src.GetTask();
        }
    } throwing;
    ZantuExternalOffers::Instance()->SetViewHost(&throwing);
    engine::GameObject* area = HomeArea();
    coordinator->SetHomeWidgetsRoot(area);
    Step(3);
    // One error for each of the two sources; a failed download doesn't stop the other from being
    // reported.
    EXPECT_EQ(errors, (std::vector<std::string>{"widget_asset_missing|no widget in the catalogue",
                                                "widget_asset_missing|no widget in the catalogue"}));
    errors.clear();
    coordinator->ClearHomeWidgetsRoot(area);
    coordinator->SetHomeWidgetsRoot(area);
    // The panel closes again before the downloads just asked for can fail, so their errors belong
    // to a closed panel and must not be reported.
    coordinator->ClearHomeWidgetsRoot(area);
    Step(3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExternalOffersPlacementCoordinatorTest, DisposeClearsEverythingAndLaterCallsDoNothing) {
    Start(2, 3);
    engine::GameObject* area = HomeArea();
    // The home downloads are asked for here and finish during the frames stepped by
    // LeavePlayWidget, so both places hold widgets when Dispose is called.
    coordinator->SetHomeWidgetsRoot(area);
    LeavePlayWidget("s1", "e1");
    ASSERT_TRUE(coordinator->PlayWidget());
    coordinator->Dispose();
    Step(1);
    // Adding the two counts is enough, as neither can be negative.
    EXPECT_EQ(WidgetsUnder(area) + WidgetsUnder(playRoot), 0);
    EXPECT_FALSE(coordinator->SetHomeWidgetsRoot(area));
    EXPECT_FALSE(coordinator->TryShowOnLevelStart(4));
    // A fetch arriving after Dispose must not fill the event list again.
    coordinator->HandleActiveEventsFetched(events);
    EXPECT_TRUE(coordinator->ActiveEvents().empty());
}

TEST(ExternalOffersPlacementCoordinatorKeys, KeysAreTrimmedAndLowerCased) {
    EXPECT_EQ(ExternalOffersPlacementCoordinator::BuildEventKey(" Mistplay ", "EV_1 "), "mistplay.ev_1");
    // The separator stays even when both parts are blank, so a key is not an empty string.
    EXPECT_EQ(ExternalOffersPlacementCoordinator::BuildEventKey("", ""), ".");
    EXPECT_EQ(ExternalOffersPlacementCoordinator::HomeWidgetSlotName(3), "OfferRoot_03");
    EXPECT_THROW(ExternalOffersPlacementCoordinator(nullptr, nullptr, {}), std::invalid_argument);
}

}  // namespace
