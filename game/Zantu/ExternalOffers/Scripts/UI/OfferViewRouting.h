#pragma once
// OfferViewRouting: where the offer views send what the player does.  The package's facade fills
// it in when it starts; until then (and in tests that leave it empty) the views act on their own
// and report nothing.
//
//   popup call to action -> popupCtaClicked(popup)        (the facade's NotifyPopupCtaClicked)
//   widget tap           -> widgetClicked(source, event)  (the facade's NotifyWidgetClicked)
//   OfferWidgetRoot      -> setWidgetsRoot / clearWidgetsRoot (the facade's and the managed flow's)
#include <functional>
#include <string>

namespace engine {
class Transform;
}

namespace Zantu::ExternalOffers::UI {

class OfferPopup;

struct OfferViewRouting {
    // True once the facade's instance exists.
    std::function<bool()> facadeExists;
    std::function<void(OfferPopup* popup)> popupCtaClicked;
    std::function<void(const std::string& source, const std::string& eventId)> widgetClicked;
    std::function<void(engine::Transform* root)> setWidgetsRoot;
    // Only when the facade has a managed flow.
    std::function<void(engine::Transform* root)> clearWidgetsRoot;

    bool FacadeExists() const { return facadeExists && facadeExists(); }
    static OfferViewRouting& Current();
};

}  // namespace Zantu::ExternalOffers::UI
