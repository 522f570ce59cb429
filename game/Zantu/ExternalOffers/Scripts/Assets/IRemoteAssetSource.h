#pragma once
// IRemoteAssetSource: where the downloadable offer views are hosted (a code-hosting service's raw
// files, object storage, or nothing remote).  The host may hand one to the package in its init
// record; the asset service that uses it comes with the downloads.
#include <optional>
#include <string>

namespace Zantu::ExternalOffers::Assets {

class IRemoteAssetSource {
public:
    virtual ~IRemoteAssetSource() = default;
    // The full URL of the remote catalog file, or none.
    virtual std::optional<std::string> CatalogUrl() const = 0;
    // Whether a request URL belongs to this source.
    virtual bool Owns(const std::string& url) const = 0;
    // The URL to fetch instead.
    virtual std::string TransformId(const std::string& url) const = 0;
    // An access token received at run time (kept in memory only).
    virtual void SetToken(const std::string& token) = 0;
};

}  // namespace Zantu::ExternalOffers::Assets
