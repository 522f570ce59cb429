#pragma once
// The trophy objects: the trophy template (picture, banner with its tag, three stars), the room's
// card template, the trophy room with its pager, the trophy area (trophy on its glow and star) and the
// collect popup, each hidden until something opens it.
#include "Scripts/TrophyGetCtrl.h"
#include "Scripts/TrophyRoomCtrl.h"
#include "engine/GameObject.h"

namespace TrophyPanels {

// A trophy: the picture with a click trigger, "IMG_Banner/TEXT_Info" and "StarRoot/IMG_Star0..2".
engine::Prefab TrophyTemplate();
// A room card: "Trophy", "TEXT_Date", "TEXT_Mode".
engine::Prefab TrophyCardTemplate();

// A trophy area: "IMG_Glow", "IMG_Star" and "Trophy".
engine::Prefab TrophyAreaTemplate();
// The burst of stars over a collected trophy, gold for classic and violet for challenge trophies.
engine::Prefab StarEffectTemplate(TrophyDataManager::Type type);

// Builds the collect popup under `canvas` (switched off).
TrophyGetCtrl* BuildCollectPopup(engine::GameObject* canvas);
// Builds the trophy room and the collect popup under `canvas` (both switched off); returns the room.
TrophyRoomCtrl* Build(engine::GameObject* canvas);

}  // namespace TrophyPanels
