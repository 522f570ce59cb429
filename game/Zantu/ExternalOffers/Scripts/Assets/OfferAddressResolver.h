#pragma once
// OfferAddressResolver: the asset addresses of an offer's popup and widget.
//   popup  = the popup override for "source.eventId" when not empty, else "source.eventId"
//   widget = the widget override for "source.eventId" when not empty, else "source.eventId.widget"
#include <map>
#include <string>

namespace Zantu::ExternalOffers::Assets {

class OfferAddressResolver {
public:
    static constexpr const char* WidgetSuffix = ".widget";
    using Overrides = std::map<std::string, std::string>;

    OfferAddressResolver() = default;
    OfferAddressResolver(const Overrides* popupOverrides, const Overrides* widgetOverrides);

    static std::string LookupKey(const std::string& source, const std::string& eventId) { return source + "." + eventId; }
    std::string ResolvePopup(const std::string& source, const std::string& eventId) const;
    std::string ResolveWidget(const std::string& source, const std::string& eventId) const;

private:
    Overrides _popupOverrides;
    Overrides _widgetOverrides;
};

}  // namespace Zantu::ExternalOffers::Assets
