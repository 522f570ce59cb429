// The claim popup and the reward panel as the play scene builds them and the manager holds them.
#include <gtest/gtest.h>

#include <set>

#include "Scenes/OffersPanels.h"
#include "Scripts/ExternalOffers/ExternalOfferRewardClaimPanelCtrl.h"
#include "Scripts/ExternalOffers/ExternalOfferRewardPanelCtrl.h"
#include "Scripts/ExternalOffers/ExternalOffersManager.h"
#include "engine/Debug.h"
#include "engine/ui/TestInput.h"
#include "support/PlayFixture.h"

using Zantu::ExternalOffers::OfferRewardEntry;
using Type = ExternalOfferRewardType;

namespace {

class ExternalOfferRewardPanelsTest : public PlayTest {
protected:
    ExternalOfferRewardClaimPanelCtrl& Claim() { return *ExternalOffersManager::Instance().rewardClaimPanel; }
    ExternalOfferRewardPanelCtrl& Reward() { return *ExternalOffersManager::Instance().rewardPanel; }
    // Gives "?" when the row object is not found, so a wrong path fails the comparison instead of
    // crashing. The row must still carry a Text component, because that pointer is used unchecked.
    static std::string RowText(const char* row) {
        engine::GameObject* go = engine::ui::TestInput::Find(std::string("Canvas/") + OffersPanels::kClaimPopupName +
                                                             "/IMG_Panel/IMG_Items/" + row + "/TEXT_Amount");
        return go ? go->GetComponent<engine::Text>()->text() : "?";
    }
    // Reads the row's own active flag, so the answer does not depend on whether its parents are
    // active.
    static bool RowShown(const char* row) {
        engine::GameObject* go =
            engine::ui::TestInput::Find(std::string("Canvas/") + OffersPanels::kClaimPopupName + "/IMG_Panel/IMG_Items/" + row);
        return go && go->activeSelf();
    }
    static std::string ClaimButtonPath() { return std::string("Canvas/") + OffersPanels::kClaimPopupName + "/IMG_Panel/BUT_Claim"; }
};

TEST_F(ExternalOfferRewardPanelsTest, ItemsOfOneTypeAddUpInOneRowWithThousandsSeparators) {
    // Item names match regardless of case: "coin" 1500 and "COIN" 500 land in the same row as
    // 2000.
    ASSERT_TRUE(Claim().Show({{"coin", 1500}, {"COIN", 500}}, [] {}));
    EXPECT_TRUE(RowShown("IMG_Coin"));
    EXPECT_EQ(RowText("IMG_Coin"), "2,000");
    for (const char* other : {"IMG_Hint", "IMG_Undo", "IMG_Tube", "IMG_SkipTicket"}) EXPECT_FALSE(RowShown(other)) << other;
    Claim().Hide();

    // The unknown "mystery" item is skipped without blocking the known ones, and the coin row
    // filled by the previous Show has to be hidden again.
    ASSERT_TRUE(Claim().Show({{"hint", 3}, {"skip_ticket", 1234567}, {"mystery", 50}}, [] {}));
    EXPECT_FALSE(RowShown("IMG_Coin"));
    EXPECT_EQ(RowText("IMG_Hint"), "3");
    EXPECT_EQ(RowText("IMG_SkipTicket"), "1,234,567");
    Claim().Hide();

    // Nothing positive of a known type: not shown, nothing logged.
    engine::Debug::ClearCaptured();
    EXPECT_FALSE(Claim().Show({{"mystery", 50}, {"coin", 0}, {"hint", -4}}, [] {}));
    EXPECT_FALSE(Claim().gameObject()->activeSelf());
    // A refusal for lack of payable items stays silent, unlike the one for missing bindings, which
    // warns.
    EXPECT_FALSE(engine::Debug::CapturedContains(engine::LogType::Warning, "ExternalOfferRewardClaimPanelCtrl"));
}

TEST_F(ExternalOfferRewardPanelsTest, ClaimStaysLockedUntilThePopInEnds) {
    auto* button = Claim().claimButton.Get();
    int claims = 0;
    ASSERT_TRUE(Claim().Show({{"coin", 10}}, [&] { ++claims; }));
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(Claim().backgroundImage->color().a, 0.f);
    EXPECT_EQ(Claim().popupTrans->localScale().x, 0.f);
    Step(13);  // 0.26 s of 0.3 s
    EXPECT_FALSE(button->interactable());
    // ClickPath runs first, so the press is really attempted. Its return value alone cannot fail
    // the check; only a press that also raised the claim count would.
    EXPECT_FALSE(engine::ui::TestInput::ClickPath(ClaimButtonPath()) && claims > 0);
    EXPECT_EQ(claims, 0);
    EXPECT_GT(Claim().popupTrans->localScale().x, 0.8f);
    // Sixteen steps in all make 0.32 s, just past the 0.3 s animation.
    Step(3);
    EXPECT_TRUE(button->interactable());
    EXPECT_FLOAT_EQ(Claim().backgroundImage->color().a, 0.8f);
    EXPECT_FLOAT_EQ(Claim().popupTrans->localScale().x, 1.f);
    Claim().Hide();

    // A zero duration still animates over 0.01 s: locked until the next frame.
    Claim().popupAnimDuration = 0;
    ASSERT_TRUE(Claim().Show({{"coin", 10}}, [] {}));
    EXPECT_FALSE(button->interactable());
    Step(1);
    EXPECT_TRUE(button->interactable());
}

TEST_F(ExternalOfferRewardPanelsTest, ADoublePressClaimsOnce) {
    int claims = 0;
    ASSERT_TRUE(Claim().Show({{"coin", 10}}, [&] { ++claims; }));
    // 20 steps are 0.4 s, enough for the pop-in to end and unlock the button.
    Step(20);
    EXPECT_TRUE(engine::ui::TestInput::ClickPath(ClaimButtonPath()));
    // One repeat press comes in the same frame and another a frame later. Their return values are
    // ignored because only the claim count matters.
    engine::ui::TestInput::ClickPath(ClaimButtonPath());
    Step(1);
    engine::ui::TestInput::ClickPath(ClaimButtonPath());
    EXPECT_EQ(claims, 1);
    EXPECT_FALSE(Claim().claimButton->interactable());
    // Shown again, the button is bound once: one press, one claim.
    ASSERT_TRUE(Claim().Show({{"coin", 10}}, [&] { ++claims; }));
    Step(20);
    engine::ui::TestInput::ClickPath(ClaimButtonPath());
    // The count goes from 1 to 2. A listener left over from the first Show would have pushed it to
    // 3.
    EXPECT_EQ(claims, 2);
}

TEST_F(ExternalOfferRewardPanelsTest, DisplayedBalancesRoundHalvesToEven) {
    struct Case {
        int from, to;
        float progress;
        int shown;
    };
    // Halves go to the even neighbour: 10.5 shows 10 and 11.5 shows 12. Progress is clamped to
    // 0..1, so -1 gives the old balance and 2 the new one. The last case needs care because a
    // float cannot hold 2147483647 exactly and rounds it up past the int range.
    for (const Case c : {Case{10, 11, 0.5f, 10}, Case{11, 12, 0.5f, 12}, Case{0, 1500, 0.25f, 375}, Case{1500, 1500, 0.7f, 1500},
                         Case{100, 200, -1.f, 100}, Case{100, 200, 2.f, 200}, Case{0, 2147483647, 1.f, 2147483647}}) {
        ExternalOfferRewardPanelCtrl::Balances b;
        // Balances is indexed by reward type; slot 1 is the one read back for Type::Coin.
        b[1] = {c.from, c.to, true};
        EXPECT_EQ(ExternalOfferRewardPanelCtrl::GetDisplayValue(b, Type::Coin, c.progress), c.shown)
            << c.from << " -> " << c.to << " at " << c.progress;
    }
}

// The count-up after the box opens: plain digits in steps of the frame, ending on the new balance;
// a type not paid keeps its balance and its fly effect stays off.
TEST_F(ExternalOfferRewardPanelsTest, TheCountUpShowsEachStepAndEndsOnTheNewBalance) {
    DataManager& data = DataManager::Instance();
    // The stored balance is already the final 1500, while the entry counts from 1000. The panel
    // must therefore start from the entry's old balance, not from the stored one. Hints have no
    // entry, so their text comes from the stored 2.
    data.SetDiamond(1500);
    data.SetBoosterHintNum(2);
    int closed = 0;
    ASSERT_TRUE(Reward().Show({{Type::Coin, "coin", 500, 1000, 1500}}, [&] { ++closed; }));
    EXPECT_TRUE(Reward().coinFlyRoot->activeSelf());
    EXPECT_FALSE(Reward().hintFlyRoot->activeSelf());
    std::vector<std::string> coins, hints;
    // Stops at the close callback, with 60 steps of 0.1 s (6 s) as the limit so a panel that never
    // closes fails rather than hangs.
    for (int i = 0; i < 60 && closed == 0; ++i) {
        const std::string c = Reward().coinText->text();
        // Repeated values are collapsed, so the time spent waiting before and after the count does
        // not affect the expected list.
        if (coins.empty() || coins.back() != c) coins.push_back(c);
        hints.push_back(Reward().hintText->text());
        Step(1, 0.1);
    }
    EXPECT_EQ(closed, 1);
    // 500 coins over ten steps of 0.1 s give 50 per step. Texts are sampled only while the panel
    // is open, so "1500" must be visible for at least one frame before it closes.
    EXPECT_EQ(coins, (std::vector<std::string>{"1000", "1050", "1100", "1150", "1200", "1250", "1300", "1350", "1400", "1450",
                                               "1500"}));
    EXPECT_EQ(std::set<std::string>(hints.begin(), hints.end()), std::set<std::string>{"2"});
    EXPECT_FALSE(Reward().gameObject()->activeSelf());
    EXPECT_FALSE(Reward().coinFlyRoot->activeSelf());
    EXPECT_EQ(Reward().backgroundImage->color().a, 0.f);
}

TEST_F(ExternalOfferRewardPanelsTest, AShowDuringTheAnimationRestartsItWithoutTheEarlierClose) {
    std::vector<int> closed;
    ASSERT_TRUE(Reward().Show({{Type::Hint, "hint", 1, 0, 1}}, [&] { closed.push_back(1); }));
    // 50 steps are 1 s, which leaves the first animation still running when the second Show
    // arrives.
    Step(50);
    ASSERT_TRUE(Reward().Show({{Type::Tube, "tube", 1, 0, 1}}, [&] { closed.push_back(2); }));
    EXPECT_TRUE(Reward().tubeFlyRoot->activeSelf());
    EXPECT_FALSE(Reward().hintFlyRoot->activeSelf());
    Step(200);
    // Only the second callback may run, and only once; the first is dropped, not called early or
    // late.
    EXPECT_EQ(closed, std::vector<int>{2});
    // An empty reward list is refused.
    EXPECT_FALSE(Reward().Show({}, [] {}));
}

TEST_F(ExternalOfferRewardPanelsTest, MissingBindingsRefuseWithAWarning) {
    // One missing reference is enough to refuse the whole popup, even though the other bindings
    // are intact.
    Claim().coinAmountText = nullptr;
    EXPECT_FALSE(Claim().Show({{"coin", 10}}, [] {}));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "[ExternalOfferRewardClaimPanelCtrl] Reward claim panel bindings are incomplete."));
    Reward().rewardAnimator = nullptr;
    EXPECT_FALSE(Reward().Show({{Type::Coin, "coin", 1, 0, 1}}, [] {}));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "[ExternalOfferRewardPanelCtrl] Reward panel bindings are incomplete."));
}

}  // namespace
