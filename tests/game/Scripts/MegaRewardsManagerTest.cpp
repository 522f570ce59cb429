/*
 * Checks how answers with offers are read, cached, expired and shown. The first tests build a
 * result directly from JSON; the rest drive a manager with its popups on a canvas, a scripted
 * cloud function, a fake web client and a clock that moves when told to. An offer travels from the
 * fetched answer into a per-placement list that is saved in the player prefs, then into the gift
 * or offer popup, where it is marked used, reported and closed. Most steps finish in later frames,
 * so a test sets the script or picture first, makes the call, and then runs frames with Step
 * before it looks. A stored cache has to be in place before the manager is built.
 */
#include "Scripts/MegaRewardsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "Scenes/MegaRewardsPanels.h"
#include "Scenes/SceneKit.h"
#include "Scripts/DataManager.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/FakeWebClient.h"
#include "engine/Locale.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UI.h"
#include "services/CloudBackend.h"
#include "support/AnalyticsFixture.h"

using Result = MegaRewardsManager::FetchResult;
using nlohmann::json;

namespace {

json Creative(const char* title) {
    return json{{"image_url", "https://img/1.png"},
                {"title", title},
                {"description", "d"},
                {"cta_text", "Go"},
                {"disclaimer_text", "t&c"}};
}

// A complete offer that passes the reader's checks. Tests damage a copy of it or change single
// fields, so any failure comes from that change.
json Offer(const char* id, const char* title) {
    return json{{"id", id}, {"entry_url", "https://e"}, {"impression_url", "https://i"}, {"creative", Creative(title)}};
}

}  // namespace

// The rows follow the order of the checks: no data, not an object, a result other than "ok",
// rewards absent, rewards not a list, an empty list, then the items. An answer is taken whole or
// not at all: in the rows with a damaged second item the first is valid, and still no reward may
// remain.
TEST(MegaRewardsFetchResultTest, EveryBranchOfTheAnswer) {
    // Codes are compared as text, so the numeric 503 in the error row is expected as "503". An
    // empty list turns "ok" into "no_fill", and a missing result stays an empty text rather than
    // becoming an error.
    struct Case {
        const char* name;
        json raw;
        std::string result, errorCode, errorMessage;
        size_t rewards;
    } cases[] = {
        {"no data", json(nullptr), "no_fill", "", "", 0},
        {"an array", json::array({1}), "error", "400", "Response data is not a dictionary", 0},
        {"a string", json("ok"), "error", "400", "Response data is not a dictionary", 0},
        {"a number", json(7), "error", "400", "Response data is not a dictionary", 0},
        // Anything but exactly "ok" stops after the three texts, rewards unread.
        {"error answer", json{{"result", "error"}, {"error_code", 503}, {"error_message", "busy"}, {"rewards", 5}},
         "error", "503", "busy", 0},
        {"no_fill answer", json{{"result", "no_fill"}}, "no_fill", "", "", 0},
        {"OK in capitals", json{{"result", "OK"}, {"rewards", json::array({Offer("a", "A")})}}, "OK", "", "", 0},
        {"no result", json{{"rewards", json::array({Offer("a", "A")})}}, "", "", "", 0},
        {"null result", json{{"result", nullptr}, {"error_code", nullptr}}, "", "", "", 0},
        {"ok without rewards", json{{"result", "ok"}}, "error", "400", "Response does not contain rewards", 0},
        {"rewards not a list", json{{"result", "ok"}, {"rewards", json{{"0", Offer("a", "A")}}}}, "error", "400",
         "Response rewards is not a list", 0},
        {"rewards null", json{{"result", "ok"}, {"rewards", nullptr}}, "error", "400", "Response rewards is not a list",
         0},
        {"empty rewards", json{{"result", "ok"}, {"rewards", json::array()}}, "no_fill", "", "", 0},
        {"second item not a map", json{{"result", "ok"}, {"rewards", json::array({Offer("a", "A"), "b"})}}, "error",
         "400", "Response rewards[1] is not a dictionary", 0},
        {"creative missing", json{{"result", "ok"}, {"rewards", json::array({json{{"id", "a"}}})}}, "error", "400",
         "Response creative is missing or invalid", 0},
        {"creative not a map",
         json{{"result", "ok"}, {"rewards", json::array({Offer("a", "A"), json{{"id", "b"}, {"creative", "x"}}})}},
         "error", "400", "Response creative is missing or invalid", 0},
        {"two offers", json{{"result", "ok"}, {"rewards", json::array({Offer("a", "A"), Offer("b", "B")})}}, "ok", "",
         "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r(c.raw);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.error_code, c.errorCode);
        EXPECT_EQ(r.error_message, c.errorMessage);
        EXPECT_EQ(r.rewards.size(), c.rewards);
    }
}

TEST(MegaRewardsFetchResultTest, OffersKeepTheirOrderAndTexts) {
    // The second offer carries the odd values and the first stays complete, which shows that a
    // missing or unusual text field neither rejects an offer nor affects its neighbour.
    json second = Offer("b", "B");
    second["entry_url"] = nullptr;          // present without a value: ""
    second.erase("impression_url");         // absent: ""
    second["creative"]["title"] = 42;       // other values: their text form
    second["creative"]["cta_text"] = true;  // booleans in their capitalised form
    const Result r(json{{"result", "ok"}, {"rewards", json::array({Offer("a", "A"), second})}});
    ASSERT_EQ(r.rewards.size(), 2u);
    EXPECT_EQ(r.rewards[0].id, "a");
    EXPECT_EQ(r.rewards[0].entry_url, "https://e");
    EXPECT_EQ(r.rewards[0].impression_url, "https://i");
    EXPECT_EQ(r.rewards[0].creative.image_url, "https://img/1.png");
    EXPECT_EQ(r.rewards[0].creative.title, "A");
    EXPECT_EQ(r.rewards[0].creative.description, "d");
    EXPECT_EQ(r.rewards[0].creative.cta_text, "Go");
    EXPECT_EQ(r.rewards[0].creative.disclaimer_text, "t&c");
    EXPECT_EQ(r.rewards[1].id, "b");
    EXPECT_EQ(r.rewards[1].entry_url, "");
    EXPECT_EQ(r.rewards[1].impression_url, "");
    EXPECT_EQ(r.rewards[1].creative.title, "42");
    EXPECT_EQ(r.rewards[1].creative.cta_text, "True");
}

// ---- The manager: cache, fetch, cap, pictures and popups ---------------------------------------

namespace {

using Placement = MegaRewardsManager::Placement;
using Outcome = services::LocalCloudFunctions::Outcome;
using engine::DateTime;
using engine::TimeSpan;

// The picture address used by stored offers and by MakeOffer. Because they share it, request
// counts and scripted pictures for this address cover all of them.
constexpr const char* kPicture = "https://cdn.test/a.png";
constexpr const char* kImpression = "https://imp.test/a";

// Sets the scene for the manager tests: fixed time, fake web client, clean input and link records.
// The manager is not built here but in Begin, so that a test can choose the stored cache first.
class MegaRewardsTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // A zero offset makes the local day equal to the UTC day, so the daily cap tests do not
        // depend on the time zone of the machine.
        engine::Clock::SetFixedUtcOffset(TimeSpan::Zero());
        engine::Clock::SetManual(kNow);
        web.Install();
        engine::EventSystem::current().Reset();
        engine::Application::ClearOpenedUrls();
        Fb().SetIsInitialized(true);
    }
    void TearDown() override {
        engine::EventSystem::current().Reset();
        AnalyticsTest::TearDown();
    }

    // Noon leaves room on both sides of midnight: a test can move hours ahead and still be on the
    // same day.
    static inline const DateTime kNow{2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc};
    // Converts ticks to whole seconds since the Unix epoch, the unit of `fetched_at`. The integer
    // division drops any fraction of a second.
    static int64_t Stamp(DateTime t) { return (t.Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond; }

    // The popups built on a canvas and the manager's first frame run, over this stored cache.
    void Begin(const std::string& storedCache = "") {
        // Runs before the popups are built because the manager reads the stored cache when it
        // starts. Without an argument the prefs are left alone, so a second Begin reads what an
        // earlier manager saved.
        if (!storedCache.empty()) engine::PlayerPrefs::SetString(MegaRewardsManager::MegaRewardsCacheKey, storedCache);
        canvas = SceneKit::MakeCanvas("Canvas");
        mega = MegaRewardsPanels::Build(canvas);
        Step();
    }
    static services::LocalCloudFunctions& Backend() { return services::CloudBackend::LocalFunctions(); }
    // Sets up the next fetch to succeed with this payload. It has to be called before the request
    // that should receive it.
    static void Answer(const json& payload) { Backend().ScriptNext("fetchMegaRewards", {Outcome::Answer, 1, "", payload}); }
    static json Ok(const std::vector<json>& offers) { return json{{"result", "ok"}, {"rewards", json(offers)}}; }
    // The id is also used as the title, and the picture points at the scripted address.
    // `fetchedAt` is in seconds, as Stamp returns it.
    static json Stored(const char* id, int64_t fetchedAt, bool used = false) {
        json o = Offer(id, id);
        o["creative"]["image_url"] = kPicture;
        return json{{"reward", o}, {"fetched_at", fetchedAt}, {"used", used}};
    }
    // Writes an entry for one placement only, so in the saved form it sits at entries[0] whatever
    // its placement number is.
    static std::string Cache(int placement, const std::vector<json>& offers) {
        json entry{{"placement", placement}, {"rewards", json(offers)}};
        return json{{"entries", json::array({entry})}}.dump();
    }
    // The manager hands out its cache read-only; the cast gives tests the live list. A change made
    // through it is seen by the manager at once, but it is not saved by itself.
    std::vector<MegaRewardsManager::Offer>& List(Placement p) {
        return const_cast<MegaRewardsManager::RewardCache&>(*mega->rewardCache()).GetList(p);
    }
    std::vector<std::string> IdsOf(Placement p) {
        std::vector<std::string> ids;
        for (const auto& o : List(p)) ids.push_back(o->reward.id);
        return ids;
    }
    // Reads what was really stored, not the list in memory, so a test can tell a saved change from
    // an unsaved one. Nothing stored gives an empty object.
    static json SavedCache() { return json::parse(engine::PlayerPrefs::GetString(MegaRewardsManager::MegaRewardsCacheKey, "{}")); }
    // Makes a fresh, unused offer stamped with the current test time. It is not put in the cache,
    // so a test passes it to a popup directly or adds it to a list itself.
    static MegaRewardsManager::Offer MakeOffer(const char* id) {
        auto o = std::make_shared<MegaRewardsManager::RewardCacheData>();
        o->reward = {id, std::string("https://entry.test/") + id, kImpression,
                     {kPicture, std::string("Title ") + id, "Description", "Go", ""}};
        o->fetched_at = MegaRewardsManager::GetCurrentTimeStamp();
        return o;
    }
    static int Count(const std::string& event) {
        auto names = EventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), event));
    }
    // Later matches overwrite earlier ones, so the last event of that name is returned, or a null
    // value if there was none.
    static json Last(const std::string& event) {
        json found;
        for (const auto& e : Events())
            if (e.value("name", "") == event) found = e;
        return found;
    }
    // A popup that does not exist counts as not shown. The canvas itself must still be alive, as
    // it is used without a check.
    bool Shown(const char* name) const {
        engine::GameObject* go = canvas->FindChild(name);
        return go && go->activeSelf();
    }
    static bool Click(const std::string& path) { return engine::ui::TestInput::ClickPath(path); }

    engine::FakeWebClient web{false};
    engine::GameObject* canvas = nullptr;
    MegaRewardsManager* mega = nullptr;
};

}  // namespace

TEST_F(MegaRewardsTest, RequestDropsUsedAndExpiredOffersThenFetchesOrPreloads) {
    const int64_t now = Stamp(kNow);
    // ADVENTURE_EVENT wants two offers: with one left after cleaning it fetches.
    Begin(Cache(1, {Stored("day-old", now - 86400), Stored("past-day", now - 86401), Stored("used", now, true)}));
    // Loading alone removes nothing; the cleaning happens on a request.
    EXPECT_EQ(IdsOf(Placement::ADVENTURE_EVENT), (std::vector<std::string>{"day-old", "past-day", "used"}));
    mega->RequestOffer(Placement::ADVENTURE_EVENT);
    // An age of 86400 seconds is still accepted and 86401 is not, so the limit itself belongs to
    // the valid range.
    EXPECT_EQ(IdsOf(Placement::ADVENTURE_EVENT), (std::vector<std::string>{"day-old"}));
    EXPECT_EQ(SavedCache()["entries"][0]["rewards"].size(), 1u) << "the cleaned cache is saved";
    EXPECT_EQ(Backend().CallCount("fetchMegaRewards"), 1);
    EXPECT_EQ(Backend().LastArgument("fetchMegaRewards").value("placement", ""), "adventure_event");
    // Lets the fetch finish before the next request, which would otherwise be dropped as one
    // already in flight. Its unscripted answer adds no offer, as the final list of this test
    // shows.
    Step(5);
    // With two cached it only preloads the first one's picture.
    List(Placement::ADVENTURE_EVENT).push_back(MakeOffer("second"));
    web.AnswerPicture(kPicture, engine::PixelBuffer(2, 2, 0xffffffffu));
    mega->RequestOffer(Placement::ADVENTURE_EVENT);
    EXPECT_EQ(Backend().CallCount("fetchMegaRewards"), 1);
    Step();
    EXPECT_EQ(web.RequestCount(kPicture), 1);
    // The picture is stored under the offer's id, not under its address.
    EXPECT_TRUE(mega->rawImageTextureDict.count("day-old"));
    // A switched-off placement still has its cache cleaned and saved.
    DataManager::Instance().RemoteConfigData().mega_rewards_placement_adventure_event_enabled = false;
    // The switch is off from here on, so the drop of this used offer and the save below can come
    // only from the cleaning, not from a fetch.
    List(Placement::ADVENTURE_EVENT)[0]->used = true;
    mega->RequestOffer(Placement::ADVENTURE_EVENT);
    EXPECT_EQ(IdsOf(Placement::ADVENTURE_EVENT), (std::vector<std::string>{"second"}));
    EXPECT_EQ(SavedCache()["entries"][0]["rewards"].size(), 1u);
}

// The cache lives in the plain store, which a player can edit: a stamp that cannot be a past fetch
// (later than now, or near either end of the 64-bit range) counts as expired, never as an offer
// that stays for ever; the age is never computed where it would overflow.
TEST_F(MegaRewardsTest, StampsThatCannotBeAPastFetchCountAsExpired) {
    const int64_t now = Stamp(kNow);
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
    // The extreme stamps break a careless age check: now - stamp overflows near the lowest value,
    // and stamp + 86400 overflows near the highest.
    Begin(Cache(1, {Stored("lowest", kLowest), Stored("lowest+1", kLowest + 1), Stored("a-second-ahead", now + 1),
                    Stored("a-year-ahead", now + 86400 * 365), Stored("highest", kHighest), Stored("now", now),
                    Stored("day-old", now - 86400), Stored("past-day", now - 86401), Stored("zero", 0)}));
    // Confirms that all nine survived the reading of the JSON, so the shorter list below is the
    // work of the expiry rule and not of a failed parse.
    ASSERT_EQ(IdsOf(Placement::ADVENTURE_EVENT).size(), 9u) << "every stamp reads back";
    mega->RequestOffer(Placement::ADVENTURE_EVENT);
    EXPECT_EQ(IdsOf(Placement::ADVENTURE_EVENT), (std::vector<std::string>{"now", "day-old"}));
    const std::pair<int64_t, bool> table[] = {
        {now, false},         {now - 86400, false},   {now - 86401, true}, {now + 1, true},
        {kLowest, true},      {kLowest + 86400, true}, {kHighest, true},   {0, true},
    };
    // Tests the rule by itself. A stamp one second ahead counts as expired just like one far in
    // the future, and kLowest + 86400 would still overflow in a plain subtraction.
    for (const auto& [stamp, expired] : table) EXPECT_EQ(MegaRewardsManager::IsExpired(stamp, now), expired) << stamp;
}

TEST_F(MegaRewardsTest, OneFetchInFlightAndTheRequestSent) {
    Begin();
    engine::Locale::SetUiCultureName("fr-CA");
    engine::Locale::SetDeviceRegion("CA");
    // The long delay of 30 keeps this fetch open across the single Step below; Step(40) then lets
    // it finish.
    Backend().ScriptNext("fetchMegaRewards", {Outcome::Answer, 30, "", Ok({Offer("a", "A")})});
    mega->RequestOffer(Placement::DAILY_CHALLENGE);
    mega->RequestOffer(Placement::DAILY_TASK_COMPLETE);  // dropped: a fetch is in flight
    // The same placement is refused too, so the guard is one flag for the whole manager, not one
    // per placement. Refused requests are not queued: the count stays at 1 until a new request is
    // made.
    mega->RequestOffer(Placement::DAILY_CHALLENGE);
    EXPECT_TRUE(mega->isInSync);
    EXPECT_EQ(Backend().CallCount("fetchMegaRewards"), 1);
    Step();
    EXPECT_EQ(Count("mega_rewards_requested"), 1);
    const json& sent = Backend().LastArgument("fetchMegaRewards");
    EXPECT_EQ(sent.value("placement", ""), "daily_challenge");
    EXPECT_EQ(sent.value("placement_id", ""), DataManager::Instance().RemoteConfigData().mega_rewards_android_daily_challenge);
    // The culture "fr-CA" is reduced to its language part, and the country comes from the device
    // region.
    EXPECT_EQ(sent.value("language_code", ""), "fr");
    EXPECT_EQ(sent.value("country_code", ""), "CA");
    EXPECT_EQ(sent.value("spender_profile", ""), "non_spender");
    EXPECT_EQ(sent.value("image_size", ""), "x2");
    Step(40);
    EXPECT_FALSE(mega->isInSync);
    EXPECT_TRUE(mega->isSyncSuccess);
    mega->RequestOffer(Placement::DAILY_TASK_COMPLETE);
    EXPECT_EQ(Backend().CallCount("fetchMegaRewards"), 2) << "idle again once answered";
}

// One answer may bring several offers. All of them go into the cache in the order received, but
// the scripted picture belongs to the first, which is the one that will be shown next.
TEST_F(MegaRewardsTest, ThreeRewardsAreAllCachedAndTheFirstPictureLoaded) {
    Begin();
    json a = Offer("a", "A"), b = Offer("b", "B"), c = Offer("c", "C");
    a["creative"]["image_url"] = kPicture;
    web.AnswerPicture(kPicture, engine::PixelBuffer(4, 4, 0xff00ff00u));
    Answer(Ok({a, b, c}));
    mega->RequestOffer(Placement::DAILY_CHALLENGE);
    Step(5);
    EXPECT_EQ(IdsOf(Placement::DAILY_CHALLENGE), (std::vector<std::string>{"a", "b", "c"}));
    const json saved = SavedCache();
    ASSERT_EQ(saved["entries"][0]["rewards"].size(), 3u);
    // The third offer is checked, since stamping just the first would pass unnoticed otherwise.
    // The stamp is the test clock's time, which did not move.
    EXPECT_EQ(saved["entries"][0]["rewards"][2]["fetched_at"], Stamp(kNow));
    EXPECT_EQ(saved["entries"][0]["rewards"][2]["used"], false);
    EXPECT_TRUE(mega->rawImageTextureDict.count("a"));
    EXPECT_EQ(Count("mega_rewards_error"), 0);
}

// Whatever goes wrong, the list stays empty and exactly one error event is sent. In the first row
// a valid offer comes before the damaged one and must not be cached either.
TEST_F(MegaRewardsTest, FailedFetchesCacheNothingAndLogOneError) {
    struct Case {
        const char* name;
        services::LocalCloudFunctions::Script script;
        // A missing fill is reported with the placement but without a code. A result that is
        // neither known nor explained gets the text "Unknown Error", and a failed call passes on
        // its own code.
        const char* errorCode;  // nullptr: no-fill, the placement only
    } cases[] = {
        {"second reward without a creative", {Outcome::Answer, 1, "", Ok({Offer("a", "A"), json{{"id", "b"}}})}, "400"},
        {"no fill", {Outcome::Answer, 1, "", json{{"result", "no_fill"}}}, nullptr},
        {"empty list", {Outcome::Answer, 1, "", Ok({})}, nullptr},
        {"backend error", {Outcome::Answer, 1, "", json{{"result", "error"}, {"error_code", "503"}}}, "503"},
        {"other result", {Outcome::Answer, 1, "", json{{"result", "maybe"}}}, "Unknown Error"},
        {"failed call", {Outcome::Fail, 1, "INTERNAL", {}}, "INTERNAL"},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events pile up over the rows, so without this the count of 1 below would fail from the
        // second row on.
        ClearEvents();
        Backend().ScriptNext("fetchMegaRewards", c.script);
        mega->RequestOffer(Placement::DAILY_CHALLENGE);
        Step(5);
        EXPECT_TRUE(List(Placement::DAILY_CHALLENGE).empty());
        EXPECT_EQ(Count("mega_rewards_error"), 1);
        const json e = Last("mega_rewards_error");
        EXPECT_EQ(Param(e, "placement"), "daily_challenge");
        if (c.errorCode)
            EXPECT_EQ(Param(e, "error_code"), c.errorCode);
        else
            EXPECT_TRUE(Param(e, "error_code").is_null());
    }
    // The entry exists in the store with no rewards, so the cache was written during these
    // requests even though no offer arrived.
    EXPECT_TRUE(SavedCache()["entries"][0]["rewards"].empty());
}

// Covers text that is not JSON and JSON that is not an object. In both cases the manager has to
// start with an empty list for each of the three placements instead of failing.
TEST_F(MegaRewardsTest, AnUnreadableCacheReadsAsEmptyWithAWarning) {
    for (const char* text : {"{\"entries\":[", "not json", "[1,2]", "\"text\"", "42"}) {
        SCOPED_TRACE(text);
        // Each text gets a newly started manager, because the cache is read at the start. The fake
        // web client is installed again after the reset.
        engine::Runtime::ResetForTests();
        engine::Debug::ClearCaptured();
        web.Install();
        Begin(text);
        ASSERT_TRUE(mega->rewardCache());
        ASSERT_EQ(mega->rewardCache()->entries.size(), 3u);
        for (const auto& e : mega->rewardCache()->entries) EXPECT_TRUE(e.rewards.empty());
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "Mega Rewards cache \"MegaRewardsCache\" is not"));
        // The unreadable text stays in the store after loading, so a start by itself does not
        // overwrite it.
        EXPECT_EQ(engine::PlayerPrefs::GetString(MegaRewardsManager::MegaRewardsCacheKey, ""), text) << "nothing saved on load";
    }
}

TEST_F(MegaRewardsTest, StampsPast2038RoundTripAndExpire) {
    const DateTime later(2040, 1, 1, 0, 0, 0, engine::DateTimeKind::Utc);
    engine::Clock::SetManual(later);
    Begin();
    Answer(Ok({Offer("a", "A")}));
    mega->RequestOffer(Placement::DAILY_TASK_COMPLETE);
    Step(5);
    const int64_t stamp = Stamp(later);
    // Makes sure the chosen time really lies beyond the 32-bit range; otherwise the round trip
    // would prove nothing.
    ASSERT_GT(stamp, int64_t{INT32_MAX});
    EXPECT_EQ(SavedCache()["entries"][2]["rewards"][0]["fetched_at"], stamp);
    // Read back by a new manager, the stamp is the same and the offer a day old stays...
    engine::Destroy(mega->gameObject());
    engine::Destroy(canvas);
    Step();
    // Called without a cache, so the new manager reads the text that the first one saved.
    Begin();
    ASSERT_EQ(IdsOf(Placement::DAILY_TASK_COMPLETE), (std::vector<std::string>{"a"}));
    EXPECT_EQ(List(Placement::DAILY_TASK_COMPLETE)[0]->fetched_at, stamp);
    // Exactly 86400 seconds after the fetch the offer must still be there, the same limit as for
    // stamps of ordinary size.
    engine::Clock::SetManual(later + TimeSpan::FromSeconds(86400));
    mega->RequestOffer(Placement::DAILY_TASK_COMPLETE);
    EXPECT_EQ(IdsOf(Placement::DAILY_TASK_COMPLETE), (std::vector<std::string>{"a"}));
    // ...and one second later it goes.
    engine::Clock::SetManual(later + TimeSpan::FromSeconds(86401));
    mega->RequestOffer(Placement::DAILY_TASK_COMPLETE);
    EXPECT_TRUE(List(Placement::DAILY_TASK_COMPLETE).empty());
}

// An offer is allowed when the global switch and the placement switch are on and fewer offers than
// the cap were shown. With a cap of 4, three shown still allows one and four does not. A cap of 0
// or below means no limit, so 99 shown is accepted.
TEST_F(MegaRewardsTest, SwitchesAndTheDailyCap) {
    struct Case {
        bool enabled, placementOn;
        int cap, shown;
        bool enable;
    } cases[] = {
        {true, true, 4, 3, true},  {true, true, 4, 4, false}, {true, true, 0, 99, true}, {true, true, -1, 99, true},
        {false, true, 4, 0, false}, {true, false, 4, 0, false},
    };
    Begin();
    auto& config = DataManager::Instance().RemoteConfigData();
    for (const Case& c : cases) {
        config.mega_rewards_enabled = c.enabled;
        config.mega_rewards_placement_daily_task_complete_enabled = c.placementOn;
        config.mega_rewards_daily_cap = c.cap;
        DataManager::Instance().SetMegaRewardsImpCount(c.shown);
        EXPECT_EQ(mega->IsEnable(Placement::DAILY_TASK_COMPLETE), c.enable) << c.enabled << c.placementOn << c.cap << " " << c.shown;
        // A placement value without a switch follows the global switch and the cap only. That is
        // why the row with the placement switched off expects true here and the row with
        // everything switched off expects false.
        EXPECT_EQ(mega->IsEnable(static_cast<Placement>(7)), c.enable || !c.placementOn) << "no switch of its own";
    }
}

TEST_F(MegaRewardsTest, FourOffersADayThenTheFifthIsRefusedUntilTheNextDay) {
    Begin();
    DataManager& data = DataManager::Instance();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, MakeOffer("o"), {})) << i;
        EXPECT_EQ(data.MegaRewardsImpTime(), kNow.Date()) << "the first one stamps the day";
        // Moves to 13:00 up to 16:00 on the same day. The saved time must remain the midnight of
        // that day and the count must not be reset.
        engine::Clock::SetManual(kNow + TimeSpan::FromHours(i + 1));  // later the same day
        // The popup is closed through its own button each round, so the next offer opens from a
        // closed state.
        ASSERT_TRUE(Click("Canvas/IMG_MegaRewards/IMG_Panel/BUT_Exit"));
        Step();
    }
    EXPECT_EQ(data.MegaRewardsImpCount(), 4);
    EXPECT_EQ(data.MegaRewardsImpTime(), kNow.Date());
    EXPECT_EQ(Count("mega_rewards_popup_shown"), 4);
    EXPECT_EQ(Count("mega_rewards_impression_fired"), 4);
    auto fifth = MakeOffer("fifth");
    // The cap is shared: four offers of one placement also block another placement.
    EXPECT_FALSE(mega->TryPopupMegaRewards(Placement::DAILY_TASK_COMPLETE, fifth, {}));
    // The same offer is shown successfully on the next day below, which works because the refusal
    // left it unused.
    EXPECT_FALSE(fifth->used) << "a refused offer is not spent";
    EXPECT_FALSE(Shown("IMG_MegaRewards"));
    for (Placement p : {Placement::DAILY_CHALLENGE, Placement::ADVENTURE_EVENT, Placement::DAILY_TASK_COMPLETE})
        EXPECT_FALSE(mega->IsEnable(p));
    // The first tick of the next day counts from 0 again.
    engine::Clock::SetManual(DateTime(2026, 6, 2, 0, 0, 1, engine::DateTimeKind::Utc));
    // The new day is noticed while the manager runs, not by the clock change itself, so some
    // frames must pass before the count is read.
    Step(15);
    EXPECT_EQ(data.MegaRewardsImpCount(), 0);
    EXPECT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_TASK_COMPLETE, fifth, {}));
    // The stored time is the midnight of the new day, not the moment of the popup.
    EXPECT_EQ(data.MegaRewardsImpTime(), DateTime(2026, 6, 2, 0, 0, 0));
}

TEST_F(MegaRewardsTest, AnOfferIsSpentBeforeItsCreativeIsChecked) {
    // This cached offer has an id but no creative, so it passes as ready and fails later, when the
    // popup wants to show it.
    Begin(Cache(0, {json{{"reward", json{{"id", "bare"}}}, {"fetched_at", Stamp(kNow)}, {"used", false}}}));
    MegaRewardsManager::Offer ready;
    ASSERT_TRUE(mega->TryGetReadyOffer(Placement::DAILY_CHALLENGE, ready));
    // With no offer given, the manager takes the ready one from the cache itself.
    EXPECT_FALSE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, nullptr, {}));
    // `ready` points to the same object as the cache, so the mark made inside the call is visible
    // here. Marking before the check keeps an unusable offer from being picked again and again.
    EXPECT_TRUE(ready->used);
    EXPECT_EQ(SavedCache()["entries"][0]["rewards"][0]["used"], true);
    EXPECT_FALSE(Shown("IMG_MegaRewards"));
    EXPECT_EQ(DataManager::Instance().MegaRewardsImpCount(), 0) << "not shown, not counted";
    EXPECT_FALSE(mega->TryGetReadyOffer(Placement::DAILY_CHALLENGE, ready));
}

// The continuation carries the game on after the popup, so it must run once however often a button
// fires. Reports and link openings are counted per press instead.
TEST_F(MegaRewardsTest, EachButtonRunsTheContinuationOnce) {
    struct Case {
        const char* name;
        const char* button;
        std::string link;
        bool opened;
        const char* event;
        // The first row sets a disclaimer and the next has none, so text left over from the
        // previous offer would be noticed.
        const char* disclaimer;  // an offer without one follows an offer with one
    } cases[] = {
        {"call to action", "BUT_CTA", "https://entry.test/a", true, "mega_rewards_clicked", "t&c"},
        {"call to action, unsafe link", "BUT_CTA", "javascript:alert(1)", false, "mega_rewards_clicked", ""},
        {"exit", "BUT_Exit", "https://entry.test/a", false, "mega_rewards_dismissed", ""},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Application::ClearOpenedUrls();
        engine::Debug::ClearCaptured();
        ClearEvents();
        auto offer = MakeOffer("a");
        offer->reward.entry_url = c.link;
        offer->reward.creative.disclaimer_text = c.disclaimer;
        int ran = 0;
        ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, offer, [&ran] { ++ran; }));
        EXPECT_TRUE(offer->used);
        EXPECT_EQ(mega->disclaimerText->text(), c.disclaimer);
        EXPECT_EQ(mega->titleText->text(), "Title a");
        Step();
        const std::string path = std::string("Canvas/IMG_MegaRewards/IMG_Panel/") + c.button;
        // The button is fetched before the click, so that it can be invoked directly once the
        // popup is hidden.
        engine::Button* button = canvas->Find(std::string("IMG_MegaRewards/IMG_Panel/") + c.button)->GetComponent<engine::Button>();
        ASSERT_TRUE(Click(path));
        // Calls the handler without going through the input system. This second press is reported
        // like the first and opens a valid link again, but must not run the continuation again.
        button->onClick.Invoke();  // a second press that still reaches the button
        EXPECT_FALSE(Click(path)) << "the popup is closed";
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(Shown("IMG_MegaRewards"));
        Step();
        EXPECT_EQ(Count(c.event), 2) << "each press is reported";
        // Two openings for the valid link, one per press; none for the refused link or the exit
        // button.
        EXPECT_EQ(engine::Application::OpenedUrls().size(), c.opened ? 2u : 0u);
        if (!c.opened && std::string(c.button) == "BUT_CTA") {
            EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "not an absolute http or https link"));
            EXPECT_FALSE(engine::Debug::CapturedContains("javascript")) << "the refused link is not logged";
        }
    }
}

TEST_F(MegaRewardsTest, PicturesPreloadedDownloadedOrCancelled) {
    Begin();
    DataManager::Instance().RemoteConfigData().mega_rewards_daily_cap = 0;  // more than four offers here
    // Preloaded: shown at once and taken out of the store.
    auto offer = MakeOffer("pre");
    // Stands in for a finished preload: the store is keyed by the offer's id, which is the one
    // given to MakeOffer above.
    mega->rawImageTextureDict["pre"] = engine::Texture2D::FromPixels(engine::PixelBuffer(2, 2, 0xffffffffu));
    ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, offer, {}));
    EXPECT_TRUE(mega->rawImage->texture());
    EXPECT_EQ(mega->rawImage->color(), engine::Color::white());
    EXPECT_FALSE(Shown("IMG_MegaRewards") && mega->loadingObj->activeSelf());
    // The picture has moved to the popup, so the store does not keep a second hold on it.
    EXPECT_FALSE(mega->rawImageTextureDict.count("pre"));
    EXPECT_EQ(web.RequestCount(kPicture), 0);
    mega->CloseMegaRewardsPopup();
    // Not preloaded: loading until the picture arrives.
    web.AnswerPicture(kPicture, engine::PixelBuffer(3, 3, 0xffffffffu), 1.0);
    ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, MakeOffer("b"), {}));
    EXPECT_FALSE(mega->rawImage->texture());
    // The image is made transparent while it has no texture; otherwise a plain white plate would
    // show behind the loading sign.
    EXPECT_EQ(mega->rawImage->color(), engine::Color::clear());
    EXPECT_TRUE(mega->loadingObj->activeSelf());
    Step(60);
    ASSERT_TRUE(mega->rawImage->texture());
    EXPECT_EQ(mega->rawImage->texture()->width(), 3);
    EXPECT_FALSE(mega->loadingObj->activeSelf());
    mega->CloseMegaRewardsPopup();
    // Closed while loading: the late picture runs nothing.
    ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, MakeOffer("c"), {}));
    // Closes the popup while the delayed picture is still on its way. The frames that follow are
    // enough for it to arrive, so an unguarded callback would set the texture.
    ASSERT_TRUE(Click("Canvas/IMG_MegaRewards/IMG_Panel/BUT_Exit"));
    Step(60);
    EXPECT_FALSE(mega->rawImage->texture());
    // A new load cancels the one in flight, whose picture is then never kept.
    web.AnswerPicture("https://cdn.test/b.png", engine::PixelBuffer(5, 5, 0xffffffffu), 0.5);
    List(Placement::ADVENTURE_EVENT) = {MakeOffer("one"), MakeOffer("two")};
    mega->RequestOffer(Placement::ADVENTURE_EVENT);  // two cached: preloads "one" (1 s)
    auto shown = MakeOffer("shown");
    shown->reward.creative.image_url = "https://cdn.test/b.png";
    // The popup's download starts while the preload of "one" is running. The two pictures have
    // different widths, 3 and 5, so the check below can tell which one ended up in the popup.
    ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, shown, {}));
    Step(60);
    EXPECT_FALSE(mega->rawImageTextureDict.count("one"));
    ASSERT_TRUE(mega->rawImage->texture());
    EXPECT_EQ(mega->rawImage->texture()->width(), 5);
    mega->CloseMegaRewardsPopup();
    // A failed download writes its line and leaves the loading plate up.
    engine::Debug::ClearCaptured();
    // Without a scripted picture the fake client answers 404, which is the failure wanted here.
    web.Forget(kPicture);
    ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, MakeOffer("d"), {}));
    Step(5);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "Mega Rewards image load failed: HTTP 404"));
    EXPECT_TRUE(mega->loadingObj->activeSelf());
}

TEST_F(MegaRewardsTest, TheImpressionLinkIsRequestedAndItsAnswerLoggedSafely) {
    Begin();
    web.Answer(kImpression, {200, "line one\nforged line" + std::string(600, 'x')});
    ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, MakeOffer("a"), {}));
    Step(2);
    EXPECT_EQ(web.RequestCount(kImpression), 1);
    // The line break must be written as "?" so that an answer cannot start a log line of its own,
    // and the text is cut to 512 characters: the 20 of the first part and 492 of the 600 x.
    const std::string body = ("line one?forged line" + std::string(600, 'x')).substr(0, 512);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Log, "MegaRewards Impression Get Response200:" + body));
    // One more x after the expected text would mean that the cut came too late.
    EXPECT_FALSE(engine::Debug::CapturedContains(body + "x"));
    mega->CloseMegaRewardsPopup();
    // Only http and https links are requested; a failure only writes its line.
    auto offer = MakeOffer("b");
    offer->reward.impression_url = "ftp://imp.test/a";
    ASSERT_TRUE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, offer, {}));
    Step(2);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error,
                                                "MegaRewards Impression Get Error: only http and https are fetched, not ftp"));
    // Both popups count as impressions, although the second link was never requested: the event is
    // tied to showing the offer, not to the link's success.
    EXPECT_EQ(Count("mega_rewards_impression_fired"), 2);
}

// Follows the timing of the gift: the tap starts the opening animation, the offer popup appears
// after 1 s, and the gift disappears 0.2 s later beneath it. The continuation waits until the
// offer popup is closed.
TEST_F(MegaRewardsTest, GiftOpensOneOfferPopupAndTheContinuationRunsOnce) {
    Begin();
    int ran = 0;
    mega->ShowMegaRewardsGiftPopup(Placement::ADVENTURE_EVENT, MakeOffer("g"), [&ran] { ++ran; });
    Step();
    EXPECT_TRUE(Shown("IMG_MegaRewardsGift"));
    EXPECT_EQ(Count("mega_rewards_gift_shown"), 1);
    ASSERT_TRUE(Click("Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit"));
    // The click still lands on the gift, so Click returns true, but it must not start a second
    // opening or a second report.
    ASSERT_TRUE(Click("Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit"));  // ignored while it opens
    EXPECT_EQ(Count("popup_interaction"), 1) << "one tap reported";
    // The animator has not moved on yet in the frame of the tap; the change to "Open" shows after
    // the next one.
    EXPECT_EQ(mega->megaRewardsGiftAtor->GetCurrentAnimatorStateInfo(0).name, "Idle");
    Step();
    EXPECT_EQ(mega->megaRewardsGiftAtor->GetCurrentAnimatorStateInfo(0).name, "Open");
    Step(48, 0.02);  // 0.98 s after the tap
    EXPECT_FALSE(Shown("IMG_MegaRewards"));
    // Two more frames of 0.02 s bring the time to 1.02 s, just past the point where the offer must
    // appear.
    Step(2, 0.02);
    EXPECT_TRUE(Shown("IMG_MegaRewards")) << "1 s after the tap";
    EXPECT_TRUE(Shown("IMG_MegaRewardsGift"));
    // Eleven frames are 0.22 s, just enough to cover the 0.2 s before the gift is hidden.
    Step(11, 0.02);
    EXPECT_FALSE(Shown("IMG_MegaRewardsGift")) << "0.2 s later, under the offer";
    EXPECT_EQ(Count("mega_rewards_popup_shown"), 1);
    EXPECT_EQ(ran, 0);
    ASSERT_TRUE(Click("Canvas/IMG_MegaRewards/IMG_Panel/BUT_Exit"));
    EXPECT_EQ(ran, 1);
    // Runs well past the gift's timers, so a late callback that repeated the continuation would
    // show.
    Step(60);
    EXPECT_EQ(ran, 1);
}

// The offer becomes unavailable after the gift is already on screen. The player still taps it, so
// the manager has to close the gift and go on instead of waiting for a popup that will not open.
TEST_F(MegaRewardsTest, AGiftWhoseOfferCannotOpenClosesAndGoesOnOnce) {
    Begin();
    for (const char* why : {"switched off", "capped"}) {
        SCOPED_TRACE(why);
        auto& config = DataManager::Instance().RemoteConfigData();
        // Undoes what the previous round changed, as the first reason leaves the feature switched
        // off.
        config.mega_rewards_enabled = true;
        DataManager::Instance().SetMegaRewardsImpCount(0);
        int ran = 0;
        auto offer = MakeOffer("g");
        mega->ShowMegaRewardsGiftPopup(Placement::ADVENTURE_EVENT, offer, [&ran] { ++ran; });
        Step();
        if (std::string(why) == "capped") {
            DataManager::Instance().SetMegaRewardsImpCount(config.mega_rewards_daily_cap);
            // The count is given today's date as well, so that it is not taken for a count of an
            // earlier day and set back to 0 before the tap is handled.
            DataManager::Instance().SetMegaRewardsImpTime(kNow.Date());
        } else
            config.mega_rewards_enabled = false;
        ASSERT_TRUE(Click("Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit"));
        Step(45, 0.02);
        EXPECT_EQ(ran, 0);
        // 45 frames were 0.9 s and these six make it 1.02 s, so the continuation runs at the
        // moment the offer would have opened, not at the tap.
        Step(6, 0.02);  // past 1 s
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(Shown("IMG_MegaRewardsGift"));
        EXPECT_FALSE(Shown("IMG_MegaRewards"));
        // The refusal comes before the offer is marked, so it remains available for later.
        EXPECT_FALSE(offer->used);
        Step(30);
        EXPECT_EQ(ran, 1);
    }
}

// The manager outlives the canvas with its popups. It has to notice that they are gone, leave the
// offer unused and keep the game moving.
TEST_F(MegaRewardsTest, WithoutItsPopupsNothingIsSpentAndTheGiftGoesOn) {
    Begin();
    engine::Destroy(canvas);
    Step();
    auto offer = MakeOffer("a");
    EXPECT_FALSE(mega->TryPopupMegaRewards(Placement::DAILY_CHALLENGE, offer, {}));
    EXPECT_FALSE(offer->used);
    int ran = 0;
    mega->ShowMegaRewardsGiftPopup(Placement::ADVENTURE_EVENT, offer, [&ran] { ++ran; });
    // No frame is run in between: without a gift to show, the continuation must be called within
    // the call itself.
    EXPECT_EQ(ran, 1);
}
