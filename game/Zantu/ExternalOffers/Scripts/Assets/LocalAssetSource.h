#pragma once
// LocalAssetSource: nothing remote; offer views come only from the catalog the game ships.
#include "Zantu/ExternalOffers/Scripts/Assets/IRemoteAssetSource.h"

namespace Zantu::ExternalOffers::Assets {

class LocalAssetSource : public IRemoteAssetSource {
public:
    std::optional<std::string> CatalogUrl() const override { return std::nullopt; }
    bool Owns(const std::string&) const override { return false; }
    std::string TransformId(const std::string& url) const override { return url; }
    void Authorize(engine::WebRequest&) const override {}
    void SetToken(const std::string&) override {}
};

}  // namespace Zantu::ExternalOffers::Assets
