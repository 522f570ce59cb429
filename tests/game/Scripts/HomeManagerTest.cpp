/*
 * Drives the home panel and the splash scene through the real shell scenes, one stepped frame at a
 * time. LoadHome loads the scene, replaces the automatic popups with recorders and waits until the
 * panel is up; the tests then change saved data, click or call handlers, and read labels and
 * objects back. The panel picks up changes in three ways, and the tests keep them apart: when it
 * is opened, on a timed tick while it shows, and at once through a direct refresh call.
 * DataManager and the adventure data are shared singletons, so saved values are set first and
 * RefreshAdventureData is called before the panel reads them. The splash test follows the logo's
 * alpha over time until the play scene takes over.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/HomePanelCtrl.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/LifeSystemDataManager.h"
#include "Scripts/SceneSplashManager.h"
#include "Scenes/ShellScenes.h"
#include "engine/Application.h"
#include "engine/ui/TestInput.h"
#include "support/ShellFixture.h"

using engine::ui::TestInput;
using Source = IAPStoreManager::HolidayBundlePopupSource;

namespace {

// Adds scripted popups to the shell fixture: the recorders append to calls in the order they run,
// and the two flags decide which popup claims to have opened.
class HomeManagerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Set after the base set-up and before any scene loads, so the tests run as a player who
        // is past the guide.
        DataManager::Instance().SetIsGuideModeFinished(true);
    }
    // Loads the scene and lets loading open the home panel; the popups answer as scripted.
    void LoadHome() {
        gate = OpenGate();
        Load();
        // Replaced after Load but before loading finishes, because the end of loading already
        // makes the first popup attempt. The recorders read the flags when called, so a test can
        // change the answers between two openings.
        home->autoPopups.tryHolidayBundle = [this](Source s) {
            calls.push_back(s == Source::AutoLaunch ? "holiday:launch" : "holiday:after2");
            return holidayOpens;
        };
        home->autoPopups.tryPendingPartnerPopup = [this] {
            calls.push_back("pending");
            return pendingOpens;
        };
        home->autoPopups.tryPartnerHomePopup = [this] {
            calls.push_back("partner");
            // The partner popup comes last in the chain, so its answer never needs to vary here.
            return false;
        };
        // The gtest ASSERT macros return from the function they stand in, so this one must return
        // void, and a failure here leaves only LoadHome: the test body still goes on, with ctrl
        // null.
        ASSERT_GT(UntilLoaded(0.1), 0);
        ASSERT_TRUE(home->IsHomePanelShown());
        ctrl = home->homePanel->GetComponent<HomePanelCtrl>();
    }
    bool ShownSelf(const char* path) const {
        // False means either hidden or not found. A hidden parent counts as hidden too, so this is
        // false for anything on a closed home panel.
        engine::GameObject* go = TestInput::Find(path);
        return go && go->activeInHierarchy();
    }

    std::vector<std::string> calls;
    bool holidayOpens = false;
    bool pendingOpens = false;
    // Points into the loaded scene and is not owned here; it is null until LoadHome has succeeded.
    HomePanelCtrl* ctrl = nullptr;
};

TEST_F(HomeManagerTest, AfterLoadingTheHolidayBundleComesFirstThenThePartnerPopup) {
    // Must be set before LoadHome, which already runs the launch attempt.
    holidayOpens = true;
    LoadHome();
    // An opened holiday bundle ends the chain, so the partner popup is not asked. The pending
    // popup is not part of the launch path at all.
    EXPECT_EQ(calls, (std::vector<std::string>{"holiday:launch"}));
}

TEST_F(HomeManagerTest, AfterLoadingWithoutAHolidayBundleThePartnerPopupIsTried) {
    LoadHome();
    EXPECT_EQ(calls, (std::vector<std::string>{"holiday:launch", "partner"}));
}

TEST_F(HomeManagerTest, ReturningHomeChoosesByWonLevels) {
    struct Case {
        const char* name;
        int won;
        bool pending, holiday;
        std::vector<std::string> calls;
        int countAfter;
    } cases[] = {
        {"one win, a pending partner popup", 1, true, true, {"pending"}, 1},
        {"one win: the holiday bundle is not tried", 1, false, true, {"pending", "partner"}, 1},
        {"two wins: the holiday bundle opens, count restarts", 2, false, true, {"pending", "holiday:after2"}, 0},
        {"two wins, no bundle: partner, count kept", 2, false, false, {"pending", "holiday:after2", "partner"}, 2},
        {"three wins, a pending partner popup first", 3, true, true, {"pending"}, 3},
    };
    LoadHome();
    for (const Case& c : cases) {
        // The panel has to be closed first so that opening it is a new return home. The count and
        // both answers are set in between, as the popups are chosen during the opening.
        home->CloseHomePanel();
        calls.clear();
        HomeManager::completeLevelCount = c.won;
        pendingOpens = c.pending;
        holidayOpens = c.holiday;
        home->OpenHomePanel(false);
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(HomeManager::completeLevelCount, c.countAfter) << c.name;
    }
}

TEST_F(HomeManagerTest, GuideWinsAreNotCounted) {
    DataManager& data = DataManager::Instance();
    // The count looks at the current game mode in DataManager, so no scene is needed. A guide win
    // leaves it at 0, and one win in each of the three other modes makes 3.
    data.GameMode = MapManager::GameMode::GUIDE;
    HomeManager::IncCompleteLevelCount();
    EXPECT_EQ(HomeManager::completeLevelCount, 0);
    for (auto mode : {MapManager::GameMode::CLASSIC, MapManager::GameMode::CHALLENGE, MapManager::GameMode::ADVENTURE}) {
        data.GameMode = mode;
        HomeManager::IncCompleteLevelCount();
    }
    EXPECT_EQ(HomeManager::completeLevelCount, 3);
}

TEST_F(HomeManagerTest, PlayStartsTheClassicLevelAndClosesHome) {
    LoadHome();
    DataManager& data = DataManager::Instance();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/BUT_Classic"));
    EXPECT_FALSE(home->IsHomePanelShown());
    EXPECT_EQ(data.GameMode, MapManager::GameMode::CLASSIC);
    // Containers on the play scene show that a level was really built, not just that the panel
    // went away.
    EXPECT_FALSE(ScenePlayManager::Instance()->Containers().empty());
}

TEST_F(HomeManagerTest, NoLivesLeftGatesBothPlayButtonsOnlyWhileLivesAreOn) {
    DataManager& data = DataManager::Instance();
    // The switch and the empty hearts are set before loading so that the panel finds them on its
    // first showing.
    data.RemoteConfigData().life_system_enable = true;
    data.SetLiveHeartNum(0);
    LoadHome();
    EXPECT_TRUE(ShownSelf("Canvas/IMG_Home/IMG_Hearts"));
    EXPECT_EQ(ctrl->liveHeartNumText->text(), "0");
    EXPECT_TRUE(ctrl->liveHeartAddButton->interactable()) << "lives below the most: refill offered";
    ctrl->isAdventureButtonActive = true;  // as if an event ran: the gate is what stops it
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/BUT_Classic"));
    EXPECT_TRUE(home->IsHomePanelShown());
    ASSERT_TRUE(TestInput::Find("Canvas/IMG_LifeRefill")->activeSelf()) << "the refill popup opens above home";
    Step(30);
    // The refill popup lies above home, so it is closed before the adventure button is tried.
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LifeRefill/IMG_Panel/BUT_Exit"));
    Step(30);
    // Calls the handler directly, so the result comes from the check inside it and not from the
    // state of the button object.
    ctrl->OnAdventureButtonClicked();
    EXPECT_TRUE(home->IsHomePanelShown());
    // The test accepts the refill popup either way here and closes it if it is up. What matters is
    // that home stays open and that no level has started.
    if (TestInput::Find("Canvas/IMG_LifeRefill")->activeSelf()) {
        Step(30);
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LifeRefill/IMG_Panel/BUT_Exit"));
        Step(30);
    }
    EXPECT_TRUE(ScenePlayManager::Instance()->Containers().empty()) << "nothing started";

    // Lives switched off: the box is hidden and nothing is gated.
    home->CloseHomePanel();
    // Changed while the panel is closed, so the next opening has to read it. The hearts are still
    // 0, which shows that the switch alone lifts the gate.
    data.RemoteConfigData().life_system_enable = false;
    home->OpenHomePanel(false);
    EXPECT_FALSE(ShownSelf("Canvas/IMG_Home/IMG_Hearts"));
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/BUT_Classic"));
    EXPECT_FALSE(home->IsHomePanelShown());
}

TEST_F(HomeManagerTest, LivesBoxReadsTheLivesRules) {
    DataManager& data = DataManager::Instance();
    data.RemoteConfigData().life_system_enable = true;
    LoadHome();
    // The cases below expect "Asyncing" in place of a countdown, which holds only while the time
    // is not trusted.
    ASSERT_FALSE(LifeSystemDataManager::IsTrustedTimeReady()) << "no synchronisation has run";
    struct Case {
        const char* name;
        int saved;
        const char* num;
        const char* time;
        bool addOffered;
        bool gated;
    } cases[] = {
        {"full", 5, "5", "Full", false, false},
        {"one spent, time not trusted", 4, "4", "Asyncing", true, false},
        {"none left", 0, "0", "Asyncing", true, true},
        {"damaged above the most", 9, "5", "Full", false, false},
        {"damaged below 0 reads as none left", -2, "0", "Asyncing", true, true},
    };
    for (const Case& c : cases) {
        data.SetLiveHeartNum(c.saved);
        ctrl->RefreshLifeSystem();
        EXPECT_EQ(ctrl->liveHeartNumText->text(), c.num) << c.name;
        EXPECT_EQ(ctrl->liveHeartTimeText->text(), c.time) << c.name;
        EXPECT_EQ(ctrl->liveHeartAddButton->interactable(), c.addOffered) << c.name;
        // Play either closes the panel or leaves it open, so its state afterwards tells whether
        // the gate held.
        ctrl->OnClassicButtonClicked();
        EXPECT_EQ(home->IsHomePanelShown(), c.gated) << c.name;
        // A case that was let through has closed home, and the next one needs it open again.
        if (!home->IsHomePanelShown()) home->OpenHomePanel(false);
    }
}

TEST_F(HomeManagerTest, RemoveAdsButtonFollowsTheNoAdsState) {
    LoadHome();
    DataManager& data = DataManager::Instance();
    struct Case {
        const char* type;
        bool shown;
    } cases[] = {{"NonConsumable", false}, {"", true}, {"legacy", false}, {"Consumable", true}, {"consumable", false}};
    for (const Case& c : cases) {
        data.SetNoForcedAdsPurchaseType(c.type);
        // No frame is stepped between the change and this check, so the button must follow the
        // change at once and not on a tick.
        EXPECT_EQ(ShownSelf("Canvas/IMG_Home/IMG_ShopRow/BUT_RemoveAds"), c.shown) << '"' << c.type << '"';
    }
    // Hidden, the panel no longer follows; shown again, it reads the state afresh.
    home->CloseHomePanel();
    data.SetNoForcedAdsPurchaseType("");
    // Reads the button's own flag, because with the panel closed the hierarchy check would be
    // false anyway. The flag is still off from the last case, although the new state would show
    // the button.
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_Home/IMG_ShopRow/BUT_RemoveAds")->activeSelf());
    home->OpenHomePanel(false);
    EXPECT_TRUE(ShownSelf("Canvas/IMG_Home/IMG_ShopRow/BUT_RemoveAds"));
}

TEST_F(HomeManagerTest, LabelsFollowTheTickWhileShown) {
    LoadHome();
    DataManager& data = DataManager::Instance();
    data.SetDiamond(77);
    EXPECT_EQ(ctrl->coinText->text(), "0");
    // Three steps of 0.1 s make 0.3 s, enough for one tick of 0.2 s; until then the label keeps
    // the old value.
    Step(3, 0.1);  // a 200 ms tick passes
    EXPECT_EQ(ctrl->coinText->text(), "77");
    home->CloseHomePanel();
    data.SetDiamond(5);
    // Half a second covers two ticks, so an unchanged label means that the hidden panel really
    // skipped them.
    Step(5, 0.1);
    EXPECT_EQ(ctrl->coinText->text(), "77") << "no refresh on a hidden panel";
}

TEST_F(HomeManagerTest, ClassicProgressAimsAtTheFirstListedEventNotYetUnlocked) {
    LoadHome();
    DataManager& data = DataManager::Instance();
    AdventureDataManager& adv = AdventureDataManager::Instance();
    // Not sorted by unlock level: the target is the first in list order above the levels won.
    adv.adventureEventConfigList = {{{{9}}, 10}, {{{9}}, 30}, {{{9}}, 20}};
    // The list alone is not enough; the refresh makes the adventure data take the new
    // configuration into account.
    adv.RefreshAdventureData();
    ProgressBarCtrl* bar = ctrl->classicProgressBarCtrl.Get();
    struct Case {
        int classicLevel;
        bool shown;
        const char* text;
        float fill;
    } cases[] = {
        {1, true, "0/10", 0.f},     // nothing won yet
        {10, true, "9/10", 0.9f},   // one short of the first unlock
        {11, true, "10/30", 1.f / 3.f},  // 10 won reaches 10: the next listed above is 30, not 20
        {30, true, "29/30", 29.f / 30.f},
        {31, false, nullptr, 0},    // 30 won: every event unlocked
        {45, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        data.SetClassicLevel(c.classicLevel);
        ctrl->SetClassicProgress();
        EXPECT_EQ(bar->gameObject()->activeSelf(), c.shown) << "classic level " << c.classicLevel;
        // A hidden bar has no expected text, and comparing with the null pointer in the table must
        // be avoided.
        if (!c.shown) continue;
        EXPECT_EQ(bar->progressText->text(), c.text) << "classic level " << c.classicLevel;
        EXPECT_FLOAT_EQ(bar->fillImage->fillAmount(), c.fill) << "classic level " << c.classicLevel;
    }
    // Shown again after a win, the panel reads the new count by itself.
    home->CloseHomePanel();
    // Level 5 means 4 won. The refresh method is not called this time, so the new text must come
    // from opening the panel.
    data.SetClassicLevel(5);
    home->OpenHomePanel(false);
    EXPECT_TRUE(bar->gameObject()->activeSelf());
    EXPECT_EQ(bar->progressText->text(), "4/10");
}

TEST_F(HomeManagerTest, AdventureBarShowsTheRunningEventsWonLevels) {
    LoadHome();
    DataManager& data = DataManager::Instance();
    AdventureDataManager& adv = AdventureDataManager::Instance();
    // Stages of 9, 16 and 25 levels.
    adv.adventureEventConfigList = {{{{9}, {16}, {25}}, 10}};
    ProgressBarCtrl* bar = ctrl->adventureProgressBarCtrl.Get();
    struct Case {
        const char* name;
        int stage;
        std::vector<int> won;  // pieces won in the current stage
        const char* text;
    } cases[] = {
        {"first stage, none won", 1, {}, "0/50"},
        {"first stage, two won", 1, {3, 7}, "2/50"},
        {"second stage: the first stage counts whole", 2, {1, 4}, "11/50"},
        {"third stage", 3, {2}, "26/50"},
        {"played through", -1, {}, "50/50"},
        {"played through, a stale list is not counted", -1, {1, 2, 3}, "50/50"},
    };
    for (const Case& c : cases) {
        data.SetAdventureEvent(1);
        data.SetAdventureLevelList(c.won);
        data.SetAdventureStage(c.stage);
        // Comes after event, list and stage are all set, so that it sees one complete state and
        // not a mixture of two cases.
        adv.RefreshAdventureData();
        ctrl->SetAdventureProgress();
        EXPECT_EQ(bar->progressText->text(), c.text) << c.name;
    }
    // A running event reaches the bar when the panel is shown.
    home->CloseHomePanel();
    data.SetAdventureLevelList({5});
    data.SetAdventureStage(2);
    adv.RefreshAdventureData();
    home->OpenHomePanel(false);
    EXPECT_TRUE(ctrl->isAdventureButtonActive);
    EXPECT_TRUE(bar->gameObject()->activeSelf());
    // Nine from the first stage and one from the second make 10 of 50, a fill of 0.2.
    EXPECT_EQ(bar->progressText->text(), "10/50");
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount(), 0.2f);

    // Without a running event the bar keeps what it showed.
    data.SetAdventureEvent(0);
    adv.RefreshAdventureData();
    ASSERT_EQ(adv.CurrentConfig(), nullptr);
    ctrl->SetAdventureProgress();
    EXPECT_EQ(bar->progressText->text(), "10/50");
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount(), 0.2f);
}

TEST_F(HomeManagerTest, GreyedAdventureButtonStartsNothing) {
    LoadHome();
    EXPECT_FALSE(ctrl->isAdventureButtonActive) << "no event runs";
    EXPECT_TRUE(ctrl->adventureLockIcon->activeSelf());
    EXPECT_FLOAT_EQ(ctrl->adventureButtonImage->color().a, 0.8f);
    // The handler is called directly, so it must refuse by itself and not rely on the button being
    // out of reach.
    ctrl->OnAdventureButtonClicked();
    EXPECT_TRUE(home->IsHomePanelShown());
}

TEST_F(HomeManagerTest, AdventureButtonKeepsItsOwnLookAndGreysIt) {
    LoadHome();
    DataManager& data = DataManager::Instance();
    AdventureDataManager& adv = AdventureDataManager::Instance();
    engine::Image* image = ctrl->adventureButtonImage.Get();
    engine::Text* title = ctrl->adventureTitleText.Get();
    // Copied by value while the button is still greyed, because the refresh below changes the
    // colours on the same objects.
    const engine::Color greyedImage = image->color(), greyedTitle = title->color();

    data.SetAdventureEvent(1);
    data.SetAdventureLevelList({});
    data.SetAdventureStage(1);
    adv.RefreshAdventureData();
    // Called directly, so the test does not have to wait for a tick or reopen the panel.
    ctrl->RefreshAdventureButtonState();
    ASSERT_TRUE(ctrl->isAdventureButtonActive);
    const engine::Color active = image->color();
    EXPECT_NE(active, engine::Color::white()) << "the button keeps its own colour, the title stays readable on it";
    EXPECT_EQ(title->color(), engine::Color::white());
    EXPECT_FALSE(ctrl->adventureLockIcon->activeSelf());
    EXPECT_TRUE(ctrl->adventureProgressBarCtrl->gameObject()->activeSelf());
    EXPECT_TRUE(ctrl->adventureLeftTimeRootObj->activeSelf());
    // Walks the four colour channels through member pointers. Greying multiplies each one by 0.8,
    // alpha included; the title is white when active, so its greyed channels are plain 0.8.
    for (float engine::Color::*ch : {&engine::Color::r, &engine::Color::g, &engine::Color::b, &engine::Color::a}) {
        EXPECT_FLOAT_EQ(greyedImage.*ch, active.*ch * 0.8f);
        EXPECT_FLOAT_EQ(greyedTitle.*ch, 0.8f);
    }
}

TEST_F(HomeManagerTest, EventThatEndedWhileAwayEndsAsHomeShowsAndGreysTheButtonAtOnce) {
    LoadHome();
    // The expiry tests need a trusted clock, and the steps after this give the synchronisation
    // time to finish.
    TimerManager::Instance().StartSyncWithServer("Test");
    Step(3);
    ASSERT_TRUE(AdventureDataManager::IsClockTrusted());
    DataManager& data = DataManager::Instance();
    AdventureDataManager& adv = AdventureDataManager::Instance();
    // Closed before the end time is set, so that the expiry is found by opening the panel and not
    // by a tick in between.
    home->CloseHomePanel();
    data.SetAdventureEndTime(TimerManager::Instance().CurrentTime() - engine::TimeSpan::FromMinutes(1));
    data.SetAdventureEvent(1);
    data.SetAdventureLevelList({2});
    data.SetAdventureStage(1);
    adv.RefreshAdventureData();
    // The end time has passed, yet refreshing the data alone does not end the event; that is left
    // to the opening below.
    ASSERT_TRUE(adv.IsAdventureValid());

    home->OpenHomePanel(false);
    // Ending the event stores stage -1, the same value as an event played through.
    EXPECT_EQ(data.AdventureStage(), -1);
    AdventureManager* manager = AdventureManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->adventureExpirePanel->activeSelf()) << "the expiry popup";
    // No frame has been stepped since the opening, so the event must be ended before the button
    // state is worked out.
    EXPECT_FALSE(ctrl->isAdventureButtonActive) << "greyed as the panel shows, not one tick later";
    EXPECT_TRUE(ctrl->adventureLockIcon->activeSelf());
}

TEST_F(HomeManagerTest, EventEndingWhileHomeShowsOpensItsExpiryPopupOnATick) {
    LoadHome();
    TimerManager::Instance().StartSyncWithServer("Test");
    Step(3);
    ASSERT_TRUE(AdventureDataManager::IsClockTrusted());
    DataManager& data = DataManager::Instance();
    home->CloseHomePanel();
    // Two seconds ahead, so the event is still running when the panel opens and must end while it
    // shows.
    data.SetAdventureEndTime(TimerManager::Instance().CurrentTime() + engine::TimeSpan::FromSeconds(2));
    data.SetAdventureEvent(1);
    data.SetAdventureLevelList({2});
    data.SetAdventureStage(1);
    AdventureDataManager::Instance().RefreshAdventureData();
    home->OpenHomePanel(false);
    AdventureManager* manager = AdventureManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->adventureExpirePanel->activeSelf());
    // Allows up to 50 steps of 0.1 s, 5 s in all, for an end that is 2 s away, and stops at the
    // first frame with the popup. The limit keeps the test from hanging if it never appears.
    for (int i = 0; i < 50 && !manager->adventureExpirePanel->activeSelf(); ++i) Step(1, 0.1);
    EXPECT_TRUE(manager->adventureExpirePanel->activeSelf()) << "the expiry popup, while the home panel shows";
    EXPECT_EQ(data.AdventureStage(), -1);
}

TEST_F(HomeManagerTest, LayoutItemRootIsTheChildOfTheLayoutGroup) {
    LoadHome();
    engine::GameObject* store = TestInput::Find("Canvas/IMG_Home/IMG_ShopRow/BUT_Store");
    engine::GameObject* label = TestInput::Find("Canvas/IMG_Home/IMG_ShopRow/BUT_Store/TEXT_Label");
    // The search goes up from the label until it reaches an object whose parent is the layout
    // group. The store button is already that object, so it returns itself.
    EXPECT_EQ(HomePanelCtrl::FindLayoutItemRoot(label), store);
    EXPECT_EQ(HomePanelCtrl::FindLayoutItemRoot(store), store);
    engine::GameObject* title = TestInput::Find("Canvas/IMG_Home/TEXT_Title");
    EXPECT_EQ(HomePanelCtrl::FindLayoutItemRoot(title), title) << "no layout group above: itself";
}

// ---------------------------------------------------------------- splash

class SplashTest : public ShellTest {
protected:
    static std::string ActiveName() {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        // With no active scene it returns an empty name, so the waiting loop can compare without a
        // null check.
        return s ? s->name() : "";
    }
};

TEST_F(SplashTest, LogosFadeInHoldFadeOutThenThePlaySceneLoads) {
    // Both scenes are registered before the first is loaded, because the splash goes on to the
    // play scene by itself and scenes are found by name.
    engine::SceneManager::RegisterScene(ShellScenes::kSplashSceneName, ShellScenes::BuildSplashScene);
    engine::SceneManager::RegisterScene(PlayScene::kSceneName, PlayScene::Build);
    engine::SceneManager::LoadScene(ShellScenes::kSplashSceneName);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    engine::GameObject* logo = TestInput::Find("Canvas/IMG_GameLogo");
    ASSERT_NE(logo, nullptr);
    // Reads through a pointer into the splash scene, so it may be called only while that scene is
    // active.
    auto alpha = [logo] { return logo->GetComponent<engine::Image>()->color().a; };
    const double dt = 0.05;
    Step(1, dt);
    EXPECT_FLOAT_EQ(alpha(), 0.f);
    Step(2, dt);  // the 0.1 s delay has passed on this frame: the first fade step
    EXPECT_GT(alpha(), 0.f);
    EXPECT_LT(alpha(), 0.2f);
    Step(12, dt);
    // Fifteen frames make 0.75 s, past the end of the fade-in at 0.1 + 0.4 = 0.5 s.
    EXPECT_FLOAT_EQ(alpha(), 1.f);
    Step(14, dt);  // holding until 0.1 + 0.4 + 1 s
    // At 29 frames, 1.45 s, the logo is still full, just before the hold ends at 1.5 s.
    EXPECT_FLOAT_EQ(alpha(), 1.f);
    float last = 1;
    int frames = 0;
    while (ActiveName() != PlayScene::kSceneName && frames < 100) {
        Step(1, dt);
        ++frames;
        // The step may just have switched scenes, and then the logo is gone and its alpha must not
        // be read.
        if (ActiveName() == ShellScenes::kSplashSceneName) {
            // The alpha may stay equal from one frame to the next but must not rise again.
            EXPECT_LE(alpha(), last);
            last = alpha();
        }
    }
    EXPECT_EQ(ActiveName(), PlayScene::kSceneName);
    EXPECT_LT(frames, 20) << "0.5 s of fade at 0.05 s a frame, then the load";
    EXPECT_NE(LoadingManager::Instance(), nullptr);
}

}  // namespace

namespace {

// The store openers the screens call send their analytics with the placement constants, once each.
TEST_F(HomeManagerTest, StoreOpenersSendTheirPlacements) {
    LoadHome();
    // Cleared after loading, so that only events from the calls below are compared.
    ClearEvents();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Home/IMG_ShopRow/BUT_Store"));
    IAPStoreManager* store = IAPStoreManager::instance();
    ASSERT_NE(store, nullptr);
    store->OnIapStorePanelOpenFromNormalButton();
    store->OnIapStorePanelOpenFromCoinAddButton();  // no placement: no redirect event
    store->OnIapStorePanelCloseButtonClicked();      // the store covers every popup while it is up
    // With no diamonds the refill cannot be paid for, which is what sends the player on to the
    // shop.
    DataManager::Instance().SetDiamond(0);
    DataManager::Instance().RemoteConfigData().life_system_enable = true;
    // Two hearts are below the full five, so the refill popup has something to offer.
    DataManager::Instance().SetLiveHeartNum(2);
    LifeSystemManager* lives = LifeSystemManager::Instance();
    lives->OpenHeartRefillPopup(true);
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LifeRefill/IMG_Panel/BUT_Refill")) << "above the home panel";
    SkipTicketManager::Instance()->OnSkipTicketPurchaseRemindShopButtonClicked();
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& e : Events()) {
        const std::string name = e.value("name", "");
        // Other events may lie in between and are skipped. The placement is read only for the two
        // shop events.
        if (name == "shop_button_tap" || name == "shop_redirect") sent.emplace_back(name, Param(e, "tap_placement").get<std::string>());
    }
    // Compared as a list, so order and number both count: an event sent twice, or one from the
    // coin button, would fail. The first line comes from the click on the store button, the second
    // from the normal-button opener.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"shop_button_tap", "home_shop_button"},
        {"shop_button_tap", "play_shop_button"},
        {"shop_redirect", "refill_life_popup"},
        {"shop_redirect", "skip_ticket_purchase_popup"},
    };
    EXPECT_EQ(sent, expected);
}

}  // namespace
