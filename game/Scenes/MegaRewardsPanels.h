#pragma once
// The mega-rewards popups of the play scene, handed to MegaRewardsManager:
//   IMG_MegaRewardsGift  the gift popup (606): a dimmed screen with a wrapped box (IMG_Gift, its
//                        pointer trigger and its animator, trigger "Open" lifting the lid) and a
//                        line asking for a tap;
//   IMG_MegaRewards      the offer popup (607): the offer's title, its picture (RAW_Picture, with a
//                        loading plate over it while it downloads), description, call-to-action
//                        button, disclaimer and the close button.
#include <memory>

#include "engine/GameObject.h"

class MegaRewardsManager;
namespace engine {
class AnimatorController;
}

namespace MegaRewardsPanels {

// The gift box's animator controller: "Idle" (a slow bounce) until "Open", then "Open" (the lid
// flies off, the box swells and a glow comes up), played once.
std::shared_ptr<engine::AnimatorController> GiftController();

// Builds both popups (hidden) under `canvas` and binds them to the manager: the one alive, else a
// new one on its own root object (kept alive across scene loads).
MegaRewardsManager* Build(engine::GameObject* canvas);

}  // namespace MegaRewardsPanels
