/*
 * Holds the single routing table that views and facade share.
 */
#include "Zantu/ExternalOffers/Scripts/UI/OfferViewRouting.h"

namespace Zantu::ExternalOffers::UI {

OfferViewRouting& OfferViewRouting::Current() {
    static OfferViewRouting routing;
    return routing;
}

}  // namespace Zantu::ExternalOffers::UI
