#pragma once
// ExampleRewardPopup: the offers sample's minimal claim popup: it lists a grant's items and, on
// its claim button, runs the stored action with the grant and removes itself.
#include <functional>
#include <optional>
#include <string>

#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class ExampleRewardPopup : public engine::Component {
public:
    using Claimed = std::function<void(const Zantu::ExternalOffers::OfferRewardGrant&)>;

    void Awake() override;
    void Show(const Zantu::ExternalOffers::OfferRewardGrant& grant, Claimed onClaimed);
    static std::string BuildItemsText(const Zantu::ExternalOffers::OfferRewardGrant& grant);
    void OnClaimClicked();

    // Set by the popup's builder.
    engine::Ref<engine::Text> _rewardText;
    engine::Ref<engine::Button> _claimButton;

private:
    std::optional<Zantu::ExternalOffers::OfferRewardGrant> _grant;
    Claimed _onClaimed;
};
