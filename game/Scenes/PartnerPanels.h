#pragma once
// The reward partners' parts of the play scene: the Mistplay home entry, its locked and unlocked
// popups, its level-win block, its link-check overlay (checking, failed, reward) and its manual
// milestone panel; the Almedia (Freecash) and Vybs popups, link-check overlays, check-failed popups
// and lobby promotion buttons.  Every part starts hidden; the managers (MistplayManager, AlmediaManager, VybsManager)
// get their references and bind their buttons here.
#include "engine/GameObject.h"

namespace PartnerPanels {

// Builds everything under `canvas` (the entry and promotion buttons go on the home panel, the
// unlock-progress block on the large level-win panel `winPanel`).  Either panel may be null: its parts are left out.
void Build(engine::GameObject* canvas, engine::GameObject* homePanel, engine::GameObject* winPanel = nullptr);

}  // namespace PartnerPanels
