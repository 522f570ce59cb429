#include "Scripts/PartnerPromotion.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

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
    void SetUp() override {
        PartnerTest::SetUp();
        PartnerPanels::Build(canvas, home);
        engine::Application::ClearOpenedUrls();
        ClearEvents();
    }
    static bool Sent(const std::string& name) {
        const auto names = EventNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Opens the partner's popup, taps its link, stays away, and tells what became of it.
    template <class M>
    void LinkAndComeBack(M& m, const std::string& name, double away) {
        engine::Runtime::Frames(20, 0.02);  // the popup's opening animation
        ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/Popup_" + name + "/IMG_BackGround/IMG_Panel/BUT_Link"));
        EXPECT_TRUE(m.IsWaitingLinkResult());
        EXPECT_TRUE(m.result->activeSelf());
        EXPECT_FALSE(m.IsPopupShown());
        AwayFor(away);
        EXPECT_FALSE(m.IsWaitingLinkResult());
    }
};

}  // namespace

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
        EXPECT_TRUE(engine::Url::IsSafeExternalLink(VybsManager::LinkUrl(c.fullLink, c.adid)));
    }
}

TEST_F(PartnerPromotionTest, ComingBackAfterExactlyTheCheckSecondsFailsOneMoreSucceeds) {
    struct Case {
        double away;
        bool linked;
    } cases[] = {{30, false}, {31, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        // Almedia.
        Data().SetAlmediaLinked(false);
        Data().SetDiamond(INT_MAX - 100);
        ClearEvents();
        AlmediaManager& almedia = AlmediaManager::Instance();
        almedia.OpenPopup();
        LinkAndComeBack(almedia, "Almedia", c.away);
        EXPECT_EQ(Data().AlmediaLinked(), c.linked);
        EXPECT_EQ(Data().Diamond(), c.linked ? INT_MAX : INT_MAX - 100) << "coins add with saturation";
        EXPECT_EQ(Sent("almedia_reward_claimed"), c.linked);
        EXPECT_EQ(Sent("almeida_check_failed"), !c.linked);
        EXPECT_EQ(almedia.checkFailPopup->activeSelf(), !c.linked);
        if (!c.linked) {
            ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/IMG_AlmediaResult/IMG_CheckFail/BUT_Exit"));
        }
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
        EXPECT_EQ(Data().Diamond(), c.linked ? 1300 : 1000);
        EXPECT_EQ(Sent("vybs_reward_claimed"), c.linked);
        EXPECT_EQ(Sent("vybs_check_failed"), !c.linked);
        if (!c.linked) {
            ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/IMG_VybsResult/IMG_CheckFail/BUT_Exit"));
        }
        engine::Runtime::Frames(150, 0.02);
        EXPECT_FALSE(vybs.result->activeSelf());
    }
    EXPECT_EQ(engine::Application::OpenedUrls().size(), 4u);
}

TEST_F(PartnerPromotionTest, ARefusedLinkStartsNoCheckAndKeepsThePopup) {
    for (const char* link : {"javascript:alert(1)//{adid}", "vybs://open?adid={adid}", "//v.example/c?adid={adid}"}) {
        SCOPED_TRACE(link);
        Remote().vybs_full_link = link;
        VybsManager& vybs = VybsManager::Instance();
        vybs.OpenPopup(false);
        engine::Runtime::Frames(20, 0.02);
        ASSERT_TRUE(engine::ui::TestInput::ClickPath("Canvas/Popup_Vybs/IMG_BackGround/IMG_Panel/BUT_Link"));
        EXPECT_FALSE(vybs.IsWaitingLinkResult()) << "no stamp";
        EXPECT_FALSE(vybs.result->activeSelf()) << "no overlay";
        EXPECT_TRUE(vybs.IsPopupShown());
        EXPECT_FALSE(Sent("vybs_icon_tap"));
        AwayFor(60);
        EXPECT_FALSE(Data().VybsLinked());
    }
    EXPECT_TRUE(engine::Application::OpenedUrls().empty());
}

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
    Remote().almedia_enable = true;
    Data().SetClassicLevel(5);
    EXPECT_FALSE(AlmediaManager::Instance().TryAutoPopupAlmediaLink());
    EXPECT_FALSE(AlmediaManager::Instance().IsPopupShown());
}

TEST_F(PartnerPromotionTest, AlmediaAutoPopupRulesAndItsButtonForThreeWins) {
    AdjustCtrl::ResetForTests();
    GameAnalyticsManager::Instance();
    AdjustManager::Instance();
    engine::Runtime::Frames(30, 0.02);  // the attribution ids arrive
    ASSERT_FALSE(AdjustCtrl::AdjustId().empty());
    ASSERT_FALSE(AdjustCtrl::AdvertisingId().empty());
    AlmediaManager& m = AlmediaManager::Instance();
    Data().SetClassicLevel(5);
    EXPECT_FALSE(m.TryAutoPopupAlmediaLink()) << "switched off by default";
    Remote().almedia_enable = true;
    Data().SetClassicLevel(4);
    EXPECT_FALSE(m.TryAutoPopupAlmediaLink()) << "needs classic level 5";
    Data().SetClassicLevel(5);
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
        m.IncPopupInterval();
        buttonAfterWin.push_back(m.IsPromotionButtonShown());
        popupAtStart.push_back(m.TryAutoPopupAlmediaLink());
        if (m.IsPopupShown()) m.OnExitButtonClicked();
        engine::Runtime::Frames(20, 0.02);
    }
    // The button hides at the third win after each popup and comes back when the next one closes.
    EXPECT_EQ(buttonAfterWin, (std::vector<bool>{true, true, false, true, true, false, true, true, false}));
    EXPECT_EQ(popupAtStart, (std::vector<bool>{false, false, true, false, false, true, false, false, false}))
        << "three wins apart, three per run";
    EXPECT_EQ(m.AutoPopupCount(), 3);
}
