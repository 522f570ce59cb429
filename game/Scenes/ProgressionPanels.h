#pragma once
// The progression panels of the play scene: the ball-theme picker with its card template, the
// Dazidav Eziv home icon, popup, information page and level-win banner.  Child names are the ones
// ThemeManagement, ThemePic and RainbowFestManager look up.
#include <vector>

#include "engine/GameObject.h"

namespace ProgressionPanels {

// The theme card: IMG_Background, TEXT_Show, IMG_Choose, IMG_Choose_Rect, IMG_Expericing,
// IMG_Ball1..4, EFFECT_Ball1..4, IMG_Bg1; a Button on the root.
engine::Prefab ThemeCardTemplate();

// Builds the theme picker under `canvas` with its manager (hidden until opened). Returns its
// reminders that only inform (the lock and the theme-disabled reminders), for the toast layer.
std::vector<engine::GameObject*> Build(engine::GameObject* canvas);

// Builds the Dazidav Eziv parts and their manager: the icon on `homePanel`, the banner on the large
// level-win panel `winPanel`, the popup and its information page on `canvas`.
void BuildStreakEvent(engine::GameObject* canvas, engine::GameObject* homePanel, engine::GameObject* winPanel);

}  // namespace ProgressionPanels
