/*
 * Runs FirebaseManager's callable-function coroutines against a scripted local backend and checks
 * which callback ends a call and with which text. A test queues the backend's next outcome, starts
 * the coroutine on a caller component, steps frames and reads the Result that the callbacks filled
 * in. Tests about time pick step counts that end just short of a limit and then just past it. The
 * last test needs no fixture: it checks the helpers that quote, print and compare JSON values.
 */
#include <gtest/gtest.h>

#include "Scripts/FirebaseManager.h"
#include "Scripts/MegaRewardsManager.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using services::LocalCloudFunctions;
using Outcome = LocalCloudFunctions::Outcome;

namespace {

// The object a caller starts its call on.
class Caller : public engine::Component {};

class CallableFunctionsTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        auto& fb = FirebaseManager::Instance();
        fb.SetEnabled(false);  // no start-up: the tests set the readiness themselves
        // Tests switch this flag off on the shared instance, so it is set again before each one.
        fb.SetIsInitialized(true);
        caller_ = engine::GameObject::Create("Caller")->AddComponent<Caller>();
        Step(1);  // a frame time for the first step to add
    }
    static LocalCloudFunctions& Backend() { return services::CloudBackend::LocalFunctions(); }

    // The counts are kept beside the texts so that a call that ends twice, or with both a success
    // and an error, is noticed.
    struct Result {
        int successes = 0, errors = 0;
        std::string placement, error;
        MegaRewardsManager::Placement placementEnum{};
        std::string resultText;
    };
    // Returns once the coroutine is started. The callbacks hold r by reference, so r must outlive
    // the coroutine or the coroutine must be stopped first. The placement goes in as enum and as
    // text because success hands back the enum and an error hands back the text.
    void StartFetch(float timeout, Result& r) {
        MegaRewardsManager::UserData data;
        data.placementEnum = MegaRewardsManager::Placement::ADVENTURE_EVENT;
        data.placement = "adventure_event";
        data.adid = "adid-1";
        caller_->StartCoroutine(FirebaseManager::Instance().CallFetchMegaRewardsCoroutine(
            timeout, data,
            [&r](MegaRewardsManager::Placement p, const MegaRewardsManager::FetchResult& f) {
                ++r.successes, r.placementEnum = p, r.resultText = f.result;
            },
            [&r](const std::string& p, const std::string& e) { ++r.errors, r.placement = p, r.error = e; }));
    }
    engine::Component* caller_ = nullptr;
};

}  // namespace

// The caller's error text and the logged text can differ: a failure with INTERNAL hands over
// "INTERNAL" but logs "FunctionsException: INTERNAL", and a cancelled call hands over "Unknown
// Error" while its log line ends after the prefix.
TEST_F(CallableFunctionsTest, MegaRewardsOutcomesEachEndWithOneActionAndItsText) {
    struct Case {
        const char* name;
        bool initialised;
        LocalCloudFunctions::Script script;
        const char* error;   // nullptr: success
        const char* result;  // FetchResult's verdict on success
        const char* log;
    } cases[] = {
        {"not loaded", false, {}, "Firebase not loaded", nullptr,
         "Error calling FetchMegaRewards: Firebase is not loaded successfully."},
        {"failed", true, {Outcome::Fail, 1, "INTERNAL", {}}, "INTERNAL", nullptr,
         "Error calling FetchMegaRewards: FunctionsException: INTERNAL"},
        {"cancelled", true, {Outcome::Cancel, 1, "", {}}, "Unknown Error", nullptr, "Error calling FetchMegaRewards: "},
        {"timeout", true, {Outcome::NeverAnswer, 0, "", {}}, "TimeOut", nullptr, "Error calling FetchMegaRewards: TimeOut"},
        {"no fill", true, {Outcome::Answer, 1, "", nlohmann::json{{"result", "no_fill"}}}, nullptr, "no_fill", nullptr},
        {"not a map", true, {Outcome::Malformed, 1, "", {}}, nullptr, "error", nullptr},  // judged by the caller
    };
    for (const auto& c : cases) {
        // Drops what the previous case logged, so the search below sees only lines from this case.
        engine::Debug::ClearCaptured();
        FirebaseManager::Instance().SetIsInitialized(c.initialised);
        // The uninitialised case ends before the backend is called, so it has no outcome to
        // script.
        if (c.initialised) Backend().ScriptNext("fetchMegaRewards", c.script);
        Result r;
        StartFetch(0.5f, r);
        // Must outlast the 0.5 s timeout of the case that gets no answer, and lets the coroutine
        // end before r leaves scope.
        Step(60);
        if (c.error) {
            EXPECT_EQ(r.successes, 0) << c.name;
            EXPECT_EQ(r.errors, 1) << c.name;
            EXPECT_EQ(r.placement, "adventure_event") << c.name;
            EXPECT_EQ(r.error, c.error) << c.name;
            // Other lines may be captured too, so one error line with exactly this text is enough.
            bool logged = false;
            for (const auto& line : engine::Debug::Captured())
                logged = logged || (line.type == engine::LogType::Error && line.message == c.log);
            EXPECT_TRUE(logged) << c.name;
        } else {
            EXPECT_EQ(r.errors, 0) << c.name << ": " << r.error;
            EXPECT_EQ(r.successes, 1) << c.name;
            EXPECT_EQ(r.placementEnum, MegaRewardsManager::Placement::ADVENTURE_EVENT) << c.name;
            EXPECT_EQ(r.resultText, c.result) << c.name;
        }
    }
    // The request's texts went as the call's map.
    EXPECT_EQ(Backend().LastArgument("fetchMegaRewards").value("adid", ""), "adid-1");
    EXPECT_EQ(Backend().LastArgument("fetchMegaRewards").value("placement", ""), "adventure_event");
}

TEST_F(CallableFunctionsTest, NotInitialisedErrorRunsInsideTheCallersStart) {
    FirebaseManager::Instance().SetIsInitialized(false);
    Result r;
    StartFetch(3.f, r);
    EXPECT_EQ(r.errors, 1);  // before any frame
    // The readiness check comes before the backend call, so no request goes out.
    EXPECT_EQ(Backend().CallCount("fetchMegaRewards"), 0);
}

// 1000 steps of 0.02 s are 20 s of unscaled time, far beyond the 3 s timeout, yet nothing may
// expire. At scale 1 again, 140 steps give 2.8 s and no error, and 20 more give 3.2 s, which
// passes the limit.
TEST_F(CallableFunctionsTest, TimeOutStandsStillWhileTheTimeScaleIsZero) {
    Backend().ScriptNext("fetchMegaRewards", {Outcome::NeverAnswer, 0, "", {}});
    Result r;
    StartFetch(3.f, r);
    engine::Time::SetTimeScale(0);
    Step(1000, 0.02);
    EXPECT_EQ(r.errors, 0);
    engine::Time::SetTimeScale(1);
    Step(140, 0.02);
    EXPECT_EQ(r.errors, 0);
    Step(20, 0.02);
    EXPECT_EQ(r.error, "TimeOut");
}

TEST_F(CallableFunctionsTest, StoppedCallerRunsNoActionWhenTheAnswerComesLate) {
    Backend().ScriptNext("fetchMegaRewards", {Outcome::Answer, 5, "", nlohmann::json{{"result", "no_fill"}}});
    Result r;
    StartFetch(3.f, r);
    // Stops the call before any frame has run, while its answer is still pending.
    caller_->StopAllCoroutines();
    Step(10);
    // Both counts start at zero and only go up, so a zero sum means that neither callback ran.
    EXPECT_EQ(r.successes + r.errors, 0);
}

TEST_F(CallableFunctionsTest, SandboxServerTimeAnswersTheDeviceClockAfterOneSecond) {
    int64_t received = 0;
    caller_->StartCoroutine(FirebaseManager::Instance().SandboxCallGetServerTimeCoroutine(
        3.f, [&](int64_t t) { received = t; }, nullptr));
    // 45 steps make 0.9 s, still short of the one-second wait; the next ten bring it to 1.1 s.
    Step(45, 0.02);
    EXPECT_EQ(received, 0);
    Step(10, 0.02);
    EXPECT_NE(received, 0);
    // The sandbox variant makes its own answer and leaves the backend uncalled.
    EXPECT_EQ(Backend().CallCount("getServerTime"), 0);
}

TEST(CallableResultDebugTest, QuoteDescribeAndCompare) {
    EXPECT_EQ(FirebaseManager::Quote("a\"b\nc"), "\"a\\\"b\\nc\"");
    // Numbers carry a type tag and strings are quoted. The closing brackets are not indented, even
    // for the nested array.
    EXPECT_EQ(FirebaseManager::DebugString(nlohmann::json{{"k", nlohmann::json::array({1, "x"})}}),
              "{\n  \"k\": [\n    (number) 1,\n    \"x\",\n],\n}");
    std::vector<std::string> reports;
    auto reporter = [&](const std::string& r) { reports.push_back(r); };
    auto a = nlohmann::json::parse(R"({"rewards":[{"id":"a"},{"id":"b"}],"result":"ok"})");
    EXPECT_TRUE(FirebaseManager::DeepEquals(a, a, reporter));
    EXPECT_TRUE(reports.empty());
    auto b = nlohmann::json::parse(R"({"rewards":[{"id":"a"},{"id":"c"}],"result":"ok"})");
    EXPECT_FALSE(FirebaseManager::DeepEquals(a, b, reporter));
    // The differing value is reported first, then the path to it from the inside out: key "id",
    // the second reward (index 1), key "rewards".
    EXPECT_EQ(reports, (std::vector<std::string>{"\"b\" != \"c\"", "  for key \"id\"", "  for index 1", "  for key \"rewards\""}));
    reports.clear();
    // The "rewards" arrays hold two entries and none. Only the first report is compared, since
    // lines giving the path may follow it.
    EXPECT_FALSE(FirebaseManager::DeepEquals(a, nlohmann::json::parse(R"({"rewards":[],"result":"ok","extra":1})"), reporter));
    EXPECT_EQ(reports.front(), "Size mismatch");
    reports.clear();
    EXPECT_FALSE(FirebaseManager::DeepEquals(nlohmann::json{{"a", 1}}, nlohmann::json{{"a", 1}, {"b", 2}}, reporter));
    EXPECT_EQ(reports, std::vector<std::string>{"Added key \"b\""});
}
