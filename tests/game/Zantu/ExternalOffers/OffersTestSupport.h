#pragma once
// Shared pieces of the offers package's tests: a provider over a plain map.
#include <map>
#include <optional>
#include <string>

#include "Zantu/ExternalOffers/Scripts/Configs/IRemoteConfigProvider.h"

namespace offerstest {

class MapProvider : public Zantu::ExternalOffers::IRemoteConfigProvider {
public:
    std::map<std::string, std::string> values;
    std::optional<std::string> GetConfigValue(const std::string& key) override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

}  // namespace offerstest
