/*
 * Drives the Almedia and Vybs partner promotions through a simulated canvas, clock and remote
 * configuration. A link attempt runs from an open popup, through a tap on its link button, to a
 * waiting overlay; the time spent away then decides between a reward and a check-failed popup.
 * Further tests cover building the link, when popups open by themselves, and when the promotion
 * buttons show. The managers are singletons that keep their state within a test, so loops reset
 * the linked flag, the coins and the recorded events before reusing them.
 */
#include "Scripts/PartnerPromotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Scenes/PartnerPanels.h"
#include "Scenes/SceneKit.h"
#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/AlmediaManager.h"
#include "Scripts/GameAnalyticsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/VybsManager.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/ui/TestInput.h"
#include "engine/Url.h"
#include "support/PartnerFixture.h"

namespace {

// The partner panels on a bare canvas with a home panel.
class PartnerPromotionTest : public PartnerTest {
protected:
    // The base fixture must run first because it supplies the canvas and home panel that Build
    // fills. Opened links and events are cleared last, so the tests count just what they cause
    // themselves.
    void SetUp() override {
        PartnerTest::SetUp();
        PartnerPanels::Build(canvas, home);
        engine::Application::ClearOpenedUrls();
        ClearEvents();
    }
    // The attribution and advertising ids arrive, as in a launch.
    static void AttributionIdsArrive() {
        // The reset comes first so that ids left by an earlier test can't satisfy the checks
        // below. The 30 frames of 0.02 s give the managers 0.6 simulated seconds to deliver new
        // ones. A failed ASSERT leaves just this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        AdjustCtrl::ResetForTests();
        GameAnalyticsManager::Instance();
        AdjustManager::Instance();
        engine::Runtime::Frames(30, 0.02);
        ASSERT_FALSE(AdjustCtrl::AdjustId().empty());
        ASSERT_FALSE(AdjustCtrl::AdvertisingId().empty());
    }
    // Looks at the events recorded since the last ClearEvents, so a test that loops has to clear
    // them between rounds.
    static bool Sent(const std::string& name) {
        const auto names = EventNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Opens the partner's popup, taps its link, stays away, and tells what became of it.
    template <class M>
    void LinkAndComeBack(M& m, const std::string& name, double away) {
        // The popup must already be open when this is called; each caller opens it first, because
        // the two managers open theirs with different arguments. The 20 frames are 0.4 s.
        engine::Runtime::Frames(20, 0.02);  // the popup's opening animation
        ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/Popup_" + name + "/IMG_BackGround/IMG_Panel/BUT_Link"));
        // The tap has three effects at once: the wait begins, the result overlay appears and the
        // popup goes away.
        EXPECT_TRUE(m.IsWaitingLinkResult());
        EXPECT_TRUE(m.result->activeSelf());
        EXPECT_FALSE(m.IsPopupShown());
        AwayFor(away);
        // The wait ends on return whichever way the check went, so callers look at the linked flag
        // and the fail popup for the outcome.
        EXPECT_FALSE(m.IsWaitingLinkResult());
    }
};

}  // namespace

// An id is percent-encoded before it goes into a link, so its own characters can't add or end a
// parameter: "a&b=c#d" becomes "a%26b%3Dc%23d". The Almedia link carries the first id twice, as
// click_id and account_id, and the Vybs template has each {adid} replaced. An id that is itself
// "{adid}" arrives as "%7Badid%7D" and is not expanded again.
TEST_F(PartnerPromotionTest, LinksWithIdsNeedingEncoding) {
    struct Case {
        const char* what;
        std::string adid, gaid, fullLink, almedia, vybs;
    } cases[] = {
        {"plain ids", "abc123", "g-1", "https://v.example/c?adid={adid}",
         "https://freecash.example/link-account?utm_source=zantu&utm_medium=offer&utm_campaign=freecash_link_zantu_glintora_aos"
         "&click_id=abc123&sub1=1010402&sub2=popup&gaid=g-1&account_id=abc123",
         "https://v.example/c?adid=abc123"},
        {"ids that would change the query", "a&b=c#d", "x y/z", "https://v.example/c?adid={adid}&again={adid}",
         "https://freecash.example/link-account?utm_source=zantu&utm_medium=offer&utm_campaign=freecash_link_zantu_glintora_aos"
         "&click_id=a%26b%3Dc%23d&sub1=1010402&sub2=popup&gaid=x%20y%2Fz&account_id=a%26b%3Dc%23d",
         "https://v.example/c?adid=a%26b%3Dc%23d&again=a%26b%3Dc%23d"},
        {"empty ids", "", "", "https://v.example/c?adid={adid}",
         "https://freecash.example/link-account?utm_source=zantu&utm_medium=offer&utm_campaign=freecash_link_zantu_glintora_aos"
         "&click_id=&sub1=1010402&sub2=popup&gaid=&account_id=",
         "https://v.example/c?adid="},
        {"an id holding the placeholder", "{adid}", "", "https://v.example/c?adid={adid}", "", "https://v.example/c?adid=%7Badid%7D"},
        {"a template without the placeholder", "abc", "", "https://v.example/fixed", "", "https://v.example/fixed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.almedia.empty()) {
            EXPECT_EQ(AlmediaManager::LinkUrl(c.adid, c.gaid), c.almedia);
        }
        EXPECT_EQ(VybsManager::LinkUrl(c.fullLink, c.adid), c.vybs);
        // The finished link is tested rather than the template, since encoding an id must not turn
        // an accepted link into a refused one.
        EXPECT_TRUE(engine::Url::IsSafeExternalLink(VybsManager::LinkUrl(c.fullLink, c.adid)));
    }
}

// The limit is strict: 30 seconds away still fails and 31 is the first whole second that links.
// Both partners go through both cases, so a change to one manager's comparison shows up here.
TEST_F(PartnerPromotionTest, ComingBackAfterExactlyTheCheckSecondsFailsOneMoreSucceeds) {
    struct Case {
        double away;
        bool linked;
    } cases[] = {{30, false}, {31, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        // Almedia.
        Data().SetAlmediaLinked(false);
        // Close enough to the top that the reward would overflow an int. The balance has to stop
        // at INT_MAX instead of wrapping to a negative number.
        Data().SetDiamond(INT_MAX - 100);
        ClearEvents();
        AlmediaManager& almedia = AlmediaManager::Instance();
        almedia.OpenPopup();
        LinkAndComeBack(almedia, "Almedia", c.away);
        EXPECT_EQ(Data().AlmediaLinked(), c.linked);
        EXPECT_EQ(Data().Diamond(), c.linked ? INT_MAX : INT_MAX - 100) << "coins add with saturation";
        EXPECT_EQ(Sent("almedia_reward_claimed"), c.linked);
        EXPECT_EQ(Sent("almeida_check_failed"), !c.linked);
        // The fail popup and the reward exclude each other, so each check here is tied to c.linked
        // or to its opposite.
        EXPECT_EQ(almedia.checkFailPopup->activeSelf(), !c.linked);
        if (!c.linked) {
            // A failed check leaves the overlay up until its exit is tapped, while a successful
            // one closes it without a tap. Both paths then meet at the same check that the overlay
            // is gone.
            ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/IMG_AlmediaResult/IMG_CheckFail/BUT_Exit"));
        }
        // 150 frames of 0.02 s are 3 simulated seconds.
        engine::Runtime::Frames(150, 0.02);  // the reward presentation ends by itself
        EXPECT_FALSE(almedia.result->activeSelf());

        // Vybs.
        Data().SetVybsLinked(false);
        Data().SetDiamond(1000);
        ClearEvents();
        VybsManager& vybs = VybsManager::Instance();
        vybs.OpenPopup(false);
        LinkAndComeBack(vybs, "Vybs", c.away);
        EXPECT_EQ(Data().VybsLinked(), c.linked);
        // The Vybs reward is 300 coins here, so 1000 becomes 1300 on success and stays 1000 on
        // failure.
        EXPECT_EQ(Data().Diamond(), c.linked ? 1300 : 1000);
        EXPECT_EQ(Sent("vybs_reward_claimed"), c.linked);
        EXPECT_EQ(Sent("vybs_check_failed"), !c.linked);
        if (!c.linked) {
            ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/IMG_VybsResult/IMG_CheckFail/BUT_Exit"));
        }
        engine::Runtime::Frames(150, 0.02);
        EXPECT_FALSE(vybs.result->activeSelf());
    }
    // Two partners times two cases: a link is opened at each tap, whether or not the later check
    // succeeds.
    EXPECT_EQ(engine::Application::OpenedUrls().size(), 4u);
}

// Back in the game again while the check-failed popup is up (the player left once more without
// tapping its exit): the fail popup closes with the overlay, as its exit does, instead of staying
// up (and reported open) under a hidden overlay.
TEST_F(PartnerPromotionTest, AResumeAfterAFailedCheckClosesTheFailPopupWithTheOverlay) {
    // The lambda is generic because the managers are separate types that share member names such
    // as result and checkFailPopup. Opening is passed in as a function since OpenPopup takes an
    // argument for Vybs alone.
    auto check = [&](auto& m, const std::string& name, const std::function<void()>& open) {
        SCOPED_TRACE(name);
        ClearEvents();
        open();
        // Five seconds is far below the 30-second limit, so this round fails and leaves the fail
        // popup showing.
        LinkAndComeBack(m, name, 5);
        ASSERT_TRUE(m.checkFailPopup->activeSelf());
        ASSERT_TRUE(m.result->activeSelf());
        // No link check is pending at this second return, so the length of the absence doesn't
        // matter; coming back is enough to close both objects.
        AwayFor(1);
        EXPECT_FALSE(m.checkFailPopup->activeSelf());
        EXPECT_FALSE(m.result->activeSelf());
        EXPECT_FALSE(m.IsWaitingLinkResult());
        // Opened again later, the check starts over with the fail popup closed.
        open();
        // A fail popup left active from the first round would go unnoticed if the test stopped
        // earlier. Here the whole path runs again and ends through the exit button, which must
        // leave the same state as the resume did.
        LinkAndComeBack(m, name, 5);
        EXPECT_TRUE(m.checkFailPopup->activeSelf());
        ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/IMG_" + name + "Result/IMG_CheckFail/BUT_Exit"));
        EXPECT_FALSE(m.checkFailPopup->activeSelf());
        EXPECT_FALSE(m.result->activeSelf());
    };
    AlmediaManager& almedia = AlmediaManager::Instance();
    check(almedia, "Almedia", [&] { almedia.OpenPopup(); });
    VybsManager& vybs = VybsManager::Instance();
    check(vybs, "Vybs", [&] { vybs.OpenPopup(false); });
}

TEST_F(PartnerPromotionTest, ARefusedLinkStartsNoCheckAndKeepsThePopup) {
    // A script scheme, an app's own scheme and a link with no scheme at all. Each carries the
    // placeholder, so the refusal is due to the form of the link and not to a missing id.
    for (const char* link : {"javascript:alert(1)//{adid}", "vybs://open?adid={adid}", "//v.example/c?adid={adid}"}) {
        SCOPED_TRACE(link);
        Remote().vybs_full_link = link;
        VybsManager& vybs = VybsManager::Instance();
        vybs.OpenPopup(false);
        engine::Runtime::Frames(20, 0.02);
        ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/Popup_Vybs/IMG_BackGround/IMG_Panel/BUT_Link"));
        // The wait must not start when no link was opened. Otherwise a player who merely left the
        // game for long enough would come back to a reward.
        EXPECT_FALSE(vybs.IsWaitingLinkResult()) << "no stamp";
        EXPECT_FALSE(vybs.result->activeSelf()) << "no overlay";
        EXPECT_TRUE(vybs.IsPopupShown());
        EXPECT_FALSE(Sent("vybs_icon_tap"));
        // Twice the 30-second limit, so a wait started by mistake would show up as a linked
        // account.
        AwayFor(60);
        EXPECT_FALSE(Data().VybsLinked());
    }
    EXPECT_TRUE(engine::Application::OpenedUrls().empty());
}

// The saved number counts wins down. From 2, the first win leaves 1 and the button stays; the
// second leaves 0 and it hides. IncPopupInterval changes the number and the refresh then applies
// it to the button, so the two calls are made in that order.
TEST_F(PartnerPromotionTest, VybsButtonFollowsTheSavedLevelWinCount) {
    Remote().vybs_promotion_button_show_level = 2;
    VybsManager& vybs = VybsManager::Instance();
    vybs.RefreshPromotionButtonInLobby();
    EXPECT_FALSE(vybs.IsPromotionButtonShown());
    Data().SetVybsPromotionButtonToShowLevel(2);
    vybs.RefreshPromotionButtonInLobby();
    EXPECT_TRUE(vybs.IsPromotionButtonShown());
    for (bool shownAfterWin : {true, false}) {
        vybs.IncPopupInterval();
        vybs.RefreshPromotionButtonState();
        EXPECT_EQ(vybs.IsPromotionButtonShown(), shownAfterWin);
    }
    EXPECT_EQ(Data().VybsPromotionButtonToShowLevel(), 0) << "never below 0";
}

TEST_F(PartnerPromotionTest, WithoutTheAttributionIdsNoAutomaticPopupOpens) {
    AdjustCtrl::ResetForTests();  // no id has arrived
    ASSERT_TRUE(AdjustCtrl::AdjustId().empty());
    // The switch and the level are set to values that would allow a popup, which leaves the
    // missing ids as the reason for the refusal.
    Remote().almedia_enable = true;
    Data().SetClassicLevel(5);
    EXPECT_FALSE(AlmediaManager::Instance().TryAutoPopupAlmediaLink());
    EXPECT_FALSE(AlmediaManager::Instance().IsPopupShown());
}

TEST_F(PartnerPromotionTest, AlmediaAutoPopupRulesAndItsButtonForThreeWins) {
    // The ids must be there before the rules are tried; without them each refusal below would pass
    // for the wrong reason.
    ASSERT_NO_FATAL_FAILURE(AttributionIdsArrive());
    AlmediaManager& m = AlmediaManager::Instance();
    Data().SetClassicLevel(5);
    EXPECT_FALSE(m.TryAutoPopupAlmediaLink()) << "switched off by default";
    Remote().almedia_enable = true;
    Data().SetClassicLevel(4);
    EXPECT_FALSE(m.TryAutoPopupAlmediaLink()) << "needs classic level 5";
    Data().SetClassicLevel(5);
    // This popup counts as the first of the three allowed per run, so the nine wins below can
    // bring just two more.
    ASSERT_TRUE(m.TryAutoPopupAlmediaLink());
    EXPECT_TRUE(m.IsPopupShown());
    EXPECT_FALSE(m.IsPromotionButtonShown());
    engine::Runtime::Frames(20, 0.02);
    ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/Popup_Almedia/IMG_BackGround/IMG_Panel/BUT_Exit"));
    engine::Runtime::Frames(20, 0.02);
    EXPECT_FALSE(m.IsPopupShown());
    EXPECT_TRUE(m.IsPromotionButtonShown()) << "shown when the popup closes";
    std::vector<bool> buttonAfterWin, popupAtStart;
    for (int win = 0; win < 9; ++win) {
        // The order within a round matters. The button is recorded after the win but before the
        // popup attempt, because closing a popup shows the button again and would hide the
        // third-win effect.
        m.IncPopupInterval();
        buttonAfterWin.push_back(m.IsPromotionButtonShown());
        popupAtStart.push_back(m.TryAutoPopupAlmediaLink());
        // Closes the popup through its handler so the next round starts without one; the frames
        // after it let the closing animation finish.
        if (m.IsPopupShown()) m.OnExitButtonClicked();
        engine::Runtime::Frames(20, 0.02);
    }
    // The button hides at the third win after each popup and comes back when the next one closes.
    EXPECT_EQ(buttonAfterWin, (std::vector<bool>{true, true, false, true, true, false, true, true, false}));
    // Popups come at wins 3 and 6. At win 9 the spacing would allow another, but the run has
    // already had three, so none opens and the button stays hidden.
    EXPECT_EQ(popupAtStart, (std::vector<bool>{false, false, true, false, false, true, false, false, false}))
        << "three wins apart, three per run";
    EXPECT_EQ(m.AutoPopupCount(), 3);
}

// The popup's three selling points, with and without a coin reward.
TEST_F(PartnerPromotionTest, SellingPointsNameTheCoinRewardWhenThereIsOne) {
    // Joins title and description, so one comparison covers the number of items, their order and
    // their exact wording, including "coins" for Almedia against "Coins" for Vybs.
    auto texts = [](const std::vector<PartnerItemTexts>& items) {
        std::vector<std::string> out;
        for (const auto& t : items) out.push_back(t.TitleText->text() + " / " + t.DescriptionText->text());
        return out;
    };
    struct Case {
        int coins;
        std::vector<std::string> almedia, vybs;
    };
    const Case cases[] = {
        {300,
         {"Earn real money & gift cards / Convert your gameplay into rewards", "Receive 300 coins / After linking your account",
          "Earn up to $20 / On Freecash for playing game"},
         {"Earn Real Money & gift cards / Turn your gametime into playtime", "Receive 300 Coins / After signing in to Vybs",
          "Earn up to $50 / On VYBS for playing amazing games"}},
        {0,
         {"Earn real money & gift cards / Convert your gameplay into rewards", "Receive rewards / After linking your account",
          "Earn up to $20 / On Freecash for playing game"},
         {"Earn Real Money & gift cards / Turn your gametime into playtime", "Receive Rewards / After signing in to Vybs",
          "Earn up to $50 / On VYBS for playing amazing games"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        // Set before the popup opens. The second case reuses the same managers, so it also shows
        // that the texts follow the current reward and aren't kept from the 300-coin case.
        Remote().almedia_reward_coin = c.coins;
        Remote().vybs_reward_coin = c.coins;
        AlmediaManager& almedia = AlmediaManager::Instance();
        almedia.OpenPopup();
        EXPECT_EQ(texts(almedia.itemTextList), c.almedia);
        almedia.OnExitButtonClicked();
        VybsManager& vybs = VybsManager::Instance();
        vybs.OpenPopup(false);
        EXPECT_EQ(texts(vybs.itemTextList), c.vybs);
        vybs.OnExitButtonClicked();
        engine::Runtime::Frames(20, 0.02);
    }
}

// Opening twice separates "once ever" from "once per opening". The VybsShown flag is part of the
// saved data, so it can outlast the manager that set it.
TEST_F(PartnerPromotionTest, TheFirstVybsPopupEverIsReportedOnce) {
    VybsManager& vybs = VybsManager::Instance();
    for (int opening = 0; opening < 2; ++opening) {
        vybs.OpenPopup(false);
        vybs.OnExitButtonClicked();
        engine::Runtime::Frames(20, 0.02);
    }
    const auto names = EventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "vybs_popup_first_shown"), 1);
    EXPECT_TRUE(Data().VybsShown());
}

// A reward of 0 coins: the link counts, nothing is granted, the overlay closes at once.
TEST_F(PartnerPromotionTest, AZeroRewardLinksWithoutAGrantAndClosesTheOverlay) {
    Remote().almedia_reward_coin = 0;
    Remote().vybs_reward_coin = 0;
    // A balance other than zero, so that a reset to 0 couldn't pass for an unchanged balance.
    Data().SetDiamond(1000);
    auto amountOf = [](const std::string& event) {
        for (const auto& e : Events())
            if (e.value("name", "") == event) return Param(e, "amount").get<std::string>();
        return std::string("<none>");
    };
    AlmediaManager& almedia = AlmediaManager::Instance();
    almedia.OpenPopup();
    LinkAndComeBack(almedia, "Almedia", 31);
    EXPECT_TRUE(Data().AlmediaLinked());
    // Read straight after coming back, without the 3 seconds of frames that a reward presentation
    // is given elsewhere.
    EXPECT_FALSE(almedia.result->activeSelf()) << "nothing to present";
    // The claim is still reported, because linking and granting are separate: zero coins skip the
    // grant but not the event or the linked flag.
    EXPECT_EQ(amountOf("almedia_reward_claimed"), "0");
    VybsManager& vybs = VybsManager::Instance();
    vybs.OpenPopup(false);
    LinkAndComeBack(vybs, "Vybs", 31);
    EXPECT_TRUE(Data().VybsLinked());
    EXPECT_FALSE(vybs.result->activeSelf());
    EXPECT_EQ(amountOf("vybs_reward_claimed"), "0");
    EXPECT_EQ(Data().Diamond(), 1000);
}

// Without a Vybs link there is neither an automatic Vybs popup nor a Vybs button.
TEST_F(PartnerPromotionTest, AnEmptyVybsLinkOffersNothing) {
    ASSERT_NO_FATAL_FAILURE(AttributionIdsArrive());
    // Ids, switch, level and a positive win count are all in place, so the link is the one
    // condition that changes between the two halves.
    Remote().vybs_enable = true;
    Data().SetClassicLevel(5);
    Data().SetVybsPromotionButtonToShowLevel(3);
    VybsManager& vybs = VybsManager::Instance();
    Remote().vybs_full_link = "";
    EXPECT_FALSE(vybs.TryAutoPopupVybsLink());
    vybs.RefreshPromotionButtonInLobby();
    EXPECT_FALSE(vybs.IsPromotionButtonShown());
    Remote().vybs_full_link = "https://v.example/c?adid={adid}";
    // The button doesn't follow the remote value by itself; the lobby refresh reads the new link
    // and updates it.
    vybs.RefreshPromotionButtonInLobby();
    EXPECT_TRUE(vybs.IsPromotionButtonShown());
    // The counterpart of the refusal above: with nothing but the link changed, the popup now
    // opens.
    EXPECT_TRUE(vybs.TryAutoPopupVybsLink());
}
