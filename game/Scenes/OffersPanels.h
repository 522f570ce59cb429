#pragma once
// The play scene's external-offer pieces: the reward claim popup, the reward animation panel, the
// layer the offer popups open in, the play widget's place under the adventure button, the home panel's five
// widget slots ("OfferRoot_01" to "OfferRoot_05", a column along its left edge), and the offers
// managers, each on a root object of its own with its references set.
//
// Paths the game and its tests use (under the canvas):
//   Popup_ExternalOfferRewardClaim/IMG_Panel/BUT_Claim     the claim button
//   Popup_ExternalOfferRewardClaim/IMG_Panel/IMG_Items     the reward rows (IMG_Coin, IMG_Hint, ...)
//   Panel_ExternalOfferReward                              the reward animation
//   IMG_Home/IMG_OfferWidgets/OfferRoot_0N                 the home widget slots
#include "engine/GameObject.h"

namespace OffersPanels {

constexpr const char* kClaimPopupName = "Popup_ExternalOfferRewardClaim";
constexpr const char* kRewardPanelName = "Panel_ExternalOfferReward";
constexpr const char* kPopupsRootName = "ExternalOfferPopups";
constexpr const char* kPlayWidgetRootName = "IMG_OfferPlayWidget";
constexpr const char* kHomeWidgetAreaName = "IMG_OfferWidgets";

// Builds everything under `canvas` (the popup stack draws each popup above what is open); `playUi` holds
// the play widget's place, `homePanel` the widget slots (either may be null).
void Build(engine::GameObject* canvas, engine::GameObject* playUi, engine::GameObject* homePanel);

}  // namespace OffersPanels
