#pragma once
// LevelWinVisual: put on a one-shot effect object (a level-win burst); the last event of the
// effect's animation calls `DestroyOneself`, which removes the object with its children at the end
// of the frame.  Calling it again before then changes nothing.  The play scene's builder registers
// the event name.
//
//   clip->AddEvent(clipLength, "DestroyOneself");
//   fx->AddComponent<LevelWinVisual>();
#include "engine/Component.h"

class LevelWinVisual : public engine::Component {
public:
    void DestroyOneself();
};
