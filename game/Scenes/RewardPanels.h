#pragma once
// The play scene's reward screens: the skip-ticket chooser, its tutorial and purchase reminder, the
// lives popups and the level-win panel, each with the child names their managers look up, and the
// managers themselves (SkipTicketManager, LifeSystemManager) on the canvas.
//
// Paths the game and its tests use (under Canvas/):
//   IMG_LevelWin/IMG_Panel/BUT_Claim | BUT_Next        claim multiplied / base coins
//   IMG_LevelWin/IMG_Panel/IMG_MultiBar                the sweeping multiplier bar
//   IMG_SkipTicketChoose/IMG_Panel/BUT_Continue | BUT_SkipTicket | BUT_Exit
//   IMG_SkipTicketGuide/IMG_Panel/IMG_Card/BUT_Purchase
//   IMG_SkipTicketRemind/IMG_Panel/IMG_Card/BUT_Purchase | BUT_Exit
//   IMG_LifeNoMoves/IMG_Panel/BUT_Continue | BUT_Exit
//   IMG_LifeLevelLose/IMG_Panel/BUT_Retry | BUT_Exit
//   IMG_LifeConfirm/IMG_Panel/BUT_Confirm | BUT_Cancel
//   IMG_LifeRefill/IMG_Panel/BUT_RewardedAd | BUT_Refill | BUT_Exit
#include <vector>

#include "engine/GameObject.h"

namespace RewardPanels {

// What the ticket chooser's time-boost card says: the boost halves the wait for the next ticket.
constexpr const char* kTicketBoostText = "Halve the wait";

// Builds every reward screen on the canvas, hidden, both level-win panels and the skip-ticket
// popups (chooser, tutorial, reminder) among them; returns the large win panel, the driver's.
struct Built {
    engine::GameObject* winPanel = nullptr;
};
Built Build(engine::GameObject* canvas);
// The x3 level-win panel "IMG_SmallLevelWin" (BUT_Triple, BUT_Next, BUT_NextPure), hidden, for a
// scene that uses it as its win panel.
engine::GameObject* BuildSmallLevelWinPanel(engine::GameObject* canvas);
void RegisterAnimationEvents();

}  // namespace RewardPanels
