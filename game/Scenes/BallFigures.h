#pragma once
// The patterned balls of the ball themes (the "ball_..." sprite names): small procedural pictures,
// each drawn in the image's colour with lighter and darker tones of it, inside the square of the
// image's smaller half size.  One function per figure; SpriteLooks registers them by name.
#include <vector>

#include "engine/ui/Painter.h"

struct BallFigure {
    const char* name;
    void (*draw)(engine::Painter& painter, const engine::Shape& base);
};
// Every patterned ball, by sprite name.
const std::vector<BallFigure>& BallFigureTable();
