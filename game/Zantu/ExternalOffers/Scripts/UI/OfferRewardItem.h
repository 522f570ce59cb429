#pragma once
// OfferRewardItem: one reward row of an offer popup: the reward's picture (hidden when it has
// none) and its amount in decimal digits (empty for 0 or less).
#include "Zantu/ExternalOffers/Scripts/UI/OfferRewardDisplay.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Zantu::ExternalOffers::UI {

class OfferRewardItem : public engine::Component {
public:
    void Set(const OfferRewardDisplay& reward);

    void SetIcon(engine::Image* icon) { _icon = icon; }
    void SetAmountText(engine::Text* text) { _amountText = text; }
    engine::Image* icon() const { return _icon.Get(); }
    engine::Text* amountText() const { return _amountText.Get(); }

private:
    engine::Ref<engine::Image> _icon;
    engine::Ref<engine::Text> _amountText;
};

}  // namespace Zantu::ExternalOffers::UI
