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
//   star_off                            -> the outline of that star (an empty rating star)
//   arrow_right, arrow_left, arrow_up, arrow_down -> arrow pointing that way
//   close, check, plus, play, gear      -> cross, check mark, plus sign, triangle, gear
// and the patterned balls of the ball themes (BallFigures.h), each a ball in the image's colour:
//   ball_glossy (candy shine), ball_striped (a white ball with a coloured band), ball_dotted
//   (polka dots), ball_ringed (a target), ball_star, ball_faceted (a cut gem), ball_planet
//   (with its ring), ball_fruit (stem and leaf), ball_smile, ball_googly (faces), ball_metal
//   (chrome), ball_glass (clear with a core), ball_swirl (lollipop), ball_heart, ball_flower,
//   ball_donut, ball_moon (night with a crescent), ball_sun (rays), ball_cat, ball_beach
//   (wedges), ball_button (sewing button), ball_eye, ball_dice, ball_bubble (soap bubble),
//   ball_checker, ball_pumpkin, ball_snow (snowflake), ball_bolt (lightning), ball_hex
//   (honeycomb), ball_soccer, ball_football (an oval ball with laces)
// An empty name is a plain rectangle.  A name missing from the table is drawn as a plain rectangle
// too, and logged once (as a warning) so that a misspelt sprite shows up in the log.
#include <string_view>
#include <vector>

#include "engine/ui/Painter.h"

namespace engine {

enum class SpriteFigure {
    Rectangle, RoundedRect, Button, Panel, Pill, Outline, Circle, Ball, Tube, Coin, Star, StarOutline, Heart, Lock,
    ArrowRight, ArrowLeft, ArrowUp, ArrowDown, Cross, Check, Plus, Triangle, Gear, Diamond, Gradient,
    BallGlossy, BallStriped, BallDotted, BallRinged, BallStar, BallFaceted, BallPlanet, BallFruit, BallSmile,
    BallGoogly, BallMetal, BallGlass, BallSwirl, BallHeart, BallFlower, BallDonut, BallMoon, BallSun, BallCat,
    BallBeach, BallButton, BallEye, BallDice, BallBubble, BallChecker, BallPumpkin, BallSnow, BallBolt, BallHex,
    BallSoccer, BallFootball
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
