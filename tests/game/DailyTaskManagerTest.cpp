/*
 * Checks the text form of daily task records and how a stored list of them is read back. A record
 * is written as a flag, a dash and an index, and the saved list joins records with "#".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/DailyTaskManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Obscure/Obscured.h"
#include "support/SavedDataFixture.h"

namespace {

using Info = DailyTaskManager::DailyTaskRewardedInfo;

TEST(DailyTaskRewardedInfo, TextForms) {
    struct Case {
        std::string text;
        bool ok;
        bool disableList;
        int index;
    };
    const Case cases[] = {
        {"1-3", true, true, 3},  {"0-3", true, false, 3}, {"3", true, false, 3},   {"2-3", true, false, 3},
        {"a-3", false, false, 0}, {"", false, false, 0},   {"1-2-3", false, false, 0}, {"1-", false, false, 0},
        {"x", false, false, 0},
    };
    for (const Case& c : cases) {
        Info info{};
        ASSERT_EQ(Info::TryGetFromString(c.text, info), c.ok) << '"' << c.text << '"';
        // Rows that must fail carry no meaningful flag or index, so only parsed ones are compared.
        // Only a leading "1" sets the flag: "2-3" and a bare "3" both parse with it off.
        if (!c.ok) continue;
        EXPECT_EQ(info.isRewardInAdventureDisableState, c.disableList) << c.text;
        EXPECT_EQ(info.index, c.index) << c.text;
    }
    EXPECT_EQ((Info{true, 7}).ToString(), "1-7");
    EXPECT_EQ((Info{false, 2}).ToString(), "0-2");
}

class DailyTaskRecordListTest : public SavedDataTest {};

TEST_F(DailyTaskRecordListTest, MalformedRecordsAreSkippedAndTheRestKept) {
    DataManager& d = DataManager::Instance();
    d.SetDailyTaskRewardedList(std::vector<Info>{{true, 1}, {false, 4}});
    EXPECT_EQ(d.DailyTaskRewardedList<Info>().size(), 2u);
    // This puts raw text under the list, past the typed setter. Of its five pieces "a-2", "1-2-3"
    // and the empty one between the two "#" are dropped, and the outer two keep their order.
    Obscured::SetDailyTaskFinishedList("1-1#a-2#1-2-3##0-5");
    const auto list = d.DailyTaskRewardedList<Info>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ToString(), "1-1");
    EXPECT_EQ(list[1].ToString(), "0-5");
}

}  // namespace
