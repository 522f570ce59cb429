#pragma once
// The daily-task objects of the play scene: the daily-task button with its badge and tutorial tag,
// the panel with its ticket count, clock, daily-challenge button, claim animations and reminder,
// the card template, and the three task lists the manager reads.
#include "Scripts/DailyTaskManager.h"
#include "engine/GameObject.h"

namespace DailyTaskPanels {

// The card: IMG_Card (TEXT_Description, IMG_TicketReward/TEXT_Num, IMG_BoosterReward/IMG_Icon and
// TEXT_Num, IMG_Progress with IMG_Fill and TEXT_Progress, BUT_Task with IMG_Outline and TEXT_Label,
// IMG_ClaimRemind, IMG_Hand); a CanvasGroup whose alpha the "fade" bool brings from 0 to 1.
engine::Prefab DailyTaskCardTemplate();

// The tutorial, adventure-enable and adventure-disable task lists.
void FillTaskLists(DailyTaskManager& manager);

// Builds the button, the panel (hidden) and the manager that drives them under `canvas`. The
// button goes on the play screen `playUi` when given, else on the canvas.
DailyTaskManager* Build(engine::GameObject* canvas, engine::GameObject* playUi = nullptr);

}  // namespace DailyTaskPanels
