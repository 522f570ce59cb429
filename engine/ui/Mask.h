#pragma once
// Clipping of a subtree to an object's rectangle (its axis-aligned bounds on the canvas): drawing
// outside is cut away and pointer hits outside do not count.  Mask also decides whether its own
// object's graphic shows.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GameObject;

class RectMask2D : public Component {
public:
};

class Mask : public Component {
public:
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool v) { showMaskGraphic_ = v; }

private:
    bool showMaskGraphic_ = true;
};

// Whether an enabled mask on the object's parents (or the object itself, for RectMask2D and Mask
// alike) cuts the canvas point away.
bool IsClippedByMasks(const GameObject* go, Vector2 canvasPoint);

}  // namespace engine
