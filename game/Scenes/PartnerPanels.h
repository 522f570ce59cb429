#pragma once
// The reward partners' parts of the play scene: the Mistplay home entry, its locked and unlocked
// popups, its link-check overlay (checking, failed, reward) and its manual milestone panel; the
// Almedia (Freecash) and Vybs popups, link-check overlays, check-failed popups and lobby promotion
// buttons.  Every part starts hidden; the managers (MistplayManager, AlmediaManager, VybsManager)
// get their references and bind their buttons here.
#include "engine/GameObject.h"

namespace PartnerPanels {

// Builds everything under `canvas` (call after the home panel `homePanel`, so the popups draw above
// it; the entry and promotion buttons go on the home panel).
void Build(engine::GameObject* canvas, engine::GameObject* homePanel);

}  // namespace PartnerPanels
