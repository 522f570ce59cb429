/*
 * Connects a scene object to the offers package and carries each reward from its event to its
 * acknowledgement. Start initializes the package, subscribes the handlers and then supplies the
 * roots and icon resolver. The two trigger methods look the package up through Instance each time
 * and report "not shown" when there is none. Rewards go through a claim popup or directly, and
 * both routes end in GrantAndConfirm.
 */
#include "Zantu/Example/ExampleManager.h"

#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"
#include "engine/Application.h"
#include "engine/Debug.h"

using namespace Zantu::ExternalOffers;

engine::Transform* ExampleManager::PopupsRoot() const {
    if (auto* root = _popupsRoot.Get()) return root;
    return transform();
}

void ExampleManager::Start() {
    ExternalOffersInitParams params;
    params.AppToken = _appToken;
    params.Adid = _adid;
    params.AppId = _appId;
    params.UrlOpener = [](const std::string& url) { engine::Application::OpenURL(url); };
    ZantuExternalOffers* offers = ZantuExternalOffers::Initialize(&params);

    auto named = [](const char* what) {
        // Captures just the pointer, which is fine for the string literals passed below because
        // they live as long as the program; a temporary buffer would not.
        return [what](const std::string& source, const std::string& eventId) {
            engine::Debug::Log(std::string("[Example] ") + what + source + "." + eventId);
        };
    };
    offers->Initialized.Add(this, [] { engine::Debug::Log("[Example] ZantuExternalOffers initialized."); });
    offers->OfferRewardsReceived.Add(this, [this](const std::vector<OfferRewardGrant>& grants) { OnOfferRewardsReceived(grants); });
    offers->OfferPopupOpened.Add(this, named("Popup opened: "));
    offers->OfferPopupClosed.Add(this, named("Popup closed: "));
    offers->OfferPopupCtaClicked.Add(this, named("CTA tapped: "));
    offers->OfferWidgetClicked.Add(this, named("Widget clicked: "));
    offers->ErrorOccurred.Add(this, [](const std::string& key, const std::string& message) {
        engine::Debug::LogWarning("[Example] Offers error [" + key + "]: " + message);
    });

    offers->SetPopupsRoot(Flow::OfferViewRef(PopupsRoot()->gameObject()));
    if (auto* widgets = _widgetsRoot.Get()) offers->SetWidgetsRoot(Flow::OfferViewRef(widgets->gameObject()));
    // The resolver captures this copy rather than the component, so it does not depend on the
    // component's lifetime, and later changes to the field do not reach it.
    const std::string placeholder = _rewardIconPlaceholder;
    offers->SetRewardIconResolver([placeholder](const std::string&) { return placeholder; });
}

bool ExampleManager::OnLevelCompleted() {
    bool shown = false;
    if (auto* offers = ZantuExternalOffers::Instance()) {
        Flow::OfferData data{{"level", Configs::JsonValue(_simulatedLevel)}};
        shown = offers->TryShowOfferPopup(&data, nullptr);
    }
    // The escaped bytes are the UTF-8 form of a right arrow. The level logged is the one just
    // asked about, so this stays ahead of the increment.
    engine::Debug::Log("[Example] TryShowOfferPopup(level " + std::to_string(_simulatedLevel) + ") \xE2\x86\x92 " +
                       (shown ? "shown" : "not shown"));
    // Advances whether or not a popup was shown, so successive calls ask with 2, 3, 4 and so on.
    ++_simulatedLevel;
    return shown;
}

bool ExampleManager::OnReturnedToHome() {
    bool shown = false;
    if (auto* offers = ZantuExternalOffers::Instance()) shown = offers->TryShowOfferPopup(nullptr, nullptr);
    engine::Debug::Log(std::string("[Example] TryShowOfferPopup() \xE2\x86\x92 ") + (shown ? "shown" : "not shown"));
    return shown;
}

void ExampleManager::OnOfferRewardsReceived(const std::vector<OfferRewardGrant>& grants) {
    engine::Debug::Log("[Example] Rewards ready to grant: " + std::to_string(grants.size()));
    for (const auto& grant : grants) {
        // Each grant gets its own popup. Without a template, or when instantiating yields no
        // popup, control falls through to granting at once, so the grant is still handled.
        if (_rewardPopupTemplate) {
            auto* popup = engine::Instantiate<ExampleRewardPopup>(_rewardPopupTemplate, PopupsRoot()->gameObject());
            if (popup) {
                // The callback is a static method, so a popup claimed later needs no live manager.
                popup->Show(grant, &ExampleManager::GrantAndConfirm);
                continue;
            }
        }
        GrantAndConfirm(grant);
    }
}

void ExampleManager::GrantAndConfirm(const OfferRewardGrant& grant) {
    for (const auto& item : grant.Items())
        engine::Debug::Log("[Example] Granting " + item.Type + " x" + std::to_string(item.Amount) + " (reward " +
                           grant.RewardId() + ")");
    // Confirmation comes after the items are handled, and is skipped when the package instance no
    // longer exists.
    if (auto* offers = ZantuExternalOffers::Instance()) offers->ConfirmRewardGranted(&grant);
}
