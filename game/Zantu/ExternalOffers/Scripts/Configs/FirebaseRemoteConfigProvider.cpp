/*
 * Looks a key up in the cloud backend's remote configuration and turns a std::exception into an
 * absent value, which the parser reports as a missing key.
 */
#include "Zantu/ExternalOffers/Scripts/Configs/FirebaseRemoteConfigProvider.h"

#include <exception>

#include "services/CloudBackend.h"

namespace Zantu::ExternalOffers::Configs {

std::optional<std::string> FirebaseRemoteConfigProvider::GetConfigValue(const std::string& key) {
    if (key.empty()) return std::nullopt;
    try {
        return services::CloudBackend::RemoteConfig().GetValue(key).StringValue();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace Zantu::ExternalOffers::Configs
