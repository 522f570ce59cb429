#pragma once
// FirebaseRemoteConfigProvider: the offers package's default source of remote-configuration
// texts, the values already active in the cloud backend's remote configuration (no fetch is
// started).  An empty key, or any failure of the service, gives none.
#include "Zantu/ExternalOffers/Scripts/Configs/IRemoteConfigProvider.h"

namespace Zantu::ExternalOffers::Configs {

class FirebaseRemoteConfigProvider : public IRemoteConfigProvider {
public:
    std::optional<std::string> GetConfigValue(const std::string& key) override;
};

}  // namespace Zantu::ExternalOffers::Configs
