/*
 * Fills one reward row from its display data; each part is optional, and every call rewrites both,
 * so a row can be reused.
 */
#include "Zantu/ExternalOffers/Scripts/UI/OfferRewardItem.h"

#include "engine/GameObject.h"

namespace Zantu::ExternalOffers::UI {

void OfferRewardItem::Set(const OfferRewardDisplay& reward) {
    if (auto* icon = _icon.Get()) {
        icon->SetSprite(reward.Icon);
        icon->gameObject()->SetActive(!reward.Icon.empty());
    }
    if (auto* text = _amountText.Get()) text->SetText(reward.Amount > 0 ? std::to_string(reward.Amount) : std::string());
}

}  // namespace Zantu::ExternalOffers::UI
