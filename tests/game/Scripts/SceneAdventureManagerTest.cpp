/*
 * Checks that SceneAdventureManager switches the adventure panel and ticket popup once, at its
 * first frame, and does nothing when its references are unset. Both objects are reached through
 * the AdventureManager instance, and Step() runs the frames.
 */
#include "Scripts/SceneAdventureManager.h"

#include <gtest/gtest.h>

#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePanelCtrl.h"
#include "Scripts/AdventureTicketClaimCtrl.h"
#include "engine/GameObject.h"
#include "support/PlayFixture.h"

namespace {

class SceneAdventureManagerTest : public PlayTest {
protected:
    AdventureManager* Manager() const { return AdventureManager::Instance(); }
    engine::GameObject* Panel() const { return Manager()->adventurePanel.Get(); }
    engine::GameObject* Ticket() const { return Manager()->adventureTicketClaimPanel.Get(); }
};

// At its first frame the adventure panel comes on and the ticket popup goes off; later frames
// leave both as the player puts them.
TEST_F(SceneAdventureManagerTest, FirstFrameShowsThePanelAndHidesTheTicketPopupOnce) {
    // Panel() and Ticket() go through Manager(), so a null one must end the test here.
    ASSERT_NE(Manager(), nullptr);
    ASSERT_TRUE(Panel() && Ticket());
    // Both start opposite to the expected result, so the later checks cannot pass on leftover
    // state.
    Panel()->SetActive(false);
    Ticket()->SetActive(true);
    auto* scene = engine::GameObject::Create("SceneAdventure")->AddComponent<SceneAdventureManager>();
    scene->adventureMainCtrl = Panel()->GetComponent<AdventurePanelCtrl>();
    scene->AdventureTicketClaimCtrl = Ticket()->GetComponent<AdventureTicketClaimCtrl>();
    EXPECT_FALSE(Panel()->activeSelf()) << "nothing before the first frame";
    EXPECT_TRUE(Ticket()->activeSelf());
    Step();
    EXPECT_TRUE(Panel()->activeSelf());
    EXPECT_FALSE(Ticket()->activeSelf());
    // Reversed again, so a repeat of the switch during Step(5) would show.
    Panel()->SetActive(false);
    Ticket()->SetActive(true);
    Step(5);
    EXPECT_FALSE(Panel()->activeSelf()) << "only the first frame";
    EXPECT_TRUE(Ticket()->activeSelf());
}

TEST_F(SceneAdventureManagerTest, EmptyReferencesDoNothing) {
    // The states are recorded first because the test expects no change, not particular values.
    const bool panel = Panel()->activeSelf(), ticket = Ticket()->activeSelf();
    engine::GameObject::Create("SceneAdventure")->AddComponent<SceneAdventureManager>();
    Step();
    EXPECT_EQ(Panel()->activeSelf(), panel);
    EXPECT_EQ(Ticket()->activeSelf(), ticket);
}

}  // namespace
