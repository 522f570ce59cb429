/*
 * Adds buttons and reward rows to the popup base. Awake connects the buttons, and both click
 * handlers end in the base's animated Close. Rows are tracked by reference, so one destroyed
 * elsewhere is skipped when rows are listed or cleared.
 */
#include "Zantu/ExternalOffers/Scripts/UI/OfferPopup.h"

#include "Zantu/ExternalOffers/Scripts/UI/OfferViewRouting.h"

namespace Zantu::ExternalOffers::UI {

void OfferPopup::Awake() {
    if (auto* b = _closeButton.Get()) b->onClick.Add(this, &OfferPopup::OnCloseClicked);
    if (auto* b = _ctaButton.Get()) b->onClick.Add(this, &OfferPopup::OnCtaClicked);
}

void OfferPopup::SetCloseButtonShown(bool shown) {
    if (auto* b = _closeButton.Get()) b->gameObject()->SetActive(shown);
}

void OfferPopup::OnCtaClicked() {
    auto& routing = OfferViewRouting::Current();
    // Reported before Close, so the click's listener runs ahead of the Closed event. Without a
    // facade or a handler the popup still closes.
    if (routing.FacadeExists() && routing.popupCtaClicked) routing.popupCtaClicked(this);
    Close(false);
}

void OfferPopup::OnCloseClicked() { Close(false); }

void OfferPopup::ClearRewardItems() {
    for (auto& row : _rewardItems)
        if (auto* r = row.Get()) engine::Destroy(r->gameObject());
    _rewardItems.clear();
}

// Returns raw pointers to the rows alive now; don't keep them across a later SetRewards, which
// destroys those rows.
std::vector<OfferRewardItem*> OfferPopup::rewardItems() const {
    std::vector<OfferRewardItem*> out;
    for (auto& row : _rewardItems)
        if (auto* r = row.Get()) out.push_back(r);
    return out;
}

void OfferPopup::SetRewards(const std::optional<std::vector<OfferRewardDisplay>>& rewards) {
    OfferRewardItem* templ = _rewardTemplate.Get();
    // Without a template nothing is touched, not even existing rows.
    if (!templ) return;
    ClearRewardItems();
    engine::GameObject* templObject = templ->gameObject();
    templObject->SetActive(false);
    // By now the old rows are gone and the template is hidden, so a missing list or prefab leaves
    // the popup with no rows.
    if (!rewards || !_rewardRowTemplate) return;
    engine::GameObject* parent = templObject->parent();
    for (const auto& reward : *rewards) {
        engine::GameObject* copy = engine::Instantiate(_rewardRowTemplate, parent);
        auto* row = copy ? copy->GetComponent<OfferRewardItem>() : nullptr;
        if (!row) {
            if (copy) engine::Destroy(copy);
            continue;
        }
        row->Set(reward);
        // Activated only after Set, so a row does not show before it is filled.
        copy->SetActive(true);
        _rewardItems.emplace_back(row);
    }
}

}  // namespace Zantu::ExternalOffers::UI
