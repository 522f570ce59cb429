#pragma once
// The trophy objects: the trophy template (picture, banner with its tag, three stars), the room's
// card template and the trophy room with its pager, hidden until something opens it.
#include "Scripts/TrophyRoomCtrl.h"
#include "engine/GameObject.h"

namespace TrophyPanels {

// A trophy: the picture with a click trigger, "IMG_Banner/TEXT_Info" and "StarRoot/IMG_Star0..2".
engine::Prefab TrophyTemplate();
// A room card: "Trophy", "TEXT_Date", "TEXT_Mode".
engine::Prefab TrophyCardTemplate();

// Builds the trophy room under `canvas` (switched off).
TrophyRoomCtrl* Build(engine::GameObject* canvas);

}  // namespace TrophyPanels
