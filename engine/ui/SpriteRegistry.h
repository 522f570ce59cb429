#pragma once
// SpriteRegistry: how an image's sprite name is drawn.  The engine draws; the looks are the
// game's, registered by name at start-up.  A name is looked up whole and exactly.  An empty name
// is a plain rectangle; a name nobody registered is drawn as a plain rectangle too and logged once
// (as a warning), so that a misspelt sprite shows up in the log.
//
//   engine::RegisterSprite("disc", [](engine::Painter& p, const engine::Shape& base, float ppu) {
//       engine::Shape s = base;
//       s.kind = engine::ShapeKind::Ellipse;
//       p.Draw(s);
//   });
//
// A draw function gets the image's base shape (centre, rotation, half size, colour and fill mask,
// in pixels) and the pixels per canvas unit (to scale fixed details such as outline widths).
// Registration is kept for the run (it is not part of the engine state that tests reset).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Painter.h"

namespace engine {

using SpriteDrawFn = std::function<void(Painter& painter, const Shape& base, float pixelsPerUnit)>;

// How a look meets an image that keeps its aspect (Image::preserveAspect): stretched over the
// whole rectangle, or drawn in the square of the smaller half size.
enum class SpriteFit { Stretch, KeepSquare };

struct SpriteLook {
    SpriteDrawFn draw;
    SpriteFit fit = SpriteFit::KeepSquare;
    float shadedCorner = 0.35f;  // corner radius, as a share of the smaller half size, when a material shades it
};

// Registers (or replaces) the look of `name`.
void RegisterSprite(std::string name, SpriteDrawFn draw, SpriteFit fit = SpriteFit::KeepSquare, float shadedCorner = 0.35f);
// The look of `name`; null for the empty name and for a name nobody registered (logged once).
const SpriteLook* FindSprite(std::string_view name);
// Every registered name, sorted.
std::vector<std::string> RegisteredSprites();

// The look of an empty or unknown name: the image's rectangle, square corners.
void DrawPlainRectangle(Painter& painter, const Shape& base);

}  // namespace engine
