#pragma once
// The flat figures drawn for sprite names.  A name is split into words (at '_', '-', blanks, dots,
// digits and lower-to-upper case changes); the first word that names a figure decides, and only
// when none does, the first word that names a plate (background, bar, button, panel):
//   tube, bottle, container, glass, flask                          -> glass tube, open at the top
//   ball, circle, dot, round, disc, bubble                         -> circle (a ball with a gloss spot)
//   coin, gold, money                                              -> coin
//   star                                                           -> five-pointed star
//   heart, life, lives                                             -> heart
//   lock, locked, padlock                                          -> padlock
//   arrow, next, right / back, left, prev / up / down              -> arrow pointing that way
//   close, cross, x, exit, cancel                                  -> cross
//   check, tick, ok, done, complete                                -> check mark
//   plus, add                                                      -> plus sign
//   play, triangle                                                 -> triangle
//   gear, setting, settings, cog                                   -> gear
//   diamond, gem                                                   -> diamond
//   ring, outline                                                  -> rounded outline
// plates:
//   bg, background, mask, dim, overlay, shade, square, rect, line  -> plain rectangle
//   bar, fill, progress, slider, pill, capsule, handle             -> pill
//   button, btn                                                    -> rounded rectangle (round corners)
//   panel, popup, card, board, window, dialog                      -> rounded panel
// anything else is a rounded rectangle; an empty name a plain rectangle.
#include <string_view>

#include "engine/ui/Painter.h"

namespace engine {

enum class SpriteFigure {
    Rectangle, RoundedRect, Button, Panel, Pill, Outline, Circle, Ball, Tube, Coin, Star, Heart, Lock,
    ArrowRight, ArrowLeft, ArrowUp, ArrowDown, Cross, Check, Plus, Triangle, Gear, Diamond
};

SpriteFigure FigureForSprite(std::string_view spriteName);

// Draws the figure over a base shape that carries the image's centre, rotation, half size,
// colour and fill mask (pixels).  `pixelsPerUnit` scales the fixed details (outline widths).
void DrawFigure(Painter& painter, SpriteFigure figure, const Shape& base, float pixelsPerUnit);

}  // namespace engine
