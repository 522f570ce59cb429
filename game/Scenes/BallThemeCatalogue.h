#pragma once
// The ball themes' catalogue: what each of the 33 themes looks like (0 the plain ball, 1 to 30
// one per adventure event, 31 and 32 the holiday-bundle themes), as the data that
// BallThemeCtrl and BallThemeColorCtrl are filled with.
//
// Every theme has its own sprite row: one patterned ball figure (Scenes/BallFigures.h) in
// the twelve ball colours.  Some themes add a looping particle effect around the ball
// (SPRITE_AND_EFFECT); theme 20 is a ball made of particles alone (ONLY_EFFECT).  The effects
// take their colours from one effect-colour row: per ball colour a light and a heavy tone.
//
//   BallThemeCatalogue::AddTo(canvas);   // the skins of the play scene
#include <array>
#include <vector>

#include "Scripts/BallThemeCtrl.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace BallThemeCatalogue {

// The particle effects a theme can wear.
enum class Effect { None, Sparkle, Embers, Bubbles, Snow, Sparks, Confetti, Orb };

struct ThemeLook {
    const char* title;   // what the look is, for the sheet and the log
    const char* sprite;  // the ball figure (unused by ONLY_EFFECT)
    BallThemeCtrl::ThemeType type;
    Effect effect;
};

// The looks by theme index.
const std::vector<ThemeLook>& Looks();

// The twelve ball colours, colour 1 first.
const std::array<engine::Color, 12>& BallColors();

// The looping effect template of a kind (an EffectColorCtrl on its root lists its systems);
// an empty template for None.
engine::Prefab EffectTemplate(Effect effect);

// Adds the skins to `host`: a BallThemeColorCtrl with one sprite row per theme and the effect
// colours, and a BallThemeCtrl with one theme set per look.
void AddTo(engine::GameObject* host);

}  // namespace BallThemeCatalogue
