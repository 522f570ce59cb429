/*
 * Builds the base and catalog URL once in the constructor, then answers ownership and rewriting
 * through the shared IsUnderBase and Rebase. Names under the placeholder host are mapped onto the
 * base, while a URL already under the base passes through TransformId unchanged.
 */
#include "Zantu/ExternalOffers/Scripts/Assets/GitHubAssetSource.h"

namespace Zantu::ExternalOffers::Assets {

std::string TrimmedBasePath(const std::string& basePath) {
    // A path of slashes only yields nothing, just like an empty one. For "/views/" b is 1 and e is
    // 5, which gives "views/".
    size_t b = basePath.find_first_not_of('/');
    if (b == std::string::npos) return {};
    size_t e = basePath.find_last_not_of('/');
    return basePath.substr(b, e - b + 1) + "/";
}

GitHubAssetSource::GitHubAssetSource(const std::string& owner, const std::string& repo, const std::string& branch,
                                     const std::string& basePath, const std::string& catalogFileName,
                                     const std::string& token)
    : _rawBase(std::string("https://") + kRawHost + "/" + owner + "/" + repo + "/" + branch + "/" +
               TrimmedBasePath(basePath)),
      _token(token) {
    if (!catalogFileName.empty()) _catalogUrl = _rawBase + catalogFileName;
}

bool GitHubAssetSource::Owns(const std::string& url) const {
    if (url.empty()) return false;
    return IsUnderBase(url, PlaceholderPrefix()) || IsUnderBase(url, _rawBase);
}

std::string GitHubAssetSource::TransformId(const std::string& url) const { return Rebase(url, PlaceholderPrefix(), _rawBase); }

void GitHubAssetSource::Authorize(engine::WebRequest& request) const {
    // The request's URL is not looked at here, so the caller must have asked Owns first.
    if (!_token.empty()) request.SetRequestHeader("Authorization", "token " + _token);
}

}  // namespace Zantu::ExternalOffers::Assets
