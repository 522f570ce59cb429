#pragma once
// IRemoteAssetSource: where the downloadable offer views are hosted.  The package's catalogs name
// every file under the placeholder host (PlaceholderPrefix()); a source maps those names onto
// its own base, says which request URLs belong to it and authorises them.
//
// Ownership is decided on the parsed URL, never on its text: a URL belongs to a base only when
// it is https, has no user-info, has the base's host and port, and its path lies under the
// base's path at a segment boundary with no "." or ".." segment and no encoded slash, backslash
// or dot.  Only owned URLs are rewritten, fetched from a catalog or given "Authorization".
//
//   GitHubAssetSource src("zantu", "offers", "main", "views", "catalog.json", token);
//   src.Owns("https://" + std::string(kPlaceholderAssetHost) + "/s.e1.json");   // true
//   src.TransformId(...)   // -> "https://raw.githubusercontent.com/zantu/offers/main/views/s.e1.json"
#include <optional>
#include <string>
#include <string_view>

#include "engine/WebRequest.h"

namespace Zantu::ExternalOffers::Assets {

// The host the package's catalogs are built with (reserved: it never resolves).
inline constexpr const char* kPlaceholderAssetHost = "assets.zantu-offers.invalid";

class IRemoteAssetSource {
public:
    virtual ~IRemoteAssetSource() = default;
    // The remote catalog's full URL, or none.
    virtual std::optional<std::string> CatalogUrl() const = 0;
    virtual bool Owns(const std::string& url) const = 0;
    virtual std::string TransformId(const std::string& url) const = 0;
    virtual void Authorize(engine::WebRequest& request) const = 0;
    virtual void SetToken(const std::string& token) = 0;

    // "https://" + the placeholder host + "/".
    static std::string PlaceholderPrefix();
    // The ownership rule above; `base` must itself be an absolute https URL without user-info,
    // query or fragment, with a path ending in "/".
    static bool IsUnderBase(std::string_view url, std::string_view base);
    // For a URL under `base`: `newBase` + what follows `base` in it; otherwise the URL unchanged.
    static std::string Rebase(const std::string& url, std::string_view base, std::string_view newBase);
};

}  // namespace Zantu::ExternalOffers::Assets
