#pragma once
// ExampleManager: the offers package's sample integration in its simplest form.  On its first
// frame it starts the package with its start values and the system's URL opener, logs every event
// ("[Example] ..."), gives the package its popups root (its own when none is set), its widgets root
// (when set) and a reward-icon resolver that answers the placeholder sprite for every type.  A
// simulated level completion asks for a popup with "level" = the simulated level (2 at first,
// one more each time); a return home asks without data.  Rewards are shown in the claim popup
// (when a template is set) or granted at once, then acknowledged.  Nothing of the game uses it.
#include <string>
#include <vector>

#include "Zantu/Example/ExampleRewardPopup.h"
#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

class ExampleManager : public engine::Component {
public:
    // Scene data.
    std::string _appToken;
    std::string _adid;
    std::string _appId;
    engine::Ref<engine::RectTransform> _popupsRoot;
    engine::Ref<engine::RectTransform> _widgetsRoot;
    engine::Prefab _rewardPopupTemplate;  // makes an ExampleRewardPopup; optional
    std::string _rewardIconPlaceholder;
    int _simulatedLevel = 2;

    engine::Transform* PopupsRoot() const;

    void Start() override;
    bool OnLevelCompleted();
    bool OnReturnedToHome();

private:
    void OnOfferRewardsReceived(const std::vector<Zantu::ExternalOffers::OfferRewardGrant>& grants);
    static void GrantAndConfirm(const Zantu::ExternalOffers::OfferRewardGrant& grant);
};
