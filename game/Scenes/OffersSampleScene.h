#pragma once
// The offers sample's scene: a home backdrop with two buttons that simulate a level completion
// and a return home, a popups root over everything, a widgets root in the bottom-right corner,
// the sample manager with its start values and the claim-popup template.
#include "Zantu/Example/ExampleManager.h"
#include "engine/GameObject.h"

namespace OffersSampleScene {

inline constexpr const char* kAdid = "sample-player";

struct Built {
    engine::GameObject* canvas = nullptr;
    ExampleManager* manager = nullptr;
    engine::GameObject* popupsRoot = nullptr;
    engine::GameObject* widgetsRoot = nullptr;
};

// Builds the scene in the active scene.  The manager starts the offers package on its first frame.
Built Build();
// The claim popup: "IMG_Panel/TEXT_Items" and "IMG_Panel/BUT_Claim".
engine::Prefab RewardPopupTemplate();

}  // namespace OffersSampleScene
