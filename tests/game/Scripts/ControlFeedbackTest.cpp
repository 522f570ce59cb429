// Controls that cannot do what the player asks say why, and the guide says what to do next.
#include <gtest/gtest.h>

#include "Scripts/IAPStoreManager.h"

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePlayButtonCtrl.h"
#include "Scripts/BeginnerGuid.h"
#include "Scripts/DataManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scenes/PlayScene.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"

namespace {

using engine::ui::TestInput;

// Climbs from the object itself up through its parents, so the layer object counts as inside too.
// A null pointer, or a chain without that name, gives false.
bool InToastLayer(const engine::GameObject* go) {
    for (const engine::GameObject* g = go; g; g = g->parent())
        if (g->name() == PlayScene::kToastLayerName) return true;
    return false;
}

class ControlFeedbackTest : public PlayTest {};

TEST_F(ControlFeedbackTest, TheLockedAdventureButtonNamesTheLevelThatUnlocksIt) {
    DataManager::Instance().SetClassicLevel(2);
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    AdventureManager* adventure = AdventureManager::Instance();
    // Stops the test if the button is already unlocked, since the click below would then take
    // another path and say nothing about the reminder.
    ASSERT_FALSE(adventure->adventurePlayButtonCtrl->IsAdventureButtonActive()) << "locked below its unlock level";
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_PlayUI/BUT_Adventure"));
    engine::GameObject* reminder = adventure->adventureDisableReminder.Get();
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->activeInHierarchy());
    EXPECT_NE(adventure->adventureDisableReminderText->text().find("Level "), std::string::npos)
        << adventure->adventureDisableReminderText->text();
    EXPECT_TRUE(InToastLayer(reminder)) << "drawn above every popup";
    Step(120);
    EXPECT_FALSE(reminder->activeInHierarchy()) << "it goes after two seconds";
}

TEST_F(ControlFeedbackTest, AnUnaffordableContinueOpensTheStore) {
    DataManager& data = DataManager::Instance();
    data.RemoteConfigData().life_system_enable = true;
    StartBoard({{4, {1, 2}}, {4, {2, 1}}, {4, {}}});
    UntilPlay();
    // Zero diamonds make the continue unaffordable. The balance is emptied once play has begun and
    // before the popup opens, and it must still read exactly 0 at the end.
    data.SetDiamond(0);
    LifeSystemManager::Instance()->OpenLevelNoMovesPopup();
    Step(30);
    ASSERT_TRUE(TestInput::ClickPath("Canvas/IMG_LifeNoMoves/IMG_Panel/BUT_Continue"));
    Step(2);
    ASSERT_NE(IAPStoreManager::instance(), nullptr);
    EXPECT_TRUE(IAPStoreManager::instance()->HandedParts().iapStorePanel->activeSelf()) << "the store opens at the coin packs";
    EXPECT_EQ(data.Diamond(), 0) << "nothing was bought";
}

TEST_F(ControlFeedbackTest, TheFirstGuideLevelSaysWhatToDoAtEachStepAndTheThirdShowsNothing) {
    BeginnerGuid* guide = BeginnerGuid::Instance();
    UntilPlay();
    ASSERT_TRUE(guide->guide_lv1->activeInHierarchy());
    EXPECT_EQ(guide->guideText->text(), "Tap the tube the hand points at to pick up its top ball.");
    // The hand points at the first move's source; after the lift, at its target.
    const engine::Vector3 before = guide->guidePoint->position();
    // Finds which tube the hand points at by comparing x positions, with a tolerance of one unit.
    // If several tubes matched, the last would win; if none does, source stays -1 and the
    // assertion below stops the test before Tap gets a bad index.
    int source = -1;
    for (size_t i = 0; i < driver->Containers().size(); ++i)
        if (std::abs(driver->Containers()[i]->GetBottomPosition().x - before.x) < 1) source = static_cast<int>(i);
    ASSERT_GE(source, 0);
    Tap(source);
    EXPECT_EQ(guide->guideText->text(), "Follow the hand: tap the tube it points at.");
    EXPECT_NE(guide->guidePoint->position().x, before.x) << "the hand moved on to the target";

    // The guide level is set before the board is cleared and started again, so that LevelStart
    // already runs with level 3.
    DataManager::Instance().guideLevel = 3;
    driver->ContainersClear();
    driver->LevelStart();
    UntilPlay();
    EXPECT_FALSE(guide->guide_lv1->activeInHierarchy());
    EXPECT_FALSE(guide->guide_lv2->activeInHierarchy());
    EXPECT_FALSE(guide->guide_lv3->activeInHierarchy());
    EXPECT_FALSE(guide->guideSkipButton->gameObject()->activeInHierarchy());
    // Taken after the new level has settled and just before the tap, so a difference can come from
    // the tap alone. The comparison is exact: even a small move of the hand fails.
    const engine::Vector3 still = guide->guidePoint->position();
    Tap(0);
    EXPECT_EQ(guide->guidePoint->position(), still) << "the hand follows the taps of the first level only";
}

}  // namespace
