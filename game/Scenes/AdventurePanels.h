#pragma once
// The adventure's scene objects: the adventure button, the panel with its card templates, and the
// ticket, reward, new-event, expiry, theme-trial and win popups, wired to the canvas's
// AdventureManager.  The catalogue is put on the adventure data service here.
#include "engine/GameObject.h"
#include "engine/Math.h"

class AdventurePlayButtonCtrl;

namespace AdventurePanels {

// An adventure button under `parent`; the home panel and the play screen each make one.
AdventurePlayButtonCtrl* BuildAdventureButton(engine::GameObject* parent, engine::Vector2 pos);
// Everything else, on the play scene's canvas (the canvas carries the AdventureManager); the
// play screen's adventure button goes on `playUi` when given, else on the canvas. Returns the
// adventure-disabled reminder, which only informs, for the toast layer.
engine::GameObject* Build(engine::GameObject* canvas, engine::GameObject* playUi);

}  // namespace AdventurePanels
