#pragma once
// The rows of the play screen that the panels built into it line up with, on the canvas: the
// centre line of the top bar (restart, counters, level, settings) and that of the row of event
// buttons under it (adventure on the left, daily tasks and the store on the right).
//
//   SceneKit::MakeButton("BUT_DailyTask", playUi, {300, PlayRows::kEventRowY}, ...);
namespace PlayRows {

constexpr float kTopBarY = 600;
constexpr float kTopBarHeight = 104;
constexpr float kEventRowY = 450;

}  // namespace PlayRows
