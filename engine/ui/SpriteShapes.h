#pragma once
// The flat figures drawn for sprite names.  An image's sprite name is looked up, whole and exactly,
// in one table (SpriteTable) that gives its figure:
//   background                          -> vertical gradient, lighter at the top
//   rect                                -> plain rectangle
//   rounded                             -> rectangle with slightly rounded corners
//   button                              -> rounded rectangle (round corners)
//   panel, card                         -> rounded card
//   bar                                 -> pill
//   outline                             -> rounded outline
//   circle                              -> flat circle
//   ball                                -> shaded circle with a gloss spot
//   tube                                -> glass tube, round at the bottom, open at the top
//   coin, star, heart, lock, gem        -> coin, five-pointed star, heart, padlock, diamond
//   arrow_right, arrow_left, arrow_up, arrow_down -> arrow pointing that way
//   close, check, plus, play, gear      -> cross, check mark, plus sign, triangle, gear
// An empty name is a plain rectangle.  A name missing from the table is drawn as a plain rectangle
// too, and logged once (as a warning) so that a misspelt sprite shows up in the log.
#include <string_view>
#include <vector>

#include "engine/ui/Painter.h"

namespace engine {

enum class SpriteFigure {
    Rectangle, RoundedRect, Button, Panel, Pill, Outline, Circle, Ball, Tube, Coin, Star, Heart, Lock,
    ArrowRight, ArrowLeft, ArrowUp, ArrowDown, Cross, Check, Plus, Triangle, Gear, Diamond, Gradient
};

struct SpriteLook {
    const char* name;
    SpriteFigure figure;
};
// Every sprite name with a look, in the order above.
const std::vector<SpriteLook>& SpriteTable();

SpriteFigure FigureForSprite(std::string_view spriteName);

// Draws the figure over a base shape that carries the image's centre, rotation, half size,
// colour and fill mask (pixels).  `pixelsPerUnit` scales the fixed details (outline widths).
void DrawFigure(Painter& painter, SpriteFigure figure, const Shape& base, float pixelsPerUnit);

}  // namespace engine
