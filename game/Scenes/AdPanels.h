#pragma once
// The advertisement placeholders of the play scene: the full-screen card of the local mediation
// stand-in (above everything, blocking the pointer) and its banner strip along the bottom edge,
// below the booster bar.
#include "engine/GameObject.h"

class AdPlaceholderView;

namespace AdPanels {

// Height of the banner strip on the canvas; the booster bar ends above it.
constexpr float kBannerHeight = 56;
// The banner strip's object, a child of the canvas.
constexpr const char* kBannerName = "BUT_AdBanner";
constexpr const char* kBannerPath = "Canvas/BUT_AdBanner";

// Builds both under `canvas` and returns their view; the placeholder opens in the popup stack's
// overlay layer, the banner sits at the bottom of that layer.
AdPlaceholderView* BuildAdPlaceholder(engine::GameObject* canvas);

}  // namespace AdPanels
