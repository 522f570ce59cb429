#pragma once
// The play scene "01-ScenesPlay": the board canvas, the in-level interface (level texts, coin and
// ticket counters, restart, the three boosters, the reminders), the first-run guide overlays, the
// level-win panel and the play scene's managers.
//
// Paths the game and its tests use:
//   Canvas/Board                                   the board; tubes are its children
//   Canvas/IMG_PlayUI/IMG_TopBar                   the top bar: restart, counters, level, settings
//   Canvas/IMG_PlayUI/BUT_Restart                  restart
//   Canvas/IMG_PlayUI/IMG_Boosters/BUT_Undo|BUT_AddTube|BUT_Hint
//   Canvas/IMG_Guide/IMG_GuideLv1/GuideHand        the guide's hand
//   Canvas/IMG_Guide/BUT_Skip                      the guide's skip button
//   Canvas/IMG_LevelWin/IMG_Panel/BUT_Next         next level on the level-win panel
// The rows the panels line up with are in Scenes/PlayRows.h.
namespace PlayScene {

constexpr const char* kSceneName = "01-ScenesPlay";
// The bars the board lies between, and the holder of the toasts (each in the popup stack's overlay layer).
constexpr const char* kTopBarPath = "Canvas/IMG_PlayUI/IMG_TopBar";
constexpr const char* kBoosterBarPath = "Canvas/IMG_PlayUI/IMG_Boosters";
constexpr const char* kToastLayerName = "Canvas_Toasts";
void Build();

}  // namespace PlayScene
