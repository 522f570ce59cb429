/*
 * Sends offer requests by name through CloudBackend's callable functions and checks the answers
 * given locally, without a server. An answer can come from a player set in code, from a JSON file
 * in the test's data folder, or from an outcome scripted for the next call. Answers arrive through
 * the main-thread queue, so the tests call through CallAndWait, which drains it. Functions,
 * players and captured log are shared static state, so a test that looks for a warning first
 * clears the capture.
 */
#include "services/LocalOffersBackend.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

using nlohmann::json;
using services::CloudBackend;
using services::LocalOffersBackend;

namespace {

class LocalOffersBackendTest : public SavedDataTest {
protected:
    // One call through the callable functions, answered within a few drains.
    static engine::Task<json> CallAndWait(const std::string& name, const json& data) {
        // The loop is bounded so that a call that never completes comes back still pending after
        // five drains instead of hanging the run. That is why several tests assert completion
        // before they read Result().
        auto task = CloudBackend::Functions().Call(name, data);
        for (int i = 0; i < 5 && !task.IsCompleted(); ++i) engine::MainThreadQueue::Drain();
        return task;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. Opening truncates, so a second WriteFile replaces the first, and writing
    // a std::string keeps embedded NUL bytes.
    void WriteFile(const std::string& text) { std::ofstream(dir_ + "/" + LocalOffersBackend::kFileName) << text; }
    static LocalOffersBackend::Player PlayerWithTwoRewards() {
        LocalOffersBackend::Player p;
        // json::array is spelled out because a bare brace list made up of pairs that start with a
        // string would become an object. The inner braces are such lists and turn into the event
        // objects.
        p.activeEvents = json::array({{{"source", "s1"}, {"event_id", "e1"}}});
        // r2 belongs to e2, which is not among the active events. Both rewards are still expected
        // in the answer, so the eligible list is not filtered by the active one.
        p.eligibleRewards = json::array({{{"reward_id", "r1"}, {"source", "s1"}, {"event_id", "e1"}},
                                         {{"reward_id", "r2"}, {"source", "s1"}, {"event_id", "e2"}}});
        p.networkId = "net7";
        p.assetToken = "tok";
        return p;
    }
};

TEST_F(LocalOffersBackendTest, WithoutAFileBothFunctionsAnswerEmptyLists) {
    auto user = CallAndWait("GetUserData", {{"adid", "A1"}, {"app_id", nullptr}});
    ASSERT_TRUE(user.IsCompletedSuccessfully());
    // The comparison covers the whole object: for an unknown player the answer must not carry
    // network_id or asset_token at all, not even as null.
    EXPECT_EQ(user.Result(), json({{"active_events", json::array()}, {"eligible_rewards", json::array()}}));
    auto claim = CallAndWait("RewardClaimed", {{"adid", "A1"}, {"reward_ids", {"r1"}}});
    ASSERT_TRUE(claim.IsCompletedSuccessfully());
    // The reply lists the ids that were really removed, not the ids asked for, so r1 is absent
    // here.
    EXPECT_EQ(claim.Result(), json({{"reward_ids", json::array()}}));
}

// Without a file no mega-rewards partner answers here: "no_fill" unless a test scripts another answer.
TEST_F(LocalOffersBackendTest, MegaRewardsFetchAnswersNoFillUnlessScripted) {
    auto plain = CallAndWait("fetchMegaRewards", {{"placement", "daily_challenge"}});
    ASSERT_TRUE(plain.IsCompletedSuccessfully());
    EXPECT_EQ(plain.Result(), json({{"result", "no_fill"}}));
    const json offers = {{"result", "ok"}, {"rewards", json::array({{{"id", "r1"}, {"creative", json::object()}}})}};
    // A scripted answer is handed back as it stands. The request that follows has no placement, so
    // the offers cannot have come from a lookup.
    CloudBackend::LocalFunctions().ScriptNext("fetchMegaRewards", {services::LocalCloudFunctions::Outcome::Answer, 1, "", offers});
    auto scripted = CallAndWait("fetchMegaRewards", json::object());
    ASSERT_TRUE(scripted.IsCompletedSuccessfully());
    EXPECT_EQ(scripted.Result(), offers);
}

// "mega_rewards.json" in the data folder answers by placement name, "*" for the others; a
// placement it leaves out is "no_fill"; an unusable file, or a FIFO in its place, fails the call.
TEST_F(LocalOffersBackendTest, MegaRewardsFetchAnswersFromTheDataFolderFile) {
    const std::string path = dir_ + "/" + services::LocalCloudFunctions::kMegaRewardsFileName;
    const json daily = {{"result", "ok"}, {"rewards", json::array({{{"id", "d1"}, {"creative", {{"title", "Daily"}}}}})}};
    const json any = {{"result", "ok"}, {"rewards", json::array({{{"id", "a1"}, {"creative", {{"title", "Any"}}}}})}};
    std::ofstream(path) << json({{"daily_challenge", daily}}).dump();
    EXPECT_EQ(CallAndWait("fetchMegaRewards", {{"placement", "daily_challenge"}}).Result(), daily);
    EXPECT_EQ(CallAndWait("fetchMegaRewards", {{"placement", "adventure_event"}}).Result(), json({{"result", "no_fill"}}));
    // Rewriting the file is enough to change the answer: adventure_event got "no_fill" a moment
    // ago and now gets a1, with no reset in between.
    std::ofstream(path) << json({{"daily_challenge", daily}, {"*", any}}).dump();
    EXPECT_EQ(CallAndWait("fetchMegaRewards", {{"placement", "adventure_event"}}).Result(), any);
    EXPECT_EQ(CallAndWait("fetchMegaRewards", json::array()).Result(), any) << "a request without a placement";

    // The first text is valid JSON but not an object, the second breaks off before its value.
    // Neither may pass for "no_fill", which would look the same as having no file.
    for (const std::string& text : {std::string("[1]"), std::string("{\"*\": ")}) {
        engine::Debug::ClearCaptured();
        std::ofstream(path) << text;
        EXPECT_TRUE(CallAndWait("fetchMegaRewards", {{"placement", "daily_challenge"}}).IsFaulted()) << text;
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "mega_rewards.json")) << text;
    }
    // mkfifo fails when the name already exists, so the last bad file has to go first.
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    engine::Debug::ClearCaptured();
    // Nothing ever opens the FIFO for writing, so an ordinary blocking open for reading would hang
    // the test here.
    EXPECT_TRUE(CallAndWait("fetchMegaRewards", {{"placement", "daily_challenge"}}).IsFaulted());
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "is a FIFO"));
}

TEST_F(LocalOffersBackendTest, AnAcknowledgementRemovesItsIdsAndEveryArgumentIsRecorded) {
    CloudBackend::LocalOffers().SetPlayer("A1", PlayerWithTwoRewards());
    auto first = CallAndWait("GetUserData", {{"adid", "A1"}});
    ASSERT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_EQ(first.Result()["eligible_rewards"].size(), 2u);
    EXPECT_EQ(first.Result()["network_id"], "net7");
    EXPECT_EQ(first.Result()["asset_token"], "tok");

    // Only r1 is both asked for and held by A1, so the reply is the overlap of the two lists. The
    // removal lasts: the next GetUserData finds r2 alone, at index 0.
    auto claim = CallAndWait("RewardClaimed", {{"adid", "A1"}, {"reward_ids", {"r1", "nope"}}});
    EXPECT_EQ(claim.Result(), json({{"reward_ids", {"r1"}}}));
    auto second = CallAndWait("GetUserData", {{"adid", "A1"}});
    ASSERT_EQ(second.Result()["eligible_rewards"].size(), 1u);
    EXPECT_EQ(second.Result()["eligible_rewards"][0]["reward_id"], "r2");
    // Another player sees nothing of A1's.
    EXPECT_EQ(CallAndWait("GetUserData", {{"adid", "B2"}}).Result()["active_events"], json::array());

    // Arguments are kept in call order, here A1, A1, B2, so index 2 is the last call. The exact
    // count needs a record that is empty when the test starts.
    const auto& args = CloudBackend::LocalFunctions().Arguments("GetUserData");
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[2], json({{"adid", "B2"}}));
    EXPECT_EQ(CloudBackend::LocalFunctions().LastArgument("GetUserData"), json({{"adid", "B2"}}));
    EXPECT_EQ(CloudBackend::LocalFunctions().Arguments("RewardClaimed").size(), 1u);
}

TEST_F(LocalOffersBackendTest, TheFileGivesPlayersByIdWithAStarForEveryoneElse) {
    WriteFile(R"({"A1": {"active_events": [{"source": "s1", "event_id": "e1"}], "network_id": "n1"},
                  "*": {"active_events": [{"source": "any"}]}})");
    EXPECT_EQ(CallAndWait("GetUserData", {{"adid", "A1"}}).Result()["network_id"], "n1");
    // Z9 has no entry of its own and gets the "*" one, which is usable although it has neither
    // rewards nor a network_id.
    EXPECT_EQ(CallAndWait("GetUserData", {{"adid", "Z9"}}).Result()["active_events"][0]["source"], "any");
}

TEST_F(LocalOffersBackendTest, AnUnusableFileFailsTheCallWithAWarning) {
    // The explicit length of 15 keeps the NUL and "junk" in the third text. Its first 10
    // characters are a valid file, so a reader that stopped at the NUL would wrongly accept it.
    for (const std::string& text : {std::string("[1, 2]"), std::string("{not json"), std::string("{\"A1\": {}}\0junk", 15)}) {
        engine::Debug::ClearCaptured();
        WriteFile(text);
        auto task = CallAndWait("GetUserData", {{"adid", "A1"}});
        EXPECT_TRUE(task.IsFaulted()) << text;
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "offers_backend.json")) << text;
    }
    // What is not a regular file of the folder is refused, never opened: a FIFO would hold the
    // game up, a link would read a file from elsewhere.
    const std::string path = dir_ + "/" + LocalOffersBackend::kFileName;
    // The target holds a valid entry for A1, so following the link would give a successful answer.
    // A faulted call therefore proves that it was not followed.
    std::ofstream(dir_ + "/elsewhere.json") << R"({"A1": {"network_id": "from elsewhere"}})";
    const std::vector<std::pair<std::string, std::function<void()>>> places = {
        {"is a folder", [&] { std::filesystem::create_directory(path); }},
        {"is a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"is a symbolic link", [&] { std::filesystem::create_symlink(dir_ + "/elsewhere.json", path); }},
    };
    for (const auto& [says, make] : places) {
        // Each maker needs the name to be free. remove deletes a link itself and not its target,
        // and it can delete the folder because that is empty.
        std::filesystem::remove(path);
        make();
        engine::Debug::ClearCaptured();
        EXPECT_TRUE(CallAndWait("GetUserData", {{"adid", "A1"}}).IsFaulted()) << says;
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, says)) << says;
    }
}

// What stands in the file's place is never followed, waited on or read past the cap: each call
// fails at once with a warning that says why, and the thing is left as it was.
TEST_F(LocalOffersBackendTest, ALinkAFifoOrAnOversizedFileIsRefusedAndLeftAsItIs) {
    namespace fs = std::filesystem;
    const std::string path = dir_ + "/" + LocalOffersBackend::kFileName;
    // The name extends the folder's own name, so the file lies beside the folder and not in it.
    // The test therefore deletes it itself at the end.
    const std::string outside = dir_ + "-outside.json";
    const std::string outsideText = R"({"A1": {"network_id": "from-outside"}})";
    std::ofstream(outside) << outsideText;
    auto linksTo = [&](const std::string& target) {
        // target is captured by value because the parameter is gone by the time the predicate
        // runs. The symlink check comes first since read_symlink throws on anything that is not a
        // link.
        return [&, target] { return fs::is_symlink(fs::symlink_status(path)) && fs::read_symlink(path) == target; };
    };
    // make puts the obstacle in place, says is the wording expected right after the file name in
    // the warning, and kept checks after both calls that the obstacle is unchanged.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
        std::function<bool()> kept;
    };
    const Case cases[] = {
        {"link to a file outside", [&] { fs::create_symlink(outside, path); }, "is a symbolic link", linksTo(outside)},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, "is a symbolic link", linksTo("/dev/zero")},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is a FIFO",
         [&] { return fs::is_fifo(fs::symlink_status(path)); }},
        {"folder", [&] { fs::create_directory(path); }, "is a folder", [&] { return fs::is_directory(fs::symlink_status(path)); }},
        {"file over the cap",
         [&] {
             std::ofstream(path) << "{}";
             // Growing the file to one byte past the cap needs no large buffer and tests the limit
             // closely.
             fs::resize_file(path, LocalOffersBackend::kReadLimit + 1);
         },
         "is larger than", [&] { return fs::file_size(path) == LocalOffersBackend::kReadLimit + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::ClearCaptured();
        fs::remove(path);
        c.make();
        // Both functions depend on the file, so both must refuse it. The same arguments serve for
        // either call.
        for (int call = 0; call < 2; ++call) {
            auto task = CallAndWait(call == 0 ? "GetUserData" : "RewardClaimed", {{"adid", "A1"}, {"reward_ids", {"r1"}}});
            ASSERT_TRUE(task.IsCompleted());
            EXPECT_TRUE(task.IsFaulted());
        }
        // The capture spans both calls, so this shows that at least one of them gave the warning.
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                    std::string(LocalOffersBackend::kFileName) + " " + c.says));
        EXPECT_TRUE(c.kept());
    }
    // A write through the link would change this file and leave the link intact, which kept()
    // cannot notice.
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), outsideText);
    fs::remove(outside);
}

TEST_F(LocalOffersBackendTest, ScriptedOutcomesStillApply) {
    CloudBackend::LocalOffers().SetPlayer("A1", PlayerWithTwoRewards());
    services::LocalCloudFunctions::Script wrongKind;
    wrongKind.payload = json({{"active_events", {{"source", "s1"}}}});  // a map, not a list
    // The script wins over the player set above, and its payload is not checked for shape, so a
    // test can feed a reader a malformed reply.
    CloudBackend::LocalFunctions().ScriptNext("GetUserData", wrongKind);
    auto task = CallAndWait("GetUserData", {{"adid", "A1"}});
    EXPECT_TRUE(task.Result()["active_events"].is_object());
    services::LocalCloudFunctions::Script fail;
    fail.outcome = services::LocalCloudFunctions::Outcome::Fail;
    CloudBackend::LocalFunctions().ScriptNext("RewardClaimed", fail);
    EXPECT_TRUE(CallAndWait("RewardClaimed", {{"adid", "A1"}, {"reward_ids", {"r1"}}}).IsFaulted());
    // The failed acknowledgement removed nothing.
    EXPECT_EQ(CallAndWait("GetUserData", {{"adid", "A1"}}).Result()["eligible_rewards"].size(), 2u);
}

}  // namespace
