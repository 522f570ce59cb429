#pragma once
// The purchasable items, as the editor sets them on the purchase manager: one list per category,
// no product type twice.
//
//   coin packs (consumable)            COIN_PACKAGE_1..3; the third holds more than 2 extra tubes,
//                                      so its purchase plays the treasure box
//   no forced ads (non-consumable)     NO_FORCED_ADS
//   24 hours without forced ads        NO_FORCED_ADS_24_H (consumable, Duration 24)
//   booster bundles (consumable)       tube, undo, hint, in that order (the booster popup shows the
//                                      card at the booster's position)
//   skip-ticket packs (consumable)     10, 50 and 150 tickets
//   holiday bundles                    HOLIDAY_BUNDLE (consumable), HOLIDAY_BUNDLE_PERMANENT
//                                      (non-consumable)
// No subscription is sold.
#include "Scripts/IAPManager.h"

namespace ProductCatalogue {

// Puts the lists on the manager: its first frame builds the catalogue from them, or, when that
// frame has passed, the catalogue is built and registered again at once.
void Install(IAPManager& manager);

}  // namespace ProductCatalogue
