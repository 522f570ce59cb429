#pragma once
// IRemoteConfigProvider: where the offers package reads its remote-configuration texts.
#include <optional>
#include <string>

namespace Zantu::ExternalOffers {

class IRemoteConfigProvider {
public:
    virtual ~IRemoteConfigProvider() = default;
    // The text value of a key, or none.
    virtual std::optional<std::string> GetConfigValue(const std::string& key) = 0;
};

}  // namespace Zantu::ExternalOffers
