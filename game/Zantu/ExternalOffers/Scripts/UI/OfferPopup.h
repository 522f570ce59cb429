#pragma once
// OfferPopup: an offer's popup: a close button (shown after the delay), a call-to-action button
// and reward rows made from a row template inside the popup.
//
// The call to action reports to the facade (OfferViewRouting: the facade's event, the source's
// last interaction and the link), then closes the popup with its fade; the close button closes it
// with its fade.  SetRewards rebuilds the rows: the rows of an earlier call are destroyed, the
// template is hidden and one copy is made per reward, in order, beside the template.
#include <optional>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/UI/OfferPopupBase.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferRewardDisplay.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferRewardItem.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

namespace Zantu::ExternalOffers::UI {

class OfferPopup : public OfferPopupBase {
public:
    void Awake() override;

    // Null (nullopt) makes no rows and keeps none of the earlier ones.
    void SetRewards(const std::optional<std::vector<OfferRewardDisplay>>& rewards);
    void OnCtaClicked();
    void OnCloseClicked();
    void ClearRewardItems();

    // What the template sets.  `rowTemplate` makes fresh copies of the row's object.
    void SetCloseButton(engine::Button* b) { _closeButton = b; }
    void SetCtaButton(engine::Button* b) { _ctaButton = b; }
    void SetRewardTemplate(OfferRewardItem* row, engine::Prefab rowTemplate) {
        _rewardTemplate = row;
        _rewardRowTemplate = std::move(rowTemplate);
    }
    engine::Button* closeButton() const { return _closeButton.Get(); }
    engine::Button* ctaButton() const { return _ctaButton.Get(); }
    std::vector<OfferRewardItem*> rewardItems() const;

protected:
    void SetCloseButtonShown(bool shown) override;

private:
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::Button> _ctaButton;
    engine::Ref<OfferRewardItem> _rewardTemplate;
    engine::Prefab _rewardRowTemplate;
    std::vector<engine::Ref<OfferRewardItem>> _rewardItems;
};

}  // namespace Zantu::ExternalOffers::UI
