#pragma once
// OfferWidgetRoot: put on a scene object to make it the managed flow's widget parent.  From its
// first frame it checks once per frame for the facade and, once it is there, registers its own
// transform as the widgets root; when destroyed after registering, it clears that root again.
#include "engine/Component.h"
#include "engine/Routine.h"

namespace Zantu::ExternalOffers::UI {

class OfferWidgetRoot : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;
    bool registered() const { return _registered; }

private:
    engine::Routine RegisterWhenReady();
    bool _registered = false;
};

}  // namespace Zantu::ExternalOffers::UI
