#pragma once
// GitHubAssetSource: offer views kept as raw files of a code-hosting repository.
//   raw base = "https://raw.githubusercontent.com/" + owner + "/" + repo + "/" + branch + "/"
//              + (basePath without outer slashes + "/", when it is not empty)
// Requests under the raw base carry "Authorization: token <token>" when a token is set.  The
// token comes from the configuration ("github_token"); SetToken is ignored.  It lives in memory
// only and is never logged.
#include "Zantu/ExternalOffers/Scripts/Assets/IRemoteAssetSource.h"

namespace Zantu::ExternalOffers::Assets {

class GitHubAssetSource : public IRemoteAssetSource {
public:
    static constexpr const char* kRawHost = "raw.githubusercontent.com";

    GitHubAssetSource(const std::string& owner, const std::string& repo, const std::string& branch,
                      const std::string& basePath, const std::string& catalogFileName, const std::string& token);

    std::optional<std::string> CatalogUrl() const override { return _catalogUrl; }
    bool Owns(const std::string& url) const override;
    std::string TransformId(const std::string& url) const override;
    void Authorize(engine::WebRequest& request) const override;
    void SetToken(const std::string&) override {}

    const std::string& RawBase() const { return _rawBase; }
    std::string PlaceholderHost() const { return PlaceholderPrefix(); }

private:
    std::string _rawBase;
    std::optional<std::string> _catalogUrl;
    std::string _token;
};

// basePath without leading and trailing "/", followed by "/"; empty for an empty path.
std::string TrimmedBasePath(const std::string& basePath);

}  // namespace Zantu::ExternalOffers::Assets
