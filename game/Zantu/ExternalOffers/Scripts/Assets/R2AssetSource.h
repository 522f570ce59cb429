#pragma once
// R2AssetSource: offer views on object storage.
//   base = baseUrl without trailing "/" + "/" + (basePath without outer slashes + "/", when not empty)
// Requests under the base carry "Authorization: Bearer <token>" once the backend has handed a
// token over (SetToken; each fetch may bring a new one).  The token lives in memory only and is
// never logged.
#include "Zantu/ExternalOffers/Scripts/Assets/IRemoteAssetSource.h"

namespace Zantu::ExternalOffers::Assets {

class R2AssetSource : public IRemoteAssetSource {
public:
    R2AssetSource(const std::string& baseUrl, const std::string& basePath, const std::string& catalogFileName);

    std::optional<std::string> CatalogUrl() const override { return _catalogUrl; }
    bool Owns(const std::string& url) const override;
    std::string TransformId(const std::string& url) const override;
    void Authorize(engine::WebRequest& request) const override;
    void SetToken(const std::string& token) override { _token = token; }

    const std::string& Base() const { return _base; }
    std::string PlaceholderHost() const { return PlaceholderPrefix(); }

private:
    std::string _base;
    std::optional<std::string> _catalogUrl;
    std::optional<std::string> _token;
};

}  // namespace Zantu::ExternalOffers::Assets
