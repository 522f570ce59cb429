/*
 * Builds classic and challenge mode cards from their templates, feeds them level, trophy and
 * season data, and reads the outcome from the texts, progress bar, trophy state, button and guide
 * hand. A card is created under a canvas made afresh for each test; SetData pushes a whole set of
 * values into it, and small helpers turn the visible objects back into values to compare. The
 * table tests run their rows on one card, so a row also proves that SetData overwrites what the
 * row before it left behind. Animations move on with Step, where one step is 0.02 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Scenes/ModeCardTemplates.h"
#include "Scenes/SceneKit.h"
#include "Scripts/GameModeCardCtrl_Challenge.h"
#include "Scripts/GameModeCardCtrl_Classic.h"
#include "support/EngineFixture.h"

namespace {

using engine::TimeSpan;
using Remind = GameModeCardCtrl::RemindType;
using State = TrophyDataManager::State;
using Type = TrophyDataManager::Type;

class GameModeCardTest : public EngineTest {
protected:
    // This override replaces the base version, so the base must be called explicitly; it comes
    // first, before any object is built.
    void SetUp() override {
        EngineTest::SetUp();
        canvas = SceneKit::MakeCanvas("Canvas");
    }
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void, and this one returns the card.
    GameModeCardCtrl_Classic* MakeClassic() {
        auto* c = engine::Instantiate<GameModeCardCtrl_Classic>(ModeCardTemplates::ClassicCardTemplate(), canvas);
        EXPECT_NE(c, nullptr);
        return c;
    }
    GameModeCardCtrl_Challenge* MakeChallenge() {
        auto* c = engine::Instantiate<GameModeCardCtrl_Challenge>(ModeCardTemplates::ChallengeCardTemplate(), canvas);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // The fill is a fraction from 0 to 1, not a percentage from 0 to 100.
    static float Fill(const GameModeCardCtrl* c) { return c->progressBarCtrl->percentValue; }
    static State TrophyState(const GameModeCardCtrl* c) { return c->trophyAreaCtrl->GetTrophyCtrl()->GetState(); }
    // What the guide hand shows: nothing, the trophy (hand alone) or the button (hand and text),
    // checked against where the hand stands.
    static Remind ShownRemind(const GameModeCardCtrl* c) {
        // An inactive hand means no reminder, whatever its last position was. The text must be
        // inactive too, since it only accompanies the hand.
        if (!c->guideHand->activeSelf()) {
            EXPECT_FALSE(c->guideText->activeSelf()) << "the guide text is never shown without the hand";
            return Remind::NULL_;
        }
        EXPECT_FLOAT_EQ(c->guideHand->transform()->localScale().x, GameModeCardCtrl::GUIDE_HAND_SIZE);
        const engine::Vector3 at = c->guideHand->transform()->position();
        // The text is the one thing that separates the two reminders: with it the hand must stand
        // on the button, without it on the trophy area. Only x and y are compared, so depth is
        // left open.
        const engine::Vector3 target = c->guideText->activeSelf() ? c->buttonCtrl->transform()->position()
                                                                  : c->trophyAreaCtrl->transform()->position();
        EXPECT_FLOAT_EQ(at.x, target.x);
        EXPECT_FLOAT_EQ(at.y, target.y);
        return c->guideText->activeSelf() ? Remind::BUTTON : Remind::TROPHY;
    }
    engine::GameObject* canvas = nullptr;
};

TEST_F(GameModeCardTest, ClassicCardStartsWithItsTitleAndAClickableClassicTrophy) {
    GameModeCardCtrl_Classic* card = MakeClassic();
    EXPECT_EQ(card->titleText->text(), "Classic Mode");
    const TrophyCtrl* trophy = card->trophyAreaCtrl->GetTrophyCtrl();
    // Fatal on purpose: the next line dereferences the trophy.
    ASSERT_NE(trophy, nullptr);
    EXPECT_TRUE(trophy->IsClickable());
    EXPECT_FALSE(card->trophyAreaCtrl->isPlayPopupAnim);
    EXPECT_FLOAT_EQ(card->trophyAreaCtrl->targetScale.x, 1);
    EXPECT_EQ(ShownRemind(card), Remind::NULL_) << "the hand waits for data";

    int continued = 0;
    card->onButtonClickedContinue = [&continued] { ++continued; };
    // The card is at level 3, and the trophy is the one with index 0 at level 100. The button text
    // and the click are checked after this call, once the card has data.
    card->SetData({3, {0, 100}}, false);
    EXPECT_EQ(card->buttonText->text(), "Classic");
    card->buttonCtrl->button->Press();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(card->leftTimeText->text(), "") << "the classic card has no time limit";
    EXPECT_FLOAT_EQ(card->leftTimeIcon->color().a, 0);
}

// The bar counts finished levels, so the fill is (current - 1) / trophy level, held between 0 and
// 1. Level 100 of 100 gives 99 / 100 = 0.99 and the trophy stays disabled; level 101 gives 100 /
// 100 = 1 and it becomes ready. Level 0 would give -0.01 and is held at 0. With the guide on, the
// hand goes to the button even when the trophy is ready.
TEST_F(GameModeCardTest, ClassicTrophyIsReadyOnlyOnceTheBarIsFull) {
    struct Case {
        int current, trophyLevel;
        bool guide;
        std::string text;
        float fill;
        State state;
        Remind remind;
    };
    const Case cases[] = {
        {101, 100, false, "Lv. 101 / 100", 1, State::READY, Remind::TROPHY},     // the trophy level is passed
        {100, 100, false, "Lv. 100 / 100", 0.99f, State::DISABLE, Remind::NULL_},  // just below: still playing it
        {250, 100, false, "Lv. 250 / 100", 1, State::READY, Remind::TROPHY},     // past it: the bar stays full
        {1, 100, false, "Lv. 1 / 100", 0, State::DISABLE, Remind::NULL_},
        {0, 100, false, "Lv. 0 / 100", 0, State::DISABLE, Remind::NULL_},          // never below empty
        {101, 100, true, "Lv. 101 / 100", 1, State::READY, Remind::BUTTON},      // the guide points at the button first
        {40, 100, true, "Lv. 40 / 100", 0.39f, State::DISABLE, Remind::BUTTON},
    };
    GameModeCardCtrl_Classic* card = MakeClassic();
    // The rows go up and down between full and empty on the same card, so a ready trophy or a
    // shown hand must also be taken back by the next SetData.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.guide ? " guide" : ""));
        card->SetData({c.current, {2, c.trophyLevel}}, c.guide);
        EXPECT_EQ(card->progressText->text(), c.text);
        EXPECT_NEAR(Fill(card), c.fill, 1e-5);
        EXPECT_EQ(TrophyState(card), c.state);
        EXPECT_EQ(ShownRemind(card), c.remind);
        EXPECT_EQ(card->trophyAreaCtrl->GetTrophyCtrl()->infoText->text(), "Lv" + std::to_string(c.trophyLevel));
    }
}

TEST_F(GameModeCardTest, ProgressWithoutATrophyLevelStaysWithinTheBar) {
    GameModeCardCtrl_Classic* card = MakeClassic();
    // A target of 0 would make the fraction a division by zero. The exact fill is left open: it
    // has to be finite, lie within the bar and come with a warning in the log, while the text
    // still shows the raw numbers.
    const float fill = card->SetProgress(5, 0);
    EXPECT_EQ(card->progressText->text(), "Lv. 5 / 0");
    EXPECT_TRUE(std::isfinite(fill));
    EXPECT_GE(fill, 0);
    EXPECT_LE(fill, 1);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "progress target 0"));
}

TEST_F(GameModeCardTest, ChallengeCardFollowsTheSeasonAndItsTrophy) {
    // None means that a press must reach neither callback, which is what a disabled button has to
    // guarantee.
    enum class Action { None, SeasonIn, SeasonEnd };
    struct Case {
        const char* what;
        int current, trophyLevel;
        bool allClear, collected, guide;
        TimeSpan left;
        std::string progress;
        float fill;
        State state;
        Remind remind;
        bool enabled;
        std::string button;
        Action action;
    };
    const TimeSpan inSeason(3, 4, 0, 0);
    // The fill follows the classic rule, (5 - 1) / 20 = 0.2, but all clear forces it to 1 and the
    // text to "Completed", although (20 - 1) / 20 is 0.95. Passing the level is not enough for the
    // trophy: 25 of 20 without all clear stays disabled. A collected trophy shows no hand, even
    // with the guide on. The button is off only while the season runs and all is clear; once the
    // time left is zero or negative, it is enabled again and leads to the season end.
    const Case cases[] = {
        {"playing", 5, 20, false, false, false, inSeason, "Lv. 5 / 20", 0.2f, State::DISABLE, Remind::NULL_, true, "Adventure", Action::SeasonIn},
        {"playing, guide", 5, 20, false, false, true, inSeason, "Lv. 5 / 20", 0.2f, State::DISABLE, Remind::BUTTON, true, "Adventure",
         Action::SeasonIn},
        {"past the level, not clear", 25, 20, false, false, false, inSeason, "Lv. 25 / 20", 1, State::DISABLE, Remind::NULL_, true,
         "Adventure", Action::SeasonIn},
        {"all clear", 20, 20, true, false, false, inSeason, "Completed", 1, State::READY, Remind::TROPHY, false, "Next Season",
         Action::None},
        {"all clear, guide", 20, 20, true, false, true, inSeason, "Completed", 1, State::READY, Remind::TROPHY, false, "Next Season",
         Action::None},
        {"collected", 20, 20, true, true, true, inSeason, "Completed", 1, State::COLLECTED, Remind::NULL_, false, "Next Season",
         Action::None},
        {"collected, not clear", 5, 20, false, true, true, inSeason, "Lv. 5 / 20", 0.2f, State::COLLECTED, Remind::NULL_, true,
         "Adventure", Action::SeasonIn},
        {"season over", 5, 20, false, false, false, TimeSpan::Zero(), "Lv. 5 / 20", 0.2f, State::DISABLE, Remind::NULL_, true,
         "Next Season", Action::SeasonEnd},
        {"season over, all clear", 20, 20, true, false, false, TimeSpan::Zero(), "Completed", 1, State::READY, Remind::TROPHY, true,
         "Next Season", Action::SeasonEnd},
        {"season over long ago", 5, 20, false, false, false, TimeSpan(-1, 0, 0, 0), "Lv. 5 / 20", 0.2f, State::DISABLE, Remind::NULL_,
         true, "Next Season", Action::SeasonEnd},
        {"last second", 5, 20, false, false, false, TimeSpan(0, 0, 0, 1), "Lv. 5 / 20", 0.2f, State::DISABLE, Remind::NULL_, true,
         "Adventure", Action::SeasonIn},
    };
    GameModeCardCtrl_Challenge* card = MakeChallenge();
    EXPECT_EQ(card->titleText->text(), "Weekly Adventure");
    int seasonIn = 0, seasonEnd = 0;
    card->onButtonClickedWithSeasonIn = [&seasonIn] { ++seasonIn; };
    card->onButtonClickedWithSeasonEnd = [&seasonEnd] { ++seasonEnd; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the pair {1, 7} the second number is the one the trophy shows, as "S7".
        card->SetData({{1, 7}, c.left, c.current, c.trophyLevel, c.allClear, c.collected}, c.guide);
        EXPECT_EQ(card->progressText->text(), c.progress);
        EXPECT_NEAR(Fill(card), c.fill, 1e-5);
        EXPECT_EQ(TrophyState(card), c.state);
        EXPECT_EQ(ShownRemind(card), c.remind);
        EXPECT_EQ(card->buttonCtrl->isEnable, c.enabled);
        EXPECT_EQ(card->buttonCtrl->button->interactable(), c.enabled);
        EXPECT_EQ(card->buttonText->text(), c.button);
        EXPECT_EQ(card->trophyAreaCtrl->GetTrophyCtrl()->infoText->text(), "S7");
        // The counters are cleared just before the press, so each row sees the effect of its own
        // click and nothing from earlier rows.
        seasonIn = seasonEnd = 0;
        card->buttonCtrl->button->Press();
        EXPECT_EQ(seasonIn, c.action == Action::SeasonIn ? 1 : 0);
        EXPECT_EQ(seasonEnd, c.action == Action::SeasonEnd ? 1 : 0);
    }
}

TEST_F(GameModeCardTest, LeftTimeShowsDaysAndHoursAndAtLeastOneHour) {
    struct Case {
        TimeSpan span;
        std::string text;
        bool iconShown;
    };
    // Days and hours are cut, not rounded: 2 days 5:59:59 still reads "2d 5h". The one exception
    // is a positive span below an hour, where "0d 0h" would look finished, so 30 minutes read "0d
    // 1h". Zero and negative spans clear the text and hide the icon.
    const Case cases[] = {
        {TimeSpan(2, 5, 0, 0), "2d 5h", true},
        {TimeSpan(2, 5, 59, 59), "2d 5h", true},   // hours are not rounded up
        {TimeSpan(1, 0, 0, 0), "1d 0h", true},     // whole days keep their 0 hours
        {TimeSpan(0, 3, 0, 0), "0d 3h", true},
        {TimeSpan(0, 0, 30, 0), "0d 1h", true},    // under an hour reads as one hour
        {TimeSpan(0, 0, 0, 1), "0d 1h", true},
        {TimeSpan::Zero(), "", false},
        {TimeSpan(0, -2, 0, 0), "", false},
    };
    GameModeCardCtrl_Challenge* card = MakeChallenge();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        card->SetLeftTime(c.span);
        EXPECT_EQ(card->leftTimeText->text(), c.text);
        // The icon is hidden through its alpha alone; it stays white, so showing it again only
        // needs the alpha back.
        const engine::Color icon = c.iconShown ? engine::Color::white() : engine::Color{1, 1, 1, 0};
        EXPECT_EQ(card->leftTimeIcon->color(), icon);
    }

    // The last row left the text empty. Four days would normally read "4d 0h", so text that is
    // still empty shows that the call wrote nothing.
    card->leftTimeIcon = nullptr;  // a card without the icon leaves its text alone
    card->SetLeftTime(TimeSpan(4, 0, 0, 0));
    EXPECT_EQ(card->leftTimeText->text(), "");
}

TEST_F(GameModeCardTest, RemindPointsTheHandAtTheButtonOrTheTrophy) {
    GameModeCardCtrl_Classic* card = MakeClassic();
    card->PlayRemindAnim(Remind::BUTTON);
    EXPECT_EQ(ShownRemind(card), Remind::BUTTON);
    card->PlayRemindAnim(Remind::TROPHY);
    EXPECT_EQ(ShownRemind(card), Remind::TROPHY);
    card->PlayRemindAnim(Remind::NULL_);
    EXPECT_EQ(ShownRemind(card), Remind::NULL_);
    // The first argument is whether the trophy was collected and it wins over the second, whether
    // it is ready. Otherwise a collected trophy could be offered again.
    EXPECT_EQ(GameModeCardCtrl::GetTrophyState(true, false), State::COLLECTED);
    EXPECT_EQ(GameModeCardCtrl::GetTrophyState(true, true), State::COLLECTED);
    EXPECT_EQ(GameModeCardCtrl::GetTrophyState(false, true), State::READY);
    EXPECT_EQ(GameModeCardCtrl::GetTrophyState(false, false), State::DISABLE);
}

// The card shrinks to 0 in 0.3 s, calls the first callback, grows back to 1 in 0.5 s and then
// calls the second.
TEST_F(GameModeCardTest, RefreshAnimShrinksThenGrowsAndANewOneReplacesIt) {
    GameModeCardCtrl_Classic* card = MakeClassic();
    auto scale = [card] { return card->transform()->localScale().x; };
    int shrunk = 0, completed = 0;
    card->PlayRefreshAnim([&shrunk] { ++shrunk; }, [&completed] { ++completed; });
    Step(5);  // 0.1 s of 0.3
    // After 0.1 of 0.3 s a third of the scale is gone, leaving about 2/3; the tolerance allows for
    // about a frame of difference.
    EXPECT_NEAR(scale(), 2.f / 3, 0.08f);
    Step(11);  // just past 0.3 s
    EXPECT_EQ(shrunk, 1);
    EXPECT_FLOAT_EQ(scale(), 0);
    EXPECT_EQ(completed, 0);
    Step(12);  // 0.24 s of 0.5
    EXPECT_GT(scale(), 0.3f);
    EXPECT_LT(scale(), 0.7f);
    // Together with the 12 steps before, this makes 27 steps or 0.54 s, just past the 0.5 s of
    // growth.
    Step(15);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(scale(), 1);

    int firstDone = 0, secondDone = 0;
    card->PlayRefreshAnim(nullptr, [&firstDone] { ++firstDone; });
    Step(5);
    // Starts at 0.1 s, while the first animation is still shrinking. The 60 steps that follow are
    // 1.2 s, longer than the full 0.8 s, so a surviving first animation would have reported by
    // then.
    card->PlayRefreshAnim(nullptr, [&secondDone] { ++secondDone; });
    Step(60);
    EXPECT_EQ(firstDone, 0) << "the replaced animation never reports";
    EXPECT_EQ(secondDone, 1);
}

TEST_F(GameModeCardTest, DisablingTheCardHidesTheHandAndStopsTheRefresh) {
    GameModeCardCtrl_Classic* card = MakeClassic();
    card->PlayRemindAnim(Remind::TROPHY);
    int completed = 0;
    card->PlayRefreshAnim(nullptr, [&completed] { ++completed; });
    Step(5);
    card->gameObject()->SetActive(false);
    EXPECT_FALSE(card->guideHand->activeSelf());
    // Reactivating must not resume the stopped animation: even after 1.2 s the completion callback
    // has not run.
    card->gameObject()->SetActive(true);
    Step(60);
    EXPECT_EQ(completed, 0);

    card->gameObject()->SetActive(false);
    int shrunk = 0;
    // On an inactive card both callbacks run inside the call, without a Step, so code waiting for
    // them is not left hanging. The scale ends at 1, not at the 0 of the halfway point.
    card->PlayRefreshAnim([&shrunk] { ++shrunk; }, [&completed] { ++completed; });
    EXPECT_EQ(shrunk, 1) << "a hidden card cannot animate: it finishes at once";
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(card->transform()->localScale().x, 1);
}

TEST_F(GameModeCardTest, RefreshDataDropsTheGuideAndReportsWhenTheTrophyHasChanged) {
    GameModeCardCtrl_Classic* classic = MakeClassic();
    classic->SetData({40, {0, 100}}, true);
    int done = 0;
    // Going from level 40 to 101 makes the trophy ready, so the hand leaves the button for the
    // trophy at once, but the callback waits for the trophy's change to play out, within 30 steps
    // or 0.6 s.
    classic->RefreshData({101, {0, 100}}, [&done] { ++done; });
    EXPECT_EQ(ShownRemind(classic), Remind::TROPHY);
    EXPECT_EQ(done, 0);
    Step(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(TrophyState(classic), State::READY);

    GameModeCardCtrl_Challenge* challenge = MakeChallenge();
    challenge->SetData({{1, 3}, TimeSpan(1, 0, 0, 0), 5, 20, false, false}, true);
    EXPECT_EQ(ShownRemind(challenge), Remind::BUTTON);
    done = 0;
    // From level 5 to 6 the trophy stays disabled, so the callback runs before RefreshData
    // returns. The guide set by SetData is dropped here as well, which leaves no hand at all.
    challenge->RefreshData({{1, 3}, TimeSpan(1, 0, 0, 0), 6, 20, false, false}, [&done] { ++done; });
    EXPECT_EQ(ShownRemind(challenge), Remind::NULL_);
    EXPECT_EQ(done, 1) << "a disabled trophy has nothing to animate";
    EXPECT_EQ(challenge->progressText->text(), "Lv. 6 / 20");
}

}  // namespace
