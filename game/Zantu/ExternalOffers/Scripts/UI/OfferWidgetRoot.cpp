/*
 * Hands this object's transform to the facade as widgets root, polling until a facade exists.
 */
#include "Zantu/ExternalOffers/Scripts/UI/OfferWidgetRoot.h"

#include "Zantu/ExternalOffers/Scripts/UI/OfferViewRouting.h"

namespace Zantu::ExternalOffers::UI {

void OfferWidgetRoot::Start() { StartCoroutine(RegisterWhenReady()); }

engine::Routine OfferWidgetRoot::RegisterWhenReady() {
    while (!OfferViewRouting::Current().FacadeExists()) co_await engine::NextFrame{};
    auto& routing = OfferViewRouting::Current();
    if (routing.setWidgetsRoot) routing.setWidgetsRoot(transform());
    _registered = true;
}

void OfferWidgetRoot::OnDestroy() {
    auto& routing = OfferViewRouting::Current();
    // The facade may be gone by now, so it is checked again; without a registration there is no
    // root to clear.
    if (_registered && routing.FacadeExists() && routing.clearWidgetsRoot) routing.clearWidgetsRoot(transform());
}

}  // namespace Zantu::ExternalOffers::UI
