#pragma once
// The play-mode card templates: a card with "TEXT_Title", "TEXT_Progress" over "ProgressBar"
// ("IMG_BarMask/IMG_Bar"), "IMG_LeftTime" with "TEXT_LeftTime", "BUT_Play" with "TEXT_Label",
// "TrophyArea", and the guide hand "IMG_GuideHand" with "TEXT_Guide" (both hidden).
#include "engine/GameObject.h"

namespace ModeCardTemplates {

engine::Prefab ClassicCardTemplate();
engine::Prefab ChallengeCardTemplate();

}  // namespace ModeCardTemplates
