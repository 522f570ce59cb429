/*
 * Turns button taps into a local event and a report to the facade, carrying the source and event
 * id last bound.
 */
#include "Zantu/ExternalOffers/Scripts/UI/OfferWidget.h"

#include "Zantu/ExternalOffers/Scripts/UI/OfferViewRouting.h"
#include "engine/GameObject.h"

namespace Zantu::ExternalOffers::UI {

void OfferWidget::Awake() {
    if (!_button) _button = GetComponent<engine::Button>();
    // Listens only to the button set by now; OnDestroy removes the handler from the button held
    // then.
    if (auto* b = _button.Get()) b->onClick.Add(this, &OfferWidget::OnClicked);
}

void OfferWidget::OnDestroy() {
    if (auto* b = _button.Get()) b->onClick.Remove(this, &OfferWidget::OnClicked);
}

void OfferWidget::Bind(const std::string& source, const std::string& eventId) {
    Source = source;
    EventId = eventId;
}

void OfferWidget::SetVisible(bool visible) { gameObject()->SetActive(visible); }

void OfferWidget::OnClicked() {
    Clicked.Invoke(this);
    auto& routing = OfferViewRouting::Current();
    if (routing.FacadeExists() && routing.widgetClicked) routing.widgetClicked(Source, EventId);
}

}  // namespace Zantu::ExternalOffers::UI
