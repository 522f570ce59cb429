/*
 * Drives the level-set panel in two ways: by taps on the scene's own interface, and by calling the
 * handlers of a controller the fixture builds. Each entry handler parses its text and keeps a
 * limited value in the controller; the tests expect the confirm button to pass those values to
 * DataManager and restart play. Entries depend on one another, since picking an event or a stage
 * changes what later fields hold and allow.
 */
#include "Scripts/LevelSetCtrl.h"

#include <gtest/gtest.h>

#include "Scripts/AdventureDataManager.h"
#include "support/PlayFixture.h"
#include "engine/ui/TestInput.h"

namespace {

class LevelSetCtrlTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        panel = engine::GameObject::Create("IMG_LevelSet");
        panel->SetActive(false);
        ctrl = engine::GameObject::Create("LevelSet")->AddComponent<LevelSetCtrl>();
        ctrl->levelSetPanel = panel;
        auto& events = AdventureDataManager::Instance().adventureEventConfigList;
        // Three identical events of three stages with 9, 16 and 25 pieces; the limits expected for
        // event, stage and puzzle count below come from these numbers.
        events.assign(3, AdventureDataManager::AdventureEventConfig{{{9}, {16}, {25}}});
    }
    engine::GameObject* panel = nullptr;
    LevelSetCtrl* ctrl = nullptr;
};

// The remote switch is the only gate, through taps on the settings popup's title: both builds
// `./test` runs (the Release build without the developer tools, the sanitizer build with them)
// open the panel on the fifth tap once the switch is on.
TEST_F(LevelSetCtrlTest, OpensFromTheSettingsTitleWhileTheRemoteSwitchIsOnInEveryBuild) {
    using engine::ui::TestInput;
    for (auto& event : AdventureDataManager::Instance().adventureEventConfigList) event.unlockClassicLevel = 1000;  // no event popup
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    // This is the panel in the scene's canvas, not the fixture's `panel`, which belongs to a
    // separate controller and would not react to these taps.
    engine::GameObject* real = TestInput::Find("Canvas/IMG_LevelSet");
    ASSERT_NE(real, nullptr);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_PlayUI/BUT_Setting"));
    for (int i = 0; i < 3 * LevelSetCtrl::OPEN_TAP_COUNT; ++i)
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/TEXT_Title"));
    EXPECT_FALSE(real->activeSelf()) << "switch off: no number of taps opens it";

    // Flipped while the settings popup is already open, so the switch has to be read at the taps,
    // not once at start.
    DataManager::Instance().RemoteConfigData().allow_cheat_button = true;
    // The taps made while the switch was off must not count: if they carried over, the panel would
    // already open within these four.
    for (int i = 0; i < LevelSetCtrl::OPEN_TAP_COUNT - 1; ++i)
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/TEXT_Title"));
    EXPECT_FALSE(real->activeSelf()) << "one tap short";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/TEXT_Title"));
    EXPECT_TRUE(real->activeSelf()) << "the fifth tap opens it";
    EXPECT_TRUE(TestInput::ClickPath("Canvas/IMG_LevelSet/IMG_Panel/BUT_Exit")) << "above the settings popup";
    EXPECT_FALSE(real->activeSelf());
    DataManager::Instance().RemoteConfigData().allow_cheat_button = false;
    for (int i = 0; i < LevelSetCtrl::OPEN_TAP_COUNT; ++i)
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/TEXT_Title"));
    EXPECT_FALSE(real->activeSelf()) << "switched off again: closed for good";
}

TEST_F(LevelSetCtrlTest, EntriesAreLimitedAndUnreadableOnesIgnored) {
    ctrl->EnterLevelSetPanel();
    ctrl->OnTimeOffsetHourInputFieldEndEdit("9000");
    EXPECT_EQ(ctrl->inputTimeOffsetHour, 8760);
    // The sign survives the limit: -75 becomes -59, not 0.
    ctrl->OnTimeOffsetMinuteInputFieldEndEdit("-75");
    EXPECT_EQ(ctrl->inputTimeOffsetMinute, -59);
    ctrl->OnCoinInputFieldEndEdit("-5");
    EXPECT_EQ(ctrl->inputCoin, 0);
    // A number at the start of bad text is not accepted either; a lenient parse would leave 12 or
    // 1 here instead of 0.
    ctrl->OnCoinInputFieldEndEdit("12abc");
    ctrl->OnCoinInputFieldEndEdit("");
    ctrl->OnCoinInputFieldEndEdit("1#2");
    EXPECT_EQ(ctrl->inputCoin, 0);
    ctrl->OnClassicLevelInputFieldEndEdit("0");
    EXPECT_EQ(ctrl->inputClassicLevel, 1);
    ctrl->OnAdventureTicketInputFieldEndEdit("9");
    EXPECT_EQ(ctrl->inputAdventureTicketCount, 5);
}

TEST_F(LevelSetCtrlTest, EventStageAndWonLevelsFollowTheAdventureData) {
    ctrl->EnterLevelSetPanel();
    ctrl->OnAdventureEventIndexInputFieldEndEdit("2");
    EXPECT_EQ(ctrl->inputAdventureMapIndex, 1);
    // 7 fits the first stage's 9 pieces, so the 0 expected after the stage entry comes from the
    // change of stage, not from a limit.
    ctrl->OnAdventurePuzzleCountInputFieldEndEdit("7");
    ctrl->OnAdventureMapIndexInputFieldEndEdit("3");
    EXPECT_EQ(ctrl->inputAdventureMapIndex, 3);
    EXPECT_EQ(ctrl->inputAdventurePuzzleCount, 0) << "a new stage clears the count";
    // Limited by the chosen stage: 40 drops to the 25 pieces of stage 3.
    ctrl->OnAdventurePuzzleCountInputFieldEndEdit("40");
    EXPECT_EQ(ctrl->inputAdventurePuzzleCount, 25);
    ctrl->OnAdventureMapIndexInputFieldEndEdit("9");
    EXPECT_EQ(ctrl->inputAdventureMapIndex, 3);
    // 7 is limited to the last of the three events, and picking it takes the stage from 3 back to
    // 1; the entry of 0 that follows keeps that 1.
    ctrl->OnAdventureEventIndexInputFieldEndEdit("7");
    EXPECT_EQ(ctrl->inputAdventureEventIndex, 3);
    ctrl->OnAdventureEventIndexInputFieldEndEdit("0");
    EXPECT_EQ(ctrl->inputAdventureMapIndex, 1) << "event 0 leaves the stage as it was";
}

TEST_F(LevelSetCtrlTest, ConfirmWritesTheValuesAndRestartsTheLevel) {
    DataManager& data = DataManager::Instance();
    // Set to a nonzero value first, so that the 0 expected after confirming proves a reset.
    data.SetDailyChallengeLevelFinished(3);
    StartBoard({{4, {1, 2}}, {4, {2, 1}}});
    ctrl->EnterLevelSetPanel();
    ctrl->OnCoinInputFieldEndEdit("777");
    ctrl->OnChallengeLevelInputFieldEndEdit("12");
    ctrl->OnAdventureTicketInputFieldEndEdit("2");
    ctrl->OnAdventureEventIndexInputFieldEndEdit("0");
    ctrl->OnTimeOffsetHourInputFieldEndEdit("-2");
    // Kept only to compare addresses after the restart; it must not be dereferenced once the level
    // has been rebuilt.
    ContainerCtrl* before = Tube(0);
    ctrl->OnConfirmButtonClicked();
    EXPECT_EQ(data.Diamond(), 777);
    EXPECT_EQ(data.ChallengeLevel(), 12);
    EXPECT_EQ(data.DailyChallengeLevelFinished(), 0) << "a changed challenge level frees today's challenge";
    EXPECT_EQ(data.AdventureTicketNum(), 2);
    EXPECT_EQ(data.AdventureEvent(), 0) << "event 0: the adventure is left as it was";
    EXPECT_DOUBLE_EQ(data.TimeOffset().TotalSeconds(), -7200);
    EXPECT_NE(Tube(0), before) << "the level restarted";
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(LevelSetCtrlTest, ConfirmWithAnEventStartsItsStage) {
    DataManager& data = DataManager::Instance();
    ctrl->EnterLevelSetPanel();
    ctrl->OnAdventureEventIndexInputFieldEndEdit("2");
    ctrl->OnAdventureMapIndexInputFieldEndEdit("2");
    // Entered last because a new stage clears the count. On confirm, a count of 3 becomes the won
    // levels 1, 2 and 3.
    ctrl->OnAdventurePuzzleCountInputFieldEndEdit("3");
    ctrl->OnConfirmButtonClicked();
    EXPECT_EQ(data.AdventureEvent(), 2);
    EXPECT_EQ(data.AdventureStage(), 2);
    EXPECT_EQ(data.AdventureLevelList(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(data.IsAdventureBallTrying());
}

}  // namespace
