/*
 * Feeds hand-built JSON answers to the FetchResult constructor and checks the result, error texts
 * and offers it leaves behind. The first test runs a table with one row per way an answer can turn
 * out, from no data at all to two good offers. The second looks at the offers themselves, with
 * missing, empty and oddly typed fields. Two small builders supply well-formed parts, so each case
 * spells out only what is unusual about it.
 */
#include "Scripts/MegaRewardsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Only the id and title vary, which is enough to tell offers apart; the other texts are fixed and
// are compared literally further down.
json Offer(const char* id, const char* title) {
    return json{{"id", id}, {"entry_url", "https://e"}, {"impression_url", "https://i"}, {"creative", Creative(title)}};
}

}  // namespace

TEST(MegaRewardsFetchResultTest, EveryBranchOfTheAnswer) {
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
        // The row's name is added to any failure inside the loop, since the checks themselves
        // would not say which answer was being read.
        SCOPED_TRACE(c.name);
        const Result r(c.raw);
        // The result is not always the one received: an "ok" with an empty list turns into
        // "no_fill", and an "ok" whose rewards cannot be read turns into "error". Other texts,
        // such as "OK", are kept as they came.
        EXPECT_EQ(r.result, c.result);
        // Codes are held as text, so the number 503 in an answer must come out as "503", and a
        // null code as an empty string.
        EXPECT_EQ(r.error_code, c.errorCode);
        EXPECT_EQ(r.error_message, c.errorMessage);
        // A single bad item costs the whole list: where the second of two offers is broken the
        // count is 0, not 1, although the first was good.
        EXPECT_EQ(r.rewards.size(), c.rewards);
    }
}

TEST(MegaRewardsFetchResultTest, OffersKeepTheirOrderAndTexts) {
    // Starts from a complete offer and spoils single fields, so the id, left alone, must still
    // come through unchanged.
    json second = Offer("b", "B");
    second["entry_url"] = nullptr;          // present without a value: ""
    second.erase("impression_url");         // absent: ""
    second["creative"]["title"] = 42;       // other values: their text form
    second["creative"]["cta_text"] = true;  // booleans in their capitalised form
    const Result r(json{{"result", "ok"}, {"rewards", json::array({Offer("a", "A"), second})}});
    // Stops the test on a wrong count, because the lines below index both offers directly.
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
