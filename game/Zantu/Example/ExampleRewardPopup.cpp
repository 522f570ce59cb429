/*
 * Shows a grant's items as text and, on a claim, passes the stored grant to the caller's action
 * before destroying its own object.
 */
#include "Zantu/Example/ExampleRewardPopup.h"

#include "engine/GameObject.h"

using Zantu::ExternalOffers::OfferRewardGrant;

void ExampleRewardPopup::Awake() {
    if (auto* b = _claimButton.Get()) b->onClick.Add(this, &ExampleRewardPopup::OnClaimClicked);
}

void ExampleRewardPopup::Show(const OfferRewardGrant& grant, Claimed onClaimed) {
    // Keeps a copy because the claim comes after Show has returned, when the caller's reference
    // may no longer be valid.
    _grant = grant;
    _onClaimed = std::move(onClaimed);
    if (auto* t = _rewardText.Get()) t->SetText(BuildItemsText(grant));
    gameObject()->SetActive(true);
}

std::string ExampleRewardPopup::BuildItemsText(const OfferRewardGrant& grant) {
    if (grant.Items().empty()) return "You have a reward waiting!";
    std::string text = "You earned:";
    for (const auto& item : grant.Items()) text += "\n" + item.Type + " x" + std::to_string(item.Amount);
    return text;
}

void ExampleRewardPopup::OnClaimClicked() {
    // A click before Show has nothing to run and just removes the popup.
    if (_onClaimed && _grant) _onClaimed(*_grant);
    engine::Destroy(gameObject());
}
