#pragma once
// OfferWidget: a tappable entry point for one offer.  Without a button set, it takes the button
// on its own object; with neither a tap does nothing.  A tap raises Clicked, then tells the
// facade (OfferViewRouting).
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace Zantu::ExternalOffers::UI {

class OfferWidget : public engine::Component {
public:
    std::string Source;
    std::string EventId;
    engine::Event<OfferWidget*> Clicked;

    void Bind(const std::string& source, const std::string& eventId);
    void SetVisible(bool visible);
    void OnClicked();

    void SetButton(engine::Button* b) { _button = b; }
    engine::Button* button() const { return _button.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Button> _button;
};

}  // namespace Zantu::ExternalOffers::UI
