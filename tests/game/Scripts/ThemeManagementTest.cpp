/*
 * Checks the ball themes from the saved data up to the drawn screen: which themes are owned and
 * how they are unlocked, how the picker orders and places its cards, and how a choice or a trial
 * reaches the board. Owned themes come from two saved strings, one for event themes and one for
 * special ones, which DataManager merges into one list; the picker puts that list first, then the
 * theme on trial, then the locked rest. The trial and current indexes are static members of
 * ThemeManagement that the driver's ThemeExpSet() derives from the game mode, the event and the
 * trial flag, so these must be set before it runs and before the picker opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/PlayFixture.h"
#include "Scripts/IAPManager.h"
#include "Scripts/ThemeManagement.h"
#include "Scripts/ScrollCtrl.h"
#include "engine/ui/Png.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include <cstdlib>
#include "engine/ui/UI.h"

namespace {

using Mode = MapManager::GameMode;
using State = ThemePic::ThemeState;

// These tests use the saved data and static functions alone and touch neither a driver nor a
// picker.
class ThemeRules : public SavedDataTest {};

TEST_F(ThemeRules, OwnedListOrdersSpecialBeforeEventAndSkipsRepeatsAndStrangers) {
    // The strings hold theme numbers joined by "#". Theme 0 comes first even when it is not
    // stored, then the special themes, then the event themes in rising order: "5#2" with "32"
    // gives 0, 32, 2, 5. In the last row "x", 99 and -4 are dropped, and the repeated 7 counts
    // once.
    struct Case {
        std::string events, specials;
        std::vector<int> owned;
    };
    const Case cases[] = {
        {"0", "", {0}},
        {"0#0#3", "", {0, 3}},
        {"5#2", "32", {0, 32, 2, 5}},
        {"7#x#7#99#-4#0", "31#31#5", {0, 31, 5, 7}},  // 5 stored as special still counts once
    };
    // The inner sweep from -5 to 100 takes in the stored strangers -4 and 99, so an ownership test
    // that merely searched the raw strings would fail here.
    for (const Case& c : cases) {
        DataManager& d = DataManager::Instance();
        d.SetBallUnlockStr(c.events);
        d.SetSpecialBallUnlockStr(c.specials);
        EXPECT_EQ(d.OwnedBallThemeList(), c.owned) << c.events << " | " << c.specials;
        // The single test of ownership agrees with the list, unknown entries included.
        for (int theme = -5; theme <= 100; ++theme)
            EXPECT_EQ(d.IsBallThemeOwned(theme), std::find(c.owned.begin(), c.owned.end(), theme) != c.owned.end())
                << theme << " in " << c.events << " | " << c.specials;
    }
}

// The adventure reward unlocks through the one path: sorted, and refusing what names no event theme.
TEST_F(ThemeRules, AdventureRewardUnlocksThroughTheDataStoresPath) {
    DataManager& d = DataManager::Instance();
    // Starting from 7, the new 3 has to go in front of it; simply adding it at the end would leave
    // 7, 3.
    d.SetBallUnlockStr("7");
    EXPECT_TRUE(d.UnlockAdventureBallTheme(3));
    EXPECT_EQ(d.BallUnlockList(), (std::vector<int>{3, 7})) << "kept sorted";
    EXPECT_FALSE(d.UnlockAdventureBallTheme(99)) << "names no theme";
    EXPECT_EQ(d.BallUnlockList(), (std::vector<int>{3, 7}));
}

TEST_F(ThemeRules, UnlocksSucceedOnceAndOnlyWithTheirCondition) {
    DataManager& d = DataManager::Instance();
    d.SetBallUnlockStr("0");
    d.SetSpecialBallUnlockStr("");
    using C = DataManager::SpecialBallThemeUnlockCondition;
    // Theme 31 is refused for an event and granted for a purchase, and a second grant returns
    // false because it is owned by then. Theme 5 is no special theme, 31 no adventure theme, and
    // 33 lies just past the last theme, 32. The general unlock takes 32 without a condition, and
    // the final list shows that the refused calls stored nothing.
    EXPECT_FALSE(d.UnlockSpecialBallTheme(31, C::Event));
    EXPECT_TRUE(d.UnlockSpecialBallTheme(31, C::IAP));
    EXPECT_FALSE(d.UnlockSpecialBallTheme(31, C::IAP));
    EXPECT_FALSE(d.UnlockSpecialBallTheme(5));
    EXPECT_TRUE(d.UnlockAdventureBallTheme(12));
    EXPECT_FALSE(d.UnlockAdventureBallTheme(12));
    EXPECT_FALSE(d.UnlockAdventureBallTheme(31));
    EXPECT_FALSE(d.UnlockBallTheme(33));
    EXPECT_TRUE(d.UnlockBallTheme(32));
    EXPECT_EQ(d.OwnedBallThemeList(), (std::vector<int>{0, 31, 32, 12}));
}

TEST_F(ThemeRules, LockTexts) {
    // The line breaks are "\r\n" and part of the expected text. Theme 0 has an empty text, as it
    // is owned from the start and has nothing to unlock.
    EXPECT_EQ(DataManager::GetBallThemeLockText(3), "Complete\r\nAdventure 3");
    EXPECT_EQ(DataManager::GetBallThemeLockText(31), "Exclusive\r\nTheme");
    EXPECT_EQ(DataManager::GetBallThemeLockText(0), "");
    EXPECT_EQ(DataManager::GetBallThemeLockReminderText(12), "Complete Adventure 12\r\nto unlock the theme");
    EXPECT_EQ(DataManager::GetBallThemeLockReminderText(31), "Purchase the Sort Cup Bundle to unlock this theme");
    EXPECT_EQ(DataManager::GetBallThemeLockReminderText(32), "Purchase the Sort Bowl Bundle to unlock this theme");
}

TEST_F(ThemeRules, CardOrderAndLayout) {
    // A page holds nine cards: 33 cards need a fourth page, while 27 fill exactly three.
    EXPECT_EQ(ThemeManagement::GetPageNum(33), 4);
    EXPECT_EQ(ThemeManagement::GetPageNum(27), 3);
    // Owned themes keep the order they are given in, the trial theme 7 follows, and the rest come
    // in rising order without repeating those already placed.
    const auto order = ThemeManagement::CardOrder(33, 7, {0, 32, 2, 5});
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 8), (std::vector<int>{0, 32, 2, 5, 7, 1, 3, 4}));
    EXPECT_EQ(order.size(), 33u);
    // A trial of -1 means none, and the owned entry 40 is dropped because there is no such card
    // among 33.
    const auto noTrial = ThemeManagement::CardOrder(33, -1, {0, 32, 2, 5, 40});
    EXPECT_EQ(std::vector<int>(noTrial.begin(), noTrial.begin() + 6), (std::vector<int>{0, 32, 2, 5, 1, 3}));
    // Page width 750: columns centred, rows 311 apart, pages side by side.
    const engine::Vector3 first = ThemeManagement::LayoutPosition(0, 750);
    // (750 - 474) / 2 is 138, the left edge of the centred columns. Position 5 is the third column
    // of the second row, so x is 138 + 474 = 612 and y is -155.5 - 311 = -466.5. Position 9 is the
    // first of the next page, one page width further right.
    EXPECT_FLOAT_EQ(first.x, (750 - 237 * 2) / 2.f);
    EXPECT_FLOAT_EQ(first.y, -311 / 2.f);
    const engine::Vector3 fifth = ThemeManagement::LayoutPosition(5, 750);
    EXPECT_FLOAT_EQ(fifth.x, 138 + 237 * 2);
    EXPECT_FLOAT_EQ(fifth.y, -155.5f - 311);
    EXPECT_FLOAT_EQ(ThemeManagement::LayoutPosition(9, 750).x, 750 + 138);
}

// Runs the picker in a live play scene. The cards are stored by theme number, while their place on
// the pages depends on ownership and trial, so the helpers translate between the two.
class ThemePickerTest : public PlayTest {
protected:
    ThemeManagement* T() { return ThemeManagement::Instance(); }
    ThemePic* Card(int theme) { return T()->ballThemePic.at(static_cast<size_t>(theme)).Get(); }
    // A tap on a card: its page is brought into view first (the pages beside it are clipped).
    void ClickCard(int theme) {
        auto* content = dynamic_cast<engine::RectTransform*>(T()->themePicShower->transform());
        auto* card = dynamic_cast<engine::RectTransform*>(Card(theme)->transform());
        // Both centres are in world coordinates, so their difference is the way the content has to
        // move: a card 750 to the right of the view's centre gives -750. The vertical position
        // stays as it is.
        const float dx = T()->themePicShowRect->worldRect().center().x - card->worldRect().center().x;
        content->SetAnchoredPosition(content->anchoredPosition() + engine::Vector2{dx, 0});
        engine::ui::TestInput::Click(Card(theme)->gameObject());
    }
    // Finds a card's place by asking the layout function for one position after another. The exact
    // comparison of floats works because the picker places its cards with the same function and
    // width. 40 positions are more than the 33 cards; -1 means the card is at none of them.
    int PositionOf(int theme) {
        const engine::Vector3 at = Card(theme)->transform()->localPosition();
        for (int p = 0; p < 40; ++p) {
            const engine::Vector3 l = ThemeManagement::LayoutPosition(p, T()->panelWidth);
            if (l.x == at.x && l.y == at.y) return p;
        }
        return -1;
    }
    // An adventure level of event `event`, with the trial on or off.
    void StartAdventure(int event, bool trying) {
        // The event, the trial flag, the mode and the peek flag are what ThemeExpSet() reads, so
        // they are all written before it is called. Without a trial the current theme falls back
        // to the stored choice.
        DataManager& d = DataManager::Instance();
        d.SetAdventureEvent(event);
        d.SetIsAdventureBallTrying(trying);
        d.GameMode = Mode::ADVENTURE;
        d.IsContainerOnlyShowPeek = false;
        driver->ThemeExpSet();  // as the level build sets them
        ASSERT_EQ(ThemeManagement::ballThemeExpIndex, event);
        ASSERT_EQ(ThemeManagement::ballThemeTempIndex, trying ? event : d.BallChoose());
    }
};

TEST_F(ThemePickerTest, PeekLevelPlaysThemeZeroWithoutATrial) {
    StartAdventure(7, true);
    // Set after StartAdventure(), whose own checks need an ordinary level, and followed by a
    // second ThemeExpSet() that has to undo the trial it set up. Both indexes end at -1, meaning
    // none.
    DataManager::Instance().IsContainerOnlyShowPeek = true;
    driver->ThemeExpSet();
    EXPECT_EQ(driver->BallThemeIndex(), 0);
    EXPECT_EQ(ThemeManagement::ballThemeExpIndex, -1);
    EXPECT_EQ(ThemeManagement::ballThemeTempIndex, -1);
}

// A theme chosen by a holiday purchase reaches the board through the purchase manager's event, and
// a board that is gone hears nothing.
TEST_F(ThemePickerTest, AThemeChosenByAPurchaseShowsOnTheBoardAtOnce) {
    DataManager& d = DataManager::Instance();
    d.IsContainerOnlyShowPeek = false;
    ASSERT_TRUE(d.UnlockSpecialBallTheme(31, DataManager::SpecialBallThemeUnlockCondition::IAP));
    d.SetBallChoose(31);
    // Storing the choice does not change the board by itself; the event sent next is what makes
    // the driver take it up.
    ASSERT_EQ(driver->BallThemeIndex(), 0);
    IAPManager& iap = IAPManager::Instance();
    iap.onBallThemeChosen.Invoke();
    EXPECT_EQ(driver->BallThemeIndex(), 31);

    // The address is kept merely to ask for the subscription after the driver is gone and is not
    // followed. Setting driver to null below keeps the rest of the fixture from using the
    // destroyed object.
    ScenePlayManager* gone = driver;
    ASSERT_TRUE(iap.onBallThemeChosen.Contains(gone, &ScenePlayManager::RefreshBallTheme));
    engine::DestroyImmediate(driver->gameObject());
    driver = nullptr;
    EXPECT_FALSE(iap.onBallThemeChosen.Contains(gone, &ScenePlayManager::RefreshBallTheme));
}

TEST_F(ThemePickerTest, FreshInstallShowsOnlyThemeZeroOwned) {
    ASSERT_NE(T(), nullptr);
    // ThemeChoose() opens the picker and fills the cards, so their states and texts are read after
    // it.
    T()->ThemeChoose();
    ASSERT_EQ(T()->ballThemePic.size(), 33u);
    EXPECT_EQ(Card(0)->themeState, State::UNLOCK);
    EXPECT_EQ(Card(0)->showText->text(), "Owned");
    EXPECT_EQ(Card(3)->showText->text(), "Complete\r\nAdventure 3");
    EXPECT_EQ(Card(31)->showText->text(), "Exclusive\r\nTheme");
    EXPECT_EQ(Card(32)->showText->text(), "Exclusive\r\nTheme");
    for (int t = 1; t < 33; ++t) EXPECT_EQ(Card(t)->themeState, State::LOCK) << t;
    EXPECT_EQ(T()->themePicScroll->pageNum, 4);
}

TEST_F(ThemePickerTest, OwnedThenTrialThenLockedOnEventSeven) {
    DataManager& d = DataManager::Instance();
    d.SetBallUnlockStr("5#2");
    d.SetSpecialBallUnlockStr("32");
    for (bool trying : {true, false}) {
        StartAdventure(7, trying);
        T()->ThemeChoose();
        // 0, 32, 2 and 5 are owned, 7 is the event's theme, and the locked 1, 3, 4 and 6 follow.
        // Card 7 keeps its place and its trial look on both passes; whether it is the chosen card
        // is the one thing the trial flag changes.
        const std::vector<int> first{0, 32, 2, 5, 7, 1, 3, 4, 6};
        for (size_t p = 0; p < first.size(); ++p) EXPECT_EQ(PositionOf(first[p]), static_cast<int>(p)) << first[p];
        EXPECT_TRUE(Card(7)->isExpMode);
        EXPECT_EQ(Card(7)->background->sprite(), Card(7)->chooseEnableSprite);
        EXPECT_EQ(Card(7)->isChosen, trying);
        T()->OnThemeExitButtonClicked();
    }
}

TEST_F(ThemePickerTest, ChoosingAndClosingSetsTheTrial) {
    DataManager& d = DataManager::Instance();
    d.SetBallUnlockStr("0#4");
    StartBoard({{4, {1, 1, 2}}, {4, {2, 2}}, {4, {}}});
    StartAdventure(7, true);
    T()->ThemeChoose();
    // A tap on an owned card stores the choice at once, whereas the trial flag and the balls are
    // checked after the picker is closed.
    ClickCard(4);
    EXPECT_EQ(d.BallChoose(), 4);
    T()->OnThemeExitButtonClicked();
    EXPECT_FALSE(d.IsAdventureBallTrying());
    EXPECT_EQ(driver->Containers()[0]->ballList[0]->ballThemeChoose, 4);
    T()->ThemeChoose();
    // Theme 7 is on trial and not owned. Choosing it turns the trial on again and dresses the
    // balls in 7, but the stored choice stays at 4, to be there when the trial ends.
    ClickCard(7);
    T()->OnThemeExitButtonClicked();
    EXPECT_TRUE(d.IsAdventureBallTrying());
    EXPECT_EQ(d.BallChoose(), 4) << "the trial card is not stored";
    EXPECT_EQ(driver->Containers()[0]->ballList[0]->ballThemeChoose, 7);
}

TEST_F(ThemePickerTest, LockedCardShowsItsReminderForTwoSeconds) {
    T()->ThemeChoose();
    ClickCard(12);
    ASSERT_TRUE(T()->themeLockReminder->activeSelf());
    EXPECT_EQ(T()->themeLockReminderText->text(), "Complete Adventure 12\r\nto unlock the theme");
    // 90 frames at 60 per second are 1.5 s and 40 more make about 2.17 s, on either side of the
    // two seconds.
    Step(90, 1 / 60.0);
    EXPECT_TRUE(T()->themeLockReminder->activeSelf());
    Step(40, 1 / 60.0);
    EXPECT_FALSE(T()->themeLockReminder->activeSelf());
    // A second locked card must bring its own text, not the one left from card 12.
    ClickCard(31);
    EXPECT_EQ(T()->themeLockReminderText->text(), "Purchase the Sort Cup Bundle to unlock this theme");
}

TEST_F(ThemePickerTest, TopBallOnlyLevelRefusesThePicker) {
    // The flag is enough to refuse the picker; the board itself is left as SetUp built it. A
    // reminder takes the place of the panel.
    DataManager::Instance().IsContainerOnlyShowPeek = true;
    T()->OnSettingThemeButtonClicked();
    EXPECT_FALSE(T()->themePanel->activeSelf());
    EXPECT_TRUE(T()->themeDisableRemind->activeSelf());
}

// The play screen carries no theme button of its own: the picker opens from the settings popup's
// theme button, which reports the choice.
TEST_F(ThemePickerTest, PickerOpensFromTheSettingsPopupOnly) {
    using engine::ui::TestInput;
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    EXPECT_EQ(TestInput::Find("Canvas/BUT_Theme"), nullptr);
    // Forgets the events of the scene's start, so that a matching report can come only from the
    // taps below.
    ClearEvents();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_PlayUI/BUT_Setting"));
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Theme"));
    EXPECT_TRUE(T()->themePanel->activeSelf());
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_Setting")->activeSelf());
    Step();
    bool reported = false;
    for (const auto& e : Events())
        reported = reported || (e.value("name", "") == "popup_interaction" && Param(e, "pop_up_action") == "open_theme");
    EXPECT_TRUE(reported) << "the settings popup reports the theme choice";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_ThemePanel/IMG_Panel/BUT_Exit"));
    EXPECT_FALSE(T()->themePanel->activeSelf());
}

// The picker's dots, tapped as a player taps them: a dot turns to its page with the snap, the
// current page's dot does nothing.
TEST_F(ThemePickerTest, ADotTurnsToItsPage) {
    using engine::ui::TestInput;
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_PlayUI/BUT_Setting"));
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Theme"));
    Step(30, 0.02);
    ScrollCtrl_Theme* pager = T()->themePicScroll.Get();
    ASSERT_EQ(pager->pageNum, 4);
    auto* scroll = pager->gameObject()->GetComponent<engine::ScrollRect>();
    // The second 2 taps the dot of the page already shown, 0 goes back over more than one page,
    // and 3 is the last page.
    for (int page : {2, 2, 0, 3}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_ThemePanel/IMG_Panel/Dots/IMG_Dot" + std::to_string(page)))
            << "the dot takes the tap";
        // The index changes with the tap, while the scroll position needs the snap to get there:
        // 15 steps of 0.02 s are 0.3 s, more than the 0.2 s it takes.
        EXPECT_EQ(pager->pageIndex, page);
        Step(15, 0.02);  // the 0.2 s snap
        EXPECT_NEAR(scroll->horizontalNormalizedPosition(), pager->centerHorizontals[page], 1e-4);
        EXPECT_EQ(pager->indexImgObj[page]->GetComponent<engine::Image>()->color().r, 1) << "the current page's dot is white";
    }
}

TEST_F(ThemePickerTest, UnlockDisplayUnlocksThirtyOneOnce) {
    T()->ThemeChoose();
    T()->ThemePicUnlock(ThemePic::ThemeType::BALL, 31);
    EXPECT_TRUE(T()->purchaseSuccess->activeSelf());
    EXPECT_EQ(Card(31)->themeState, State::UNLOCK);
    T()->ThemeUnlockExit();
    EXPECT_FALSE(T()->purchaseSuccess->activeSelf());
    // The refusal shows that the display had already stored theme 31 as owned, and did not just
    // change the card.
    EXPECT_FALSE(DataManager::Instance().UnlockBallTheme(31));
}

}  // namespace

namespace {

// The picker over an adventure board wearing theme 7 on trial; drawn to a picture (into
// BALLSORT_SHOT_DIR when set, else the test's data folder).
TEST_F(ThemePickerTest, PickerAndThemedBoardDraw) {
    DataManager& d = DataManager::Instance();
    d.SetBallUnlockStr("5#2");
    d.SetSpecialBallUnlockStr("32");
    StartBoard({{4, {1, 2, 3, 4}}, {4, {4, 3, 2, 1}}, {4, {}}});
    UntilPlay();
    StartAdventure(7, true);
    // StartAdventure() sets the indexes after the board was built; this call puts theme 7 on the
    // balls already in the tubes.
    driver->ContainersBallThemeChange(7);
    Step(30);
    const char* env = std::getenv("BALLSORT_SHOT_DIR");
    const std::string dir = env ? std::string(env) : dir_;
    engine::PixelBuffer board(375, 667);
    // One renderer draws both pictures, so its draw count at the end is that of the picker. The
    // pictures are not compared with anything: the test asks that they can be written and that the
    // picker takes more than 33 * 4 = 132 draws, enough for four to a card.
    engine::SoftwareRenderer r;
    r.Render(board);
    EXPECT_TRUE(engine::png::Write(dir + "/board_theme7.png", board));
    T()->ThemeChoose();
    Step(30);
    engine::PixelBuffer picker(375, 667);
    r.Render(picker);
    EXPECT_TRUE(engine::png::Write(dir + "/theme_picker.png", picker));
    EXPECT_GT(r.lastDrawCount(), 33 * 4);
}

}  // namespace
