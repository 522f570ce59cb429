#pragma once
// The store of the play scene: the store panel with its scrolling cards, the five purchase popups,
// the five holiday-bundle popups under one parent, the purchase overlay with its packages and
// flying items, the restore and deferred panels, the play screen's store and coin-add buttons and
// the home panel's holiday-bundle button and remove-ads hints; then the IAPStoreManager wired to
// them.
//
// Paths the game and its tests use:
//   Canvas/IAPStore/IAPStorePanel/SCROLL_Item/Viewport/Content/<card>   store cards
//   Canvas/IAPStore/IAPPurchasePanel                                    purchase overlay
//   Canvas/IMG_PlayUI/BUT_Store                                         the play screen's store button
#include "Scenes/SceneKit.h"
#include "engine/GameObject.h"

class IAPStoreManager;
namespace engine {
class Text;
}  // namespace engine

namespace StorePanels {

constexpr const char* kRootName = "IAPStore";
// A counter pill of the play screen (icon and number).  The coin counter's right end takes the
// store's coin-add button, its icon and number moving left to make room.
using CounterPill = SceneKit::CounterPill;
// Builds everything under `canvas`; playUi is the in-level interface root, homePanel the home
// panel (either may be null: its buttons are then left out), coins the play screen's coin counter
// (without one there is no coin-add button).
IAPStoreManager* Build(engine::GameObject* canvas, engine::GameObject* playUi, engine::GameObject* homePanel,
                       const CounterPill& coins = {});

}  // namespace StorePanels
