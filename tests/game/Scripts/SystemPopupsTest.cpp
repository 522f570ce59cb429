/*
 * Works the popups around the game as a player would: the network popup, the update check, the
 * rating question and the settings. The fixture loads the play scene with the internet present,
 * then a test changes one input (reachability, a synchronisation's answer, the remote
 * configuration or the level), presses buttons by their path in the canvas and reads the popup's
 * state and the saved data. The network popup has two states that exclude each other, polling
 * while closed and waiting for the internet while open, and a failed synchronisation replaces the
 * waiting with a Retry button. Reachability and the application's version belong to the engine and
 * outlive a scene, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/InAppUpdateManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/NetworkManager.h"
#include "Scripts/Rate.h"
#include "Scripts/SettingCtrl.h"
#include "Scripts/ShareCtrl.h"
#include "Scripts/StoreOpener.h"
#include "Scripts/TimerManager.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/TestInput.h"
#include "services/Haptics.h"
#include "services/ShareSheet.h"
#include "support/DriverAccess.h"
#include "support/ShellFixture.h"

using engine::ui::TestInput;

namespace {

class SystemPopupsTest : public ShellTest {
protected:
    // Reachability is set before the scene loads, so that the network popup starts with the
    // internet present. Loading takes 9 frames of 0.1 s, and the 3 s poll is reckoned with these
    // 0.9 s already gone; a change in that count shifts the timings of the offline tests.
    void SetUp() override {
        ShellTest::SetUp();
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        gate = OpenGate();
        Load();
        // Loading done (the guide runs): nothing covers the popups' buttons.
        ASSERT_EQ(UntilLoaded(0.1), 9);
        net = NetworkManager::Instance();
        ASSERT_NE(net, nullptr);
    }
    // Reachability is engine state, not scene state: a test that ended offline would otherwise
    // hand that on to the next one.
    void TearDown() override {
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        ShellTest::TearDown();
    }
    // Coming back uses carrier data while SetUp uses a local network, so the popup is also tried
    // with a kind of connection it did not start with.
    static void Offline(bool off) {
        engine::Application::SetInternetReachability(off ? engine::NetworkReachability::NotReachable
                                                         : engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    }
    // A synchronisation that starts and fails at once.
    static void FailedSync() {
        // The synchronisation is started first, so that the error answers one that is really in
        // progress.
        TimerManager& t = TimerManager::Instance();
        t.StartSyncWithServer("test");
        t.OnSyncError("offline");
    }
    // The gear sits on the play screen, which the guide hides: press it through its handler.
    static void OpenSettings() {
        SettingCtrl* ctrl = TestInput::Find("Canvas")->GetComponent<SettingCtrl>();
        // A failed ASSERT in a helper leaves the helper alone, not the test that called it. The
        // caller then goes on and fails at its next button press.
        ASSERT_NE(ctrl, nullptr);
        ctrl->EnterSettingPanel();
        ASSERT_TRUE(ctrl->IsPanelShown());
    }
    // Belongs to the loaded scene. After another Load() it has to be fetched again from
    // Instance().
    NetworkManager* net = nullptr;
};

// ---------------------------------------------------------------- network popup

TEST_F(SystemPopupsTest, LostInternetShowsTheWaitingFormWithinThreeSecondsAndItsReturnClosesIt) {
    Offline(true);
    // 0.9 s of loading and 20 steps of 0.1 s make 2.9 s, just short of the first test at 3 s; the
    // next two steps bring it to 3.1 s.
    Step(20, 0.1);  // the poll's first test is 3 s after the first frame (0.9 s have run)
    EXPECT_FALSE(net->IsPanelShown());
    Step(2, 0.1);
    ASSERT_TRUE(net->IsPanelShown());
    EXPECT_FALSE(net->IsRetryOn());
    EXPECT_FALSE(net->enablePairObj->activeSelf());
    EXPECT_TRUE(net->disablePairObj->activeSelf());
    // Opening swaps the two routines: the poll stops and the wait for the internet starts. The
    // close swaps them back, as the end of this test checks; with both running the popup could be
    // opened and closed by turns.
    EXPECT_FALSE(net->IsPolling());
    EXPECT_TRUE(net->IsWaitingForReachability());
    Step(20, 0.1);
    EXPECT_TRUE(net->IsPanelShown()) << "still offline";
    Offline(false);
    Step(5, 0.1);
    EXPECT_FALSE(net->IsPanelShown()) << "closed within 0.5 s";
    EXPECT_TRUE(net->IsPolling()) << "the poll starts again";
    EXPECT_FALSE(net->IsWaitingForReachability());
}

TEST_F(SystemPopupsTest, FailedSynchronisationTurnsTheWaitingFormIntoRetryAndOnlySuccessClosesIt) {
    Offline(true);
    // 0.9 s and 2.5 s make 3.4 s, past the poll's first test, so the waiting form is open before
    // the synchronisation fails.
    Step(25, 0.1);
    ASSERT_TRUE(net->IsPanelShown());
    FailedSync();
    EXPECT_TRUE(net->IsRetryOn());
    EXPECT_TRUE(net->enablePairObj->activeSelf());
    EXPECT_FALSE(net->IsWaitingForReachability()) << "the 0.5 s wait stopped";
    EXPECT_FALSE(net->IsPolling());
    Offline(false);
    // Two seconds are four times the 0.5 s wait, so a wait still running would have closed the
    // popup by now.
    Step(20, 0.1);
    EXPECT_TRUE(net->IsPanelShown()) << "the internet's return no longer closes it";
}

TEST_F(SystemPopupsTest, RetryStaysOffUntilTheAnswerAndOneSuccessClosesOnce) {
    // The device is online here: a failed synchronisation opens the popup by itself, straight in
    // its Retry form.
    FailedSync();
    ASSERT_TRUE(net->IsPanelShown());
    TimerManager& timer = TimerManager::Instance();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_NetworkError/IMG_Panel/BUT_Retry"));
    // The button goes off with the press, so a second synchronisation cannot be started while the
    // first is unanswered. The error brings it back, the success closes the popup.
    EXPECT_FALSE(net->IsRetryOn());
    EXPECT_TRUE(timer.IsInSync()) << "\"Network Retry\" started";
    timer.OnSyncError("offline");
    EXPECT_TRUE(net->IsRetryOn());
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_NetworkError/IMG_Panel/BUT_Retry"));
    ASSERT_TRUE(timer.IsInSync());
    // The answer is a server time in Unix milliseconds; the local time serves, as this test looks
    // at the popup and not at the clock.
    timer.OnSyncSuccess(TimerManager::LocalTimeToUnixTimeMilliseconds());
    EXPECT_FALSE(net->IsPanelShown());
    EXPECT_TRUE(net->IsPolling());
    // The close was subscribed once: a second success finds nothing to run.
    FailedSync();
    ASSERT_TRUE(net->IsPanelShown());
    // This synchronisation is not begun by the Retry button, so its success must leave the popup
    // open.
    timer.StartSyncWithServer("other");
    timer.OnSyncSuccess(TimerManager::LocalTimeToUnixTimeMilliseconds());
    EXPECT_TRUE(net->IsPanelShown()) << "Retry not pressed: only a retried success closes it";
}

// A network popup that starts while the clock's last synchronisation stands failed opens at once,
// in its Retry form.
TEST_F(SystemPopupsTest, APopupStartingAfterAFailedSynchronisationOpensAtOnce) {
    // The failure is kept by TimerManager, which carries it over the second Load(). The popup of
    // the new scene reads it at its start, without a new error being reported.
    FailedSync();
    ASSERT_TRUE(net->IsPanelShown());
    Load();  // the play scene again: its network popup starts with the clock failed
    Step(1, 0.1);
    net = NetworkManager::Instance();
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(net->IsPanelShown());
    EXPECT_TRUE(net->IsRetryOn());
}

// ---------------------------------------------------------------- update check

TEST(InAppUpdateVersionTest, ComparesFourPartsWithUnreadablePiecesAsZero) {
    struct Case {
        const char *current, *target;
        bool lower;
    } cases[] = {
        {"1.0.9", "1.0.10", true},   {"1.2", "1.10", true},      {"1.2.0.0", "1.2", false}, {"1.2", "1.2.0.0", false},
        {"1.2.9", "1.3", true},      {"2.0", "1.9.9.9", false},  {"1.2.x", "1.2.1", true},  {"1.2.1", "1.2.x", false},
        {"", "1.0", true},           {"1.0", "", false},         {"1..3", "1.0.4", true},   {"1.0.0.1", "1.0.0.1.5", false},
        {"99999999999999.1", "0.2", true},  // an overflowing piece counts as 0
        {" 1 . 3", "1.2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InAppUpdateManager::IsVersionLower(c.current, c.target, 4), c.lower) << c.current << " vs " << c.target;
    // The result has exactly the asked number of parts, filled up with zeros. A negative piece is
    // readable and is kept as -1, not turned into 0.
    EXPECT_EQ(InAppUpdateManager::VersionParse("3.-1.7", 4), (std::vector<int>{3, -1, 7, 0}));
    EXPECT_EQ(InAppUpdateManager::VersionParse("   ", 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(SystemPopupsTest, UpdatePopupFormsFollowThePriority) {
    // The popup needs a target above the running version and a priority of at least 0. Priorities
    // 0 and 2 give the form that can be put off, 4 the forced one. The last row shows that a high
    // priority of 5 does not help when the target is older, and an empty target asks for nothing.
    struct Case {
        const char *app, *target;
        int priority;
        bool shown, forced;
    } cases[] = {
        {"1.0.9", "1.0.10", 2, true, false}, {"1.0.9", "1.0.10", 4, true, true}, {"1.0.9", "1.0.10", 0, true, false},
        {"1.0.9", "1.0.10", -1, false, false}, {"1.0.9", "", 2, false, false},   {"2.0", "1.9.9.9", 5, false, false},
    };
    InAppUpdateManager& m = InAppUpdateManager::Instance();
    RemoteConfigData& rc = DataManager::Instance().RemoteConfigData();
    // Kept because the loop overwrites the engine's version, which later tests would otherwise
    // see.
    const std::string appVersion = engine::Application::version();
    for (const Case& c : cases) {
        // Closed before each row: a panel left open by the row before would make a check that
        // shows nothing look like one that opened it.
        m.updatePanel->SetActive(false);
        engine::Application::SetVersion(c.app);
        rc.in_app_update_android_version = c.target;
        rc.in_app_update_android_priority = c.priority;
        rc.in_app_update_android_info = "Please update";
        m.CheckVerstion();
        EXPECT_EQ(m.IsPanelShown(), c.shown) << c.app << " " << c.target << " P" << c.priority;
        // A row that opens nothing leaves the forms and the text as an earlier row set them, so
        // there is nothing to compare.
        if (!c.shown) continue;
        EXPECT_EQ(m.forceButtonList->activeSelf(), c.forced);
        EXPECT_EQ(m.flexibleButtonList->activeSelf(), !c.forced);
        EXPECT_EQ(m.exitButton->gameObject()->activeSelf(), !c.forced);
        EXPECT_EQ(m.updateInfo->text(), "Please update");
    }
    engine::Application::SetVersion(appVersion);
}

TEST_F(SystemPopupsTest, UpdateOpensTheStoreAndStaysWhileLaterCloses) {
    // Refusing the intents drives the opener through its whole chain: first the store application
    // by its package, then an intent without a package, and last the web address. The size of 2
    // shows that neither intent is tried again.
    std::vector<StoreOpener::Intent> intents;
    StoreOpener::startActivity = [&intents](const StoreOpener::Intent& i) {
        intents.push_back(i);
        return false;  // no store app, nor any other
    };
    InAppUpdateManager& m = InAppUpdateManager::Instance();
    m.OpenUpdatePanel(false, "");
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_InAppUpdate/IMG_Panel/IMG_Flexible/BUT_Update"));
    EXPECT_TRUE(m.IsPanelShown());
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(intents[0].targetPackage, "com.android.vending");
    EXPECT_EQ(intents[0].data, "market://details?id=" + std::string(StoreOpener::GAME_PACKAGE));
    EXPECT_EQ(intents[1].targetPackage, "") << "then any app that opens store addresses";
    EXPECT_EQ(engine::Application::OpenedUrls().back(), StoreOpener::WebAddress(StoreOpener::GAME_PACKAGE));
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_InAppUpdate/IMG_Panel/IMG_Flexible/BUT_Later"));
    EXPECT_FALSE(m.IsPanelShown());
}

// ---------------------------------------------------------------- rating

TEST_F(SystemPopupsTest, RatingIsOfferedFromLevelTenAndLaterPostponesByTen) {
    DataManager& data = DataManager::Instance();
    // The test sets the classic level, so the mode has to be classic for the question to go by it.
    data.GameMode = MapManager::GameMode::CLASSIC;
    Rate* rate = Rate::Instance();
    data.SetClassicLevel(9);
    EXPECT_FALSE(Rate::CheckRateStatus());
    data.SetClassicLevel(10);
    ASSERT_TRUE(Rate::CheckRateStatus());
    EXPECT_TRUE(rate->panelRate->activeSelf());
    EXPECT_FALSE(rate->rateButton->interactable()) << "no star chosen yet";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Rate/IMG_Panel/BUT_Later"));
    // Later moves the level from which the question is asked from 10 to 20, which is why 19 is
    // refused and 20 accepted below.
    EXPECT_EQ(data.RateLevel(), 20);
    EXPECT_FALSE(rate->panelRate->activeSelf());
    data.SetClassicLevel(19);
    EXPECT_FALSE(Rate::CheckRateStatus());
    data.SetClassicLevel(20);
    EXPECT_TRUE(Rate::CheckRateStatus());
}

TEST_F(SystemPopupsTest, StarsLightUpToTheChoiceAndRatingEndsTheQuestion) {
    DataManager& data = DataManager::Instance();
    data.SetClassicLevel(12);
    Rate* rate = Rate::Instance();
    // 3 and 5 stand on the two sides of the rule that fewer than five stars open a second panel
    // after the rating.
    for (int stars : {3, 5}) {
        // The pass before ended with -1, which stops the question for good; the level is put back
        // so that it can be asked again.
        data.SetRateLevel(10);
        ASSERT_TRUE(Rate::CheckRateStatus());
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Rate/IMG_Panel/BUT_Star" + std::to_string(stars)));
        EXPECT_EQ(rate->RateValue(), stars);
        // With 3 stars the images 0, 1 and 2 are lit and 3 and 4 are off.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rate->starList[i]->sprite(), i < stars ? "star" : "star_off") << i;
        rate->SetRateValue(7);  // ignored
        EXPECT_EQ(rate->RateValue(), stars);
        ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Rate/IMG_Panel/BUT_Rate"));
        EXPECT_EQ(data.RateLevel(), -1);
        EXPECT_FALSE(rate->panelRate->activeSelf()) << "closed whatever the store did";
        EXPECT_EQ(rate->panelRateAfter->activeSelf(), stars < 5);
        if (stars < 5) {
            ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_RateAfter/IMG_Panel/BUT_Continue"));
        }
        EXPECT_FALSE(rate->panelRateAfter->activeSelf());
        EXPECT_FALSE(Rate::CheckRateStatus());
    }
}

// ---------------------------------------------------------------- settings

TEST_F(SystemPopupsTest, TogglesPersistAndReachTheAudioManager) {
    OpenSettings();
    engine::AudioLog::Clear();
    DataManager& data = DataManager::Instance();
    auto* audio = &AudioManager::Instance();
    // The play scene's manager carries no music source of its own: give it one to follow.
    if (!audio->audioSource) audio->audioSource = audio->gameObject()->AddComponent<engine::AudioSource>();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Sound"));
    EXPECT_FALSE(data.AudioEnable());
    // The stored value is the reverse of its name: 1 means switched off and 0 switched on. The
    // default of -1 makes a key that was not written fail the check as well.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("AudioEnable", -1), 1);
    EXPECT_EQ(TestInput::Find("Canvas/IMG_Setting/IMG_Panel/BUT_Sound")->GetComponent<engine::Image>()->sprite(), audio->SoundOffSprite);
    // The log was emptied after the settings were opened, so a click sound played before the
    // switch took effect would show up here.
    EXPECT_TRUE(engine::AudioLog::Entries().empty()) << "switched off: silent";
    engine::AudioSource* music = audio->audioSource.Get();
    EXPECT_FLOAT_EQ(music->volume(), 0.f);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Sound"));
    EXPECT_TRUE(data.AudioEnable());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("AudioEnable", -1), 0);
    EXPECT_FALSE(engine::AudioLog::Entries().empty()) << "switched on: the click is heard";
    EXPECT_FLOAT_EQ(music->volume(), AudioManager::kBackgroundMusicVolume);

    // The list of played vibrations may already hold entries, so the checks compare with its size
    // before the presses. ShakeEnable is stored in reverse too, with 1 for off.
    const size_t before = services::Haptics::Local().Played().size();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Vibration"));
    EXPECT_FALSE(data.ShakeEnable());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ShakeEnable", -1), 1);
    EXPECT_EQ(services::Haptics::Local().Played().size(), before) << "switched off: nothing felt";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Vibration"));
    EXPECT_TRUE(data.ShakeEnable());
    EXPECT_EQ(services::Haptics::Local().Played().size(), before + 1);
}

TEST_F(SystemPopupsTest, HomeAsksForALifeOnlyAfterAMoveWithLivesOn) {
    DataManager& data = DataManager::Instance();
    ScenePlayManager* driver = ScenePlayManager::Instance();
    LifeSystemManager* lives = LifeSystemManager::Instance();
    data.RemoteConfigData().life_system_enable = true;
    OpenSettings();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Home"));
    EXPECT_TRUE(lives->confirmPopups.empty());
    EXPECT_TRUE(home->IsHomePanelShown()) << "no move made: home at once";
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_Setting")->activeSelf());

    // Back on the play screen, a recorded move is the one thing that differs from the first half.
    // It turns the same button from going home into asking about the life that would be lost, and
    // the home screen stays closed until that is answered. The settings close in both cases.
    home->CloseHomePanel();
    ScenePlayManagerTestAccess::RecordMove(*driver);
    OpenSettings();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Home"));
    ASSERT_EQ(lives->confirmPopups.size(), 1u);
    EXPECT_EQ(lives->confirmPopups[0], LifeSystemManager::LevelLoseConfirmType::RETURN_HOME);
    EXPECT_FALSE(home->IsHomePanelShown());
    EXPECT_FALSE(TestInput::Find("Canvas/IMG_Setting")->activeSelf());
}

TEST_F(SystemPopupsTest, ShareSendsTheGamesTextAndStoreAddress) {
    OpenSettings();
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_Setting/IMG_Panel/BUT_Share"));
    // The text is compared whole, with the spaces before its line breaks. The package name comes
    // from StoreOpener, so the address shared follows the one the game itself opens.
    const auto& requests = services::ShareSheet::Local().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].subject, "This is my game: Glintora - Puzzle");
    EXPECT_EQ(requests[0].text,
              "Glintora - Puzzle is an amazing color sorting game! \nCome and play with me! \nYou can get it from: \n\n"
              "https://play.google.com/store/apps/details?id=" + std::string(StoreOpener::GAME_PACKAGE));
}

}  // namespace
