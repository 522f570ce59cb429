/*
 * Drives the Mistplay promotion end to end through MistplayManager on an assembled canvas and
 * checks what the player sees, what is stored and what is reported. Tests set the classic level,
 * remote values and eligibility first, then refresh the entries so the manager reads them again,
 * then send a partner event, click or time away. Simulated time advances by frames, so animated
 * results are read only after enough of them. Reports gathered during preparation are cleared
 * before the step under test, because many checks compare the whole list in order.
 */
#include "Scripts/MistplayManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Scenes/PartnerPanels.h"
#include "Scenes/SceneKit.h"
#include "Scenes/StorePanels.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DataManager.h"
#include "Scripts/IAPStoreManager.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/ui/TestInput.h"
#include "support/PartnerFixture.h"

namespace {

using Source = MistplayManager::PopupOpenSource;

// The partner panels on a bare canvas with a home panel and a level-win panel, in classic mode.
class MistplayPanelsTest : public PartnerTest {
protected:
    // Prepares the state a test starts from. The remote switch is written before the panels are
    // built, and the caller picks the classic level because it decides between the locked and
    // unlocked promotion.
    void BuildPanels(int mistplayEnable, int classicLevel) {
        Remote().mistplay_enable = mistplayEnable;
        engine::GameObject* winPanel = SceneKit::MakeRect("IMG_LevelWin", canvas, {0, 0}, {750, 1334});
        PartnerPanels::Build(canvas, home, winPanel);
        Data().GameMode = MapManager::GameMode::CLASSIC;
        Data().SetClassicLevel(classicLevel);
    }
};

// The promotion switched on and the partner's eligibility answer set through its seam.
class MistplayTest : public MistplayPanelsTest {
protected:
    // The base set-up comes first because BuildPanels uses its canvas and home panel. Init
    // finishes the launch without a frame being run, and eligibility is set after it because the
    // launch's own answer is "not eligible". The entries are then refreshed so they follow the new
    // answer, and the events are cleared so that tests count only their own.
    void SetUp() override {
        PartnerTest::SetUp();
        BuildPanels(1, 3);  // locked: the floating button has not appeared yet
        M().Init();
        ASSERT_TRUE(M().HexIconController().IsLaunchFinished());
        ASSERT_FALSE(M().IsMistplayAvailable()) << "the launch answers: not eligible";
        M().HexIconController().SetIsEligible(true);
        M().RefreshAllEntryStates();
        ClearEvents();
    }
    static MistplayManager& M() { return MistplayManager::Instance(); }
};

}  // namespace

// The player is made ineligible again after the set-up, and every way in is tried: the home entry,
// both automatic popups and a direct opening from home. The refused attempts must leave the
// once-per-install mark unset, so a player who becomes eligible later can still get the home
// popup.
TEST_F(MistplayTest, NotEligibleShowsNothingAndAsksNothing) {
    M().HexIconController().SetIsEligible(false);
    M().RefreshAllEntryStates();
    EXPECT_FALSE(M().homeEntry->IsVisible());
    EXPECT_FALSE(M().TryAutoPopupMistplayOnLevelStart());
    EXPECT_FALSE(M().TryAutoPopupMistplayOnHome());
    EXPECT_FALSE(M().OpenUnlockedPopup(Source::HOME));
    EXPECT_FALSE(Data().IsMistplayPopuped());
    EXPECT_TRUE(Events().empty());
}

// The classic level is the one being played, so the levels done are one fewer. With a show level
// of 6, level 6 means 5 done and stays locked, while level 7 means 6 done and unlocks. With -3 the
// requirement is 0, which level 1 meets with 0 done.
TEST_F(MistplayTest, UnlocksOnceSixClassicLevelsAreDone) {
    struct Case {
        int showLevel, classicLevel;
        bool unlocked;
        const char* entryText;
    } cases[] = {
        {6, 6, false, "UNLOCKED\nAT LV6"},  // 5 done
        {6, 7, true, "GET\nREWARDS"},       // 6 done
        {-3, 1, true, "GET\nREWARDS"},      // below 0 counts as 0: always unlocked
        {0, 1, true, "GET\nREWARDS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.showLevel) + " / " + std::to_string(c.classicLevel));
        Remote().mistplay_show_level = c.showLevel;
        Data().SetClassicLevel(c.classicLevel);
        EXPECT_EQ(M().IsMistplayUnlocked(), c.unlocked);
        // The entry's text and lock are checked after this refresh, which applies the level and
        // show level just written to the button.
        M().RefreshHomeEntryState();
        EXPECT_EQ(M().homeEntry->infoText->text(), c.entryText);
        EXPECT_EQ(M().homeEntry->lockedRootObj->activeSelf(), !c.unlocked);
    }
    // The locked popup at 5 of 6.
    Remote().mistplay_show_level = 6;
    // Level 6 gives 5 done out of 6, hence "5/6" on the bar, while the subtitle names the show
    // level itself.
    Data().SetClassicLevel(6);
    ASSERT_TRUE(M().OpenLockedPopup(Source::GAMEPLAY_AUTO));
    EXPECT_EQ(M().lockedPopup->subtitleText->text(), "Reach Level 6");
    EXPECT_EQ(M().lockedPopup->tubeBoosterTitleText->text(), "Claim 3 Tube Boosters");
    EXPECT_EQ(M().lockedPopup->progressBarCtrl->progressText->text(), "5/6");
    Data().SetClassicLevel(7);
    // The locked popup is deliberately left open here, so this opening also has to replace it.
    ASSERT_TRUE(M().OpenUnlockedPopup(Source::GAMEPLAY_AUTO));
    EXPECT_EQ(M().unlockedPopup->tubeBoosterTitleText->text(), "Tubes x3");
    EXPECT_FALSE(M().lockedPopup->rootObj->activeSelf()) << "one promotion popup at a time";
}

// Two limits work together: a wait of three wins between showings and a cap of three showings per
// run. The loop counts one win after each start, whether or not the popup appeared.
TEST_F(MistplayTest, LevelStartPopupNeedsLevelTwoWaitsThreeWinsAndShowsThreeTimesPerRun) {
    Data().SetClassicLevel(1);
    EXPECT_FALSE(M().TryAutoPopupMistplayOnLevelStart()) << "classic level must be above 1";
    Data().SetClassicLevel(2);
    std::vector<bool> shown;
    // Starts 0, 3 and 6 show the popup. By start 9 three more wins have passed, so only the cap
    // can refuse it, and the remaining starts prove that the cap holds. No popup is closed between
    // starts: unlike the home popup, this one is not held back by a promotion popup already up.
    for (int start = 0; start < 14; ++start) {
        shown.push_back(M().TryAutoPopupMistplayOnLevelStart());
        M().IncPopupInterval();  // the level is won
    }
    // Shown at a start, then three wins (the first of them the level it opened on) before the next.
    const std::vector<bool> expected = {true, false, false, true, false, false, true, false, false, false, false, false, false, false};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(M().CurrentPopupOpenSource(), Source::GAMEPLAY_AUTO);
    EXPECT_EQ(M().CurrentPopupView(), &*M().lockedPopup) << "locked at classic level 2";
}

// Level 11 is well past the unlock level, so the entry opens the unlocked popup. The second
// attempt is refused while the popup is up, the third by the stored mark after it has closed. That
// mark limits only the automatic popup, so a click on the entry still works.
TEST_F(MistplayTest, HomePopupShowsOncePerInstallButTheEntryStillOpensIt) {
    Data().SetClassicLevel(11);
    M().RefreshHomeEntryState();
    ASSERT_TRUE(M().homeEntry->IsVisible());
    EXPECT_TRUE(M().TryAutoPopupMistplayOnHome());
    EXPECT_TRUE(Data().IsMistplayPopuped());
    EXPECT_FALSE(M().TryAutoPopupMistplayOnHome()) << "blocked while a promotion popup is up";
    M().OnExitButtonClicked();
    // Thirty frames of 0.02 s make 0.6 s, enough for the transition to end and switch the popup's
    // root object off.
    engine::Runtime::Frames(30, 0.02);  // the closing transition back to the entry
    EXPECT_EQ(M().CurrentPopupView(), nullptr);
    EXPECT_FALSE(M().unlockedPopup->rootObj->activeSelf());
    EXPECT_FALSE(M().TryAutoPopupMistplayOnHome()) << "once per install";
    ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/IMG_Home/BUT_Mistplay"));
    EXPECT_EQ(M().CurrentPopupView(), &*M().unlockedPopup);
    EXPECT_EQ(EventNames().back(), "popup_displayed");
}

// The count runs from 2 to 5, so a fifth of the way is 2 + 3 × 0.2 = 2.6. Cutting off the fraction
// would show 2, and rounding to the nearest shows 3. The later check makes sure the run ends on
// exactly 5.
TEST_F(MistplayTest, TheTubeCountStripShowsTheNearestWholeNumberOnItsWay) {
    ASSERT_TRUE(M().resultView.has_value());
    auto& view = *M().resultView;
    view.ShowTubeReward(0, 2, 0, 0, 0);
    ASSERT_NE(view.rewardView.topPropInfo.tubeText.Get(), nullptr);
    M().StartCoroutine(view.PlayTubeCountAnimation(2, 5));
    Step(6, 0.02);  // a fifth of the way: 2.6 shows as 3, not 2
    EXPECT_EQ(view.rewardView.topPropInfo.tubeText->text(), "3");
    Step(30, 0.02);
    EXPECT_EQ(view.rewardView.topPropInfo.tubeText->text(), "5");
}

// An install click opens the checking overlay and starts a wait, which ends when the player
// returns. The time away decides the result, and the limit itself counts: 29.9 s fails, 30 s
// links.
TEST_F(MistplayTest, LinkCountsAtExactlyTheCheckSecondsAndGrantsTubesOnce) {
    struct Case {
        double away;
        bool linked;
    } cases[] = {{29.9, false}, {30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        Data().SetMistplayLinked(false);
        // One below the largest int leaves room for a single tube. Adding the reward of 3 would
        // overflow a signed int, so the total must stop at INT_MAX. On a failed check the number
        // must stay as it was.
        Data().SetBoosterTubeNum(INT_MAX - 1);
        ClearEvents();
        M().HandleOnMistplayEventListened(MistplayEvent::INSTALL_MISTPLAY_CLICK);
        EXPECT_TRUE(M().IsWaitingLinkResult());
        EXPECT_TRUE(M().resultView->IsActive());
        AwayFor(c.away);
        EXPECT_FALSE(M().IsWaitingLinkResult());
        EXPECT_EQ(Data().MistplayLinked(), c.linked);
        EXPECT_EQ(Data().BoosterTubeNum(), c.linked ? INT_MAX : INT_MAX - 1) << "tubes add with saturation";
        // Taken into a local once, so both ends of the search below belong to the same list.
        const auto names = EventNames();
        const std::string result = c.linked ? "mistplay_reward_claimed" : "mistplay_check_failed";
        EXPECT_NE(std::find(names.begin(), names.end(), result), names.end());
        EXPECT_EQ(M().resultView->failView.rootObj->activeSelf(), !c.linked);
        // The failed view stays until the player leaves it, so it is closed by its button before
        // the next case. The successful case leaves the overlay open for its reward presentation.
        if (!c.linked) {
            M().OnCheckFailExitButtonClicked();
            EXPECT_FALSE(M().resultView->IsActive());
        }
    }
    // The reward presentation ends on its own and closes the overlay.
    engine::Runtime::Frames(150, 0.02);
    EXPECT_FALSE(M().resultView->IsActive());
    // Linked for good: a later install click starts no check.
    M().HandleOnMistplayEventListened(MistplayEvent::INSTALL_MISTPLAY_CLICK);
    EXPECT_FALSE(M().IsWaitingLinkResult());
}

// The link check's overlay is one root with three windows: checking, then failed or reward.  Each
// change of view closes the window shown before it, and the overlay's closing closes the last.
TEST_F(MistplayTest, TheLinkCheckOverlayReportsEachViewAsItsOwnWindow) {
    // Each report reads as event, window and, for an interaction, the action. The failing case has
    // to come first: nothing resets the link between cases, and once the 30 s case has linked the
    // account an install click starts no check.
    struct Case {
        double away;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {29.9,
         {"popup_displayed:mistplay_result_loading", "popup_interaction:mistplay_result_loading:closed",
          "popup_displayed:mistplay_result_failed", "popup_interaction:mistplay_result_failed:closed"}},
        {30,
         {"popup_displayed:mistplay_result_loading", "popup_interaction:mistplay_result_loading:closed",
          "popup_displayed:mistplay_result_reward", "popup_interaction:mistplay_result_reward:closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        ClearEvents();
        M().HandleOnMistplayEventListened(MistplayEvent::INSTALL_MISTPLAY_CLICK);
        AwayFor(c.away);
        // Only the failed view needs a click to close. After a success this is skipped, and the 3
        // s of frames below let the presentation finish by itself.
        if (M().resultView->failView.rootObj->activeSelf()) M().OnCheckFailExitButtonClicked();
        engine::Runtime::Frames(150, 0.02);  // the reward presentation ends and closes the overlay
        EXPECT_FALSE(M().resultView->IsActive());
        EXPECT_EQ(WindowReports(), c.reports);
    }
}

// Follows the milestone screen through both endings: the manual panel failing and being closed by
// the player, then the partner's own screen taking over. The unlocked popup opens although the
// classic level is still 3, so OpenUnlockedPopup leaves the choice between locked and unlocked to
// its caller.
TEST_F(MistplayTest, MilestoneWindowsReportOnceAndTheBannerFollowsThePartnerScreen) {
    ASSERT_TRUE(M().OpenUnlockedPopup(Source::GAMEPLAY_AUTO));
    ClearEvents();
    // The order of reports matters: the click is reported first, then the milestone window is
    // displayed, and only then is the unlocked popup reported as closed.
    M().OnUnlockedPopupCtaClicked();
    MistplayMilestoneController& milestone = M().MilestoneController();
    EXPECT_TRUE(M().manualMilestonePanel->failObj->activeInHierarchy()) << "no partner: the fail state at once";
    EXPECT_FALSE(milestone.IsFailTimeoutRunning());
    M().OnManualMilestoneFailCloseButtonClicked();
    M().OnManualMilestoneFailCloseButtonClicked();  // a second close reports nothing
    EXPECT_EQ(WindowReports(), (std::vector<std::string>{
                                   "popup_interaction:mistplay_unlocked:open_offer",
                                   "popup_displayed:mistplay_manual_milestone",
                                   "popup_interaction:mistplay_unlocked:closed",
                                   "popup_interaction:mistplay_manual_milestone:closed",
                               }));

    // The partner's screen: the manual panel gives way, the banner pauses until the next hook.
    ClearEvents();
    // Starts the request directly, with no promotion popup open, so the list below holds milestone
    // windows only. SHOW_HEX adds no report to it, and MILESTONE_SHOW closes the manual window
    // before it reports the partner's.
    milestone.StartManualMilestoneRequest();
    M().HandleOnMistplayEventListened(MistplayEvent::SHOW_HEX);  // noise during the flow
    M().HandleOnMistplayEventListened(MistplayEvent::MILESTONE_SHOW);
    EXPECT_FALSE(M().manualMilestonePanel->rootObj->activeSelf());
    EXPECT_TRUE(milestone.IsBannerPaused());
    // Resuming the banner does not end the partner's window. The later click is still reported
    // with its action and then the closing.
    M().ResumeBannerAfterMistplayMilestone();
    EXPECT_FALSE(milestone.IsBannerPaused());
    M().HandleOnMistplayEventListened(MistplayEvent::LATER_MILESTONE_CLICK);
    EXPECT_EQ(WindowReports(), (std::vector<std::string>{
                                   "popup_displayed:mistplay_manual_milestone",
                                   "popup_interaction:mistplay_manual_milestone:closed",
                                   "popup_displayed:mistplay_sdk_milestone",
                                   "popup_interaction:mistplay_sdk_milestone:later",
                                   "popup_interaction:mistplay_sdk_milestone:closed",
                               }));
}

// The partner's taps on a milestone screen it never showed: nothing to report, the banner still resumes.
TEST_F(MistplayTest, APartnerTapWithNoMilestoneScreenShownReportsNoWindow) {
    // The banner's pause and the window reports are independent: a tap lifts the pause even when
    // no window is open. The pause is set again before the second tap because the first has
    // already cleared it. One tap arrives as a partner event, the other through the controller's
    // own handler.
    MistplayMilestoneController& milestone = M().MilestoneController();
    milestone.SetMilestoneBannerPaused(true);
    M().HandleOnMistplayEventListened(MistplayEvent::LATER_MILESTONE_CLICK);
    EXPECT_FALSE(milestone.IsBannerPaused());
    milestone.SetMilestoneBannerPaused(true);
    milestone.HandleInstallClickEvent();
    EXPECT_FALSE(milestone.IsBannerPaused());
    EXPECT_TRUE(WindowReports().empty());
}

TEST_F(MistplayTest, SixthWinRunsTheBarThenTheHexFirstAppearsAtTheLevelWinPanel) {
    // References to the block and the controller stay in use through the whole sequence, while
    // barText reads the label afresh at each call because the running bar keeps changing it.
    LevelWinProgressView& block = *M().largeLevelWinProgressEntry;
    MistplayHexIconController& hex = M().HexIconController();
    auto barText = [&] { return block.lockedProgress.progressBarCtrl->progressText->text(); };
    Data().SetClassicLevel(2);  // the 1st won
    // The bar starts from the count before this win and runs to the new one, so it reads 0/6 at
    // first and 1/6 after 0.6 s. A win short of the unlock level leaves no popup pending for home.
    M().RefreshLargeLevelWinProgressState();
    EXPECT_TRUE(block.IsVisible());
    EXPECT_EQ(barText(), "0/6");
    engine::Runtime::Frames(30, 0.02);
    EXPECT_EQ(barText(), "1/6");
    EXPECT_FALSE(M().HasPendingHomeUnlockedPopupAfterLevelWin());

    Data().SetClassicLevel(7);  // the 6th won
    // This win completes the count, but the unlock waits for the bar. After 10 frames it still
    // reads 5/6 and the floating button is absent. After 30 frames, 0.6 s in all, the run is over:
    // the icon replaces the bar, the button appears at the level-win panel and the home popup
    // becomes pending.
    M().RefreshLargeLevelWinProgressState();
    engine::Runtime::Frames(10, 0.02);
    EXPECT_EQ(barText(), "5/6") << "0.2 s into the 0.5 s run";
    EXPECT_FALSE(hex.IsHexFloatingButtonDisplayed());
    engine::Runtime::Frames(20, 0.02);
    EXPECT_EQ(barText(), "6/6");
    EXPECT_FALSE(block.lockedProgress.rootObj->activeSelf());
    EXPECT_TRUE(block.unlockedIcon.rootObj->activeSelf());
    EXPECT_EQ(block.unlockedIcon.visualState, MistplayHexIconVisualState::LOADING);
    EXPECT_TRUE(hex.IsHexFloatingButtonDisplayed());
    EXPECT_TRUE(hex.IsLevelWinHexVisualActive());
    EXPECT_TRUE(M().HasPendingHomeUnlockedPopupAfterLevelWin());

    // A full-screen advertisement closes the button; once it is closed the button goes home.
    M().HandleBeforeAdShow(Model_Ad::AdType::INTERSTITIAL);
    EXPECT_FALSE(hex.IsHexFloatingButtonDisplayed());
    EXPECT_EQ(block.unlockedIcon.visualState, MistplayHexIconVisualState::HIDDEN);
    auto info = std::make_shared<Model_Ad::AdBaseInfo>(Model_Ad::AdPlatform::MAX, Model_Ad::AdType::INTERSTITIAL, "unit");
    M().HandleOnAdEventListened({info, "", "", false, Model_Ad::AdEvent::SHOW, Model_Ad::AdResult::SUCCESS, std::nullopt});
    EXPECT_TRUE(hex.IsFullScreenAdDisplaying()) << "a successful show is not the end";
    M().HandleOnAdEventListened({info, "", "", false, Model_Ad::AdEvent::CLOSED, Model_Ad::AdResult::SUCCESS, std::nullopt});
    EXPECT_FALSE(hex.IsFullScreenAdDisplaying());
    EXPECT_TRUE(hex.IsHexFloatingButtonDisplayed());
    EXPECT_FALSE(hex.IsLevelWinHexVisualActive());
    EXPECT_FALSE(hex.IsFirstLevelWinHexReturnToHomePending());

    // The 7th win: unlocked at once.
    Data().SetClassicLevel(8);
    // No frames are run here: with 7 levels done there is no bar to play, so the icon must be up
    // as soon as the state is refreshed.
    M().RefreshLargeLevelWinProgressState();
    EXPECT_TRUE(block.unlockedIcon.rootObj->activeSelf());
    EXPECT_FALSE(block.lockedProgress.rootObj->activeSelf());
    M().HideLargeLevelWinProgressState();
    EXPECT_FALSE(block.IsVisible());
}

// A reward of 0 still links the account and reports the claim, with amount 0 and the seconds away
// as duration, but adds no tubes and presents nothing. The last part covers the other route: a
// return to the game while the overlay is up with no check running.
TEST_F(MistplayTest, ZeroRewardLinksWithoutAGrantAndAResumeWithNoCheckClosesTheOverlay) {
    Remote().mistplay_reward = 0;
    ASSERT_TRUE(M().OpenUnlockedPopup(Source::GAMEPLAY_AUTO));  // the reward is read again as a popup opens
    Data().SetBoosterTubeNum(2);
    M().HandleOnMistplayEventListened(MistplayEvent::INSTALL_MISTPLAY_CLICK);
    EXPECT_EQ(M().CurrentPopupView(), nullptr) << "the popup gives way to the checking overlay";
    AwayFor(45);
    EXPECT_TRUE(Data().MistplayLinked());
    EXPECT_EQ(Data().BoosterTubeNum(), 2);
    EXPECT_FALSE(M().resultView->IsActive()) << "nothing to present";
    const auto events = Events();
    const auto claimed = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.value("name", "") == "mistplay_reward_claimed"; });
    ASSERT_NE(claimed, events.end());
    EXPECT_EQ(Param(*claimed, "amount"), "0");
    EXPECT_EQ(Param(*claimed, "duration"), "45");

    // Shows the checking view directly instead of through an install click, so no link result is
    // awaited and the return only has to clear the overlay.
    M().resultView->ShowChecking(MistplayManager::ResultBackgroundStartColor);
    AwayFor(1);
    EXPECT_FALSE(M().resultView->IsActive());
}

// The home popup waits while anything else covers the home panel: a promotion popup, the link
// check's overlay, a store panel, or a home entry that is not on screen.
TEST_F(MistplayTest, TheHomePopupWaitsWhileAnythingCoversTheHome) {
    // The store is built in this test because the usual panels do not include it. The check that
    // it is the current instance matters: a store panel switched on in some other instance would
    // prove nothing about the wait.
    IAPStoreManager* store = StorePanels::Build(canvas, nullptr, nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(IAPStoreManager::instance(), store);
    Data().SetClassicLevel(11);
    M().RefreshHomeEntryState();
    ASSERT_TRUE(M().homeEntry->IsVisible());
    struct Case {
        const char* what;
        std::function<void()> cover, uncover;
    };
    // Each case puts up one obstacle and removes it again, so a refusal can be traced to that
    // obstacle alone. The locked popup opens even at level 11, since OpenLockedPopup does not
    // check whether the promotion is still locked.
    const Case cases[] = {
        {"a promotion popup", [] { ASSERT_TRUE(M().OpenLockedPopup(Source::GAMEPLAY_AUTO)); }, [] { M().OnExitButtonClicked(); }},
        {"the link check's overlay", [] { M().resultView->ShowChecking(MistplayManager::ResultBackgroundStartColor); },
         [] { M().resultView->Close(); }},
        {"the store", [store] { store->HandedParts().iapStorePanel->SetActive(true); },
         [store] { store->HandedParts().iapStorePanel->SetActive(false); }},
        {"the home entry off screen", [this] { home->SetActive(false); }, [this] { home->SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cover();
        EXPECT_FALSE(M().TryAutoPopupMistplayOnHome());
        // A refused attempt must not use up the single showing per install. If it did, the final
        // attempt after the loop would fail.
        EXPECT_FALSE(Data().IsMistplayPopuped());
        c.uncover();
        EXPECT_EQ(M().CurrentPopupView(), nullptr);
    }
    EXPECT_TRUE(M().TryAutoPopupMistplayOnHome()) << "nothing covers the home panel any more";
}

// A win that reaches the unlock level leaves the unlocked popup for the home panel: shown there
// once, unless the account got linked meanwhile.
TEST_F(MistplayTest, AnUnlockingWinLeavesTheUnlockedPopupForTheHomePanel) {
    // The linked case runs first because it shows nothing and leaves the once-per-install mark
    // unset. In the other order the mark would already be set when the linked case checks that it
    // is not.
    for (const bool linkedMeanwhile : {true, false}) {
        SCOPED_TRACE(linkedMeanwhile);
        Data().SetMistplayLinked(false);
        Data().SetClassicLevel(7);  // the 6th won
        M().RefreshLargeLevelWinProgressState();
        // The popup becomes pending only when the bar has finished its 0.5 s run, so 0.6 s of
        // frames must pass before the check below.
        engine::Runtime::Frames(30, 0.02);
        ASSERT_TRUE(M().HasPendingHomeUnlockedPopupAfterLevelWin());
        M().HideLargeLevelWinProgressState();
        Data().SetMistplayLinked(linkedMeanwhile);
        M().RefreshHomeEntryState();
        // The attempt uses up the pending popup whether or not it is shown. For an account linked
        // in the meantime it is dropped, not kept for a later visit, and a second attempt fails in
        // both cases.
        EXPECT_EQ(M().TryShowPendingHomeUnlockedPopupOnHome(), !linkedMeanwhile);
        EXPECT_FALSE(M().HasPendingHomeUnlockedPopupAfterLevelWin());
        EXPECT_EQ(Data().IsMistplayPopuped(), !linkedMeanwhile);
        EXPECT_EQ(M().CurrentPopupView(), linkedMeanwhile ? nullptr : &*M().unlockedPopup);
        EXPECT_FALSE(M().TryShowPendingHomeUnlockedPopupOnHome()) << "once";
    }
}

// The locked popup's call to action: opened by a level start it only lets the level go on; opened
// from the home panel it starts a classic game.
TEST_F(MistplayTest, TheLockedPopupsCallToActionContinuesOrStartsAClassicGame) {
    struct Case {
        Source source;
        const char* action;
        MapManager::GameMode modeAfter;
    };
    const Case cases[] = {{Source::GAMEPLAY_AUTO, "continue", MapManager::GameMode::CHALLENGE},
                          {Source::HOME, "play", MapManager::GameMode::CLASSIC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Set again for each case, so that a switch to classic is visible. The continue action has
        // to leave the challenge mode alone, and play has to replace it.
        Data().GameMode = MapManager::GameMode::CHALLENGE;
        ASSERT_TRUE(M().OpenLockedPopup(c.source));
        ClearEvents();
        // The click is reported with its action before the closing. The popup is gone at once,
        // with no frames run for a transition.
        M().OnLockedPopupCtaClicked();
        EXPECT_EQ(WindowReports(), (std::vector<std::string>{std::string("popup_interaction:mistplay_locked:") + c.action,
                                                             "popup_interaction:mistplay_locked:closed"}));
        EXPECT_EQ(M().CurrentPopupView(), nullptr);
        EXPECT_FALSE(M().lockedPopup->rootObj->activeSelf());
        EXPECT_EQ(Data().GameMode, c.modeAfter);
    }
}

TEST_F(MistplayTest, ThePartnersEligibilityAndInstallAnswersAreReported) {
    const std::pair<const char*, const char*> cases[] = {
        {MistplayEvent::USER_NOT_ELIGIBLE, "mistplay_user_not_eligible"},
        {MistplayEvent::MISTPLAY_ALREADY_INSTALLED, "mistplay_already_installed"},
    };
    // The whole list is compared, so each answer must give exactly one report under its own name.
    for (const auto& [partnerEvent, reported] : cases) {
        ClearEvents();
        M().HandleOnMistplayEventListened(partnerEvent);
        EXPECT_EQ(EventNames(), std::vector<std::string>{reported}) << partnerEvent;
    }
}

namespace {

// The promotion switched off by the remote configuration.
class MistplayOffTest : public MistplayPanelsTest {
protected:
    // Level 11 would unlock the promotion, so the remote switch is what keeps it hidden in this
    // fixture. Init is left to the test, because its effect with the switch off is part of what is
    // checked.
    void SetUp() override {
        PartnerTest::SetUp();
        BuildPanels(0, 11);
        ClearEvents();
    }
};

}  // namespace

// Init still marks itself as started when the promotion is off, but launches nothing. Setting
// eligibility by hand afterwards removes the other reason for staying hidden, so the results
// depend on the switch. The empty event list covers Init as well as the refused popups.
TEST_F(MistplayOffTest, InitRunsWithoutALaunchAndNothingShows) {
    MistplayManager& m = MistplayManager::Instance();
    m.Init();
    EXPECT_TRUE(m.IsInitStarted());
    EXPECT_FALSE(m.HexIconController().IsLaunchFinished()) << "no launch";
    m.HexIconController().SetIsEligible(true);  // even an eligible player
    m.RefreshAllEntryStates();
    EXPECT_FALSE(m.IsMistplayAvailable());
    EXPECT_FALSE(m.homeEntry->IsVisible());
    EXPECT_FALSE(m.TryAutoPopupMistplayOnLevelStart());
    EXPECT_FALSE(m.TryAutoPopupMistplayOnHome());
    EXPECT_FALSE(Data().IsMistplayPopuped());
    EXPECT_TRUE(Events().empty());
}
