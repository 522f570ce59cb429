/*
 * Copies the override maps at construction and answers each lookup from those copies, falling back
 * to an address derived from the key when an override is absent or empty.
 */
#include "Zantu/ExternalOffers/Scripts/Assets/OfferAddressResolver.h"

namespace Zantu::ExternalOffers::Assets {

OfferAddressResolver::OfferAddressResolver(const Overrides* popupOverrides, const Overrides* widgetOverrides) {
    // A null pointer means no overrides and leaves the map empty.
    if (popupOverrides) _popupOverrides = *popupOverrides;
    if (widgetOverrides) _widgetOverrides = *widgetOverrides;
}

std::string OfferAddressResolver::ResolvePopup(const std::string& source, const std::string& eventId) const {
    const std::string key = LookupKey(source, eventId);
    auto it = _popupOverrides.find(key);
    return it != _popupOverrides.end() && !it->second.empty() ? it->second : key;
}

std::string OfferAddressResolver::ResolveWidget(const std::string& source, const std::string& eventId) const {
    const std::string key = LookupKey(source, eventId);
    auto it = _widgetOverrides.find(key);
    // An override is used as it stands; only the fallback gets the suffix, as in "s.e1.widget".
    return it != _widgetOverrides.end() && !it->second.empty() ? it->second : key + WidgetSuffix;
}

}  // namespace Zantu::ExternalOffers::Assets
