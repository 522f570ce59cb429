#pragma once
// AttributionInfo: the optional attribution values sent with each backend fetch.
#include <string>

namespace Zantu::ExternalOffers::Core {

struct AttributionInfo {
    std::string InstallCountry;
    std::string NetworkName;
    std::string Campaign;
    bool HasAny() const { return !InstallCountry.empty() || !NetworkName.empty() || !Campaign.empty(); }
};

}  // namespace Zantu::ExternalOffers::Core
