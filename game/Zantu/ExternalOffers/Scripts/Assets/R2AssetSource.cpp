/*
 * Works out the base and catalog URL once, then leaves ownership and rewriting to IsUnderBase and
 * Rebase. With a baseUrl that is not https, IsUnderBase rejects the base, so Owns also refuses the
 * catalog URL.
 */
#include "Zantu/ExternalOffers/Scripts/Assets/R2AssetSource.h"

#include "Zantu/ExternalOffers/Scripts/Assets/GitHubAssetSource.h"

namespace Zantu::ExternalOffers::Assets {

R2AssetSource::R2AssetSource(const std::string& baseUrl, const std::string& basePath, const std::string& catalogFileName) {
    std::string trimmed = baseUrl;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    // Exactly one "/" joins the two parts, and the result ends in "/" as IsUnderBase requires.
    _base = trimmed + "/" + TrimmedBasePath(basePath);
    if (!catalogFileName.empty()) _catalogUrl = _base + catalogFileName;
}

bool R2AssetSource::Owns(const std::string& url) const {
    if (url.empty()) return false;
    return IsUnderBase(url, PlaceholderPrefix()) || IsUnderBase(url, _base);
}

std::string R2AssetSource::TransformId(const std::string& url) const { return Rebase(url, PlaceholderPrefix(), _base); }

void R2AssetSource::Authorize(engine::WebRequest& request) const {
    // An empty token counts as none, so no bare "Bearer " is sent.
    if (_token && !_token->empty()) request.SetRequestHeader("Authorization", "Bearer " + *_token);
}

}  // namespace Zantu::ExternalOffers::Assets
