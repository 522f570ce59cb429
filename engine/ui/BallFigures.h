#pragma once
// The patterned ball figures of the sprite table (the "ball_..." names): small procedural
// pictures, each drawn in the image's colour with lighter and darker tones of it, inside the
// square of the image's smaller half size.
#include "engine/ui/Painter.h"
#include "engine/ui/SpriteShapes.h"

namespace engine {

// A colour darkened by the factor f, and one moved the share t towards white (alpha kept).
Color Shade(const Color& c, float f);
Color Lighten(const Color& c, float t);

// Draws a patterned ball figure; false when `figure` is not one of them.
bool DrawBallFigure(Painter& painter, SpriteFigure figure, const Shape& base);

}  // namespace engine
