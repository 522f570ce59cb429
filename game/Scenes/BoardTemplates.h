#pragma once
// The board's object templates: the tube and the ball with their animator controllers, the tube's
// completion burst and the level-win effect, and the ball skins' catalogue.
//
// Tube "Container" (pivot at the bottom centre, so a layout position is the tube's foot):
//   IMG_Highlight  outline shown while the tube is a legal target ("Highlight", layer 1)
//   IMG_Cap        the cork of a completed tube (the "ContainerFixed" clip)
//   PH_Top         hover point of a lifted ball, above the mouth
//   PH_Bottom      slot 0
//   IMG_RainbowOverlay, IMG_RainbowHighlight, IMG_RainbowCount/TEXT_Count, Effect_RainbowGlow
//   Remind         the hint arrow
//   IMG_Lock/IMG_Icon, IMG_UnlockAd/IMG_Icon   the locked extra tube's looks ("Locked", "Show")
// Its states on layer 0: "ContainerWait" (not yet in view) -> "ContainerShow" on StartInit ->
// "ContainerNormal" <-> "ContainerFixed" by FixOk (the completed clip fires ContainerFixedShake
// and ContainerAddVisulaEffect), and "ContainerDestroy" on Destroy.
//
// Ball "Content": IMG_Content (the picture) with IMG_Unknown (the hidden cover) inside it.
// Layer 0 waits with the picture at scale 0 until StartInit; layer 1 shows the cover while
// IsUnknown holds.
#include <memory>

#include "engine/Animator.h"
#include "engine/GameObject.h"

namespace BoardTemplates {

std::shared_ptr<engine::AnimatorController> TubeController();
std::shared_ptr<engine::AnimatorController> BallController();
std::shared_ptr<engine::AnimatorController> LockController();
std::shared_ptr<engine::AnimatorController> AdIconController();

engine::Prefab BallTemplate();
engine::Prefab TubeTemplate();
engine::Prefab CompletionEffectTemplate();
engine::Prefab WinEffectTemplate();

// The skins on `host`: a BallThemeCtrl with its BallThemeColorCtrl, one theme per catalogue
// entry (0 to 32; see BallThemeCatalogue.h).
void AddBallThemes(engine::GameObject* host);

// The animation-event receivers of the board's clips (safe to call more than once).
void RegisterAnimationEvents();

}  // namespace BoardTemplates
