/*
 * Decides whether a URL lies under a base by comparing parsed parts, and moves such URLs onto
 * another base. IsUnderBase vets the base, then compares the origin, then the path; Rebase acts
 * only on its yes.
 */
#include "Zantu/ExternalOffers/Scripts/Assets/IRemoteAssetSource.h"

#include "engine/ParsedUrl.h"

namespace Zantu::ExternalOffers::Assets {

namespace {
bool HasEncodedSeparator(std::string_view path) {
    // Adding to i instead of subtracting from size() keeps a path shorter than two characters from
    // wrapping around.
    for (size_t i = 0; i + 2 < path.size(); ++i) {
        if (path[i] != '%') continue;
        std::string code{path[i + 1], path[i + 2]};
        // Hex digits may come in either case, so "%2f" is raised to "2F" before the comparison.
        for (auto& c : code) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (code == "2F" || code == "2E" || code == "5C") return true;
    }
    return false;
}
bool HasDotSegment(std::string_view path) {
    size_t start = 0;
    // After a final "/" start equals size(), which substr accepts as an empty last segment.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view seg = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (seg == "." || seg == "..") return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}
bool IsUsableBase(const engine::ParsedUrl& b) {
    return b.scheme == "https" && !b.hasUserInfo && !b.hasQuery && b.fragment.empty() && !b.path.empty() &&
           b.path.back() == '/' && !HasDotSegment(b.path) && !HasEncodedSeparator(b.path);
}
}  // namespace

std::string IRemoteAssetSource::PlaceholderPrefix() { return std::string("https://") + kPlaceholderAssetHost + "/"; }

bool IRemoteAssetSource::IsUnderBase(std::string_view url, std::string_view base) {
    auto b = engine::ParsedUrl::Parse(base);
    auto u = engine::ParsedUrl::Parse(url);
    if (!b || !u || !IsUsableBase(*b)) return false;
    if (u->scheme != "https" || u->hasUserInfo || u->host != b->host || u->Port() != b->Port()) return false;
    if (u->path.find('\\') != std::string::npos || HasDotSegment(u->path) || HasEncodedSeparator(u->path)) return false;
    // The base path ends in "/", so "/a/" covers "/a/x" but not "/ab/x". The strict size test
    // leaves out the base itself.
    return u->path.size() > b->path.size() && u->path.compare(0, b->path.size(), b->path) == 0;
}

std::string IRemoteAssetSource::Rebase(const std::string& url, std::string_view base, std::string_view newBase) {
    if (!IsUnderBase(url, base)) return url;
    auto b = engine::ParsedUrl::Parse(base);
    auto u = engine::ParsedUrl::Parse(url);
    // The check above guarantees that both URLs parse and the prefix matches. A query is carried
    // over, a fragment is not.
    std::string rest = u->path.substr(b->path.size());
    if (u->hasQuery) rest += "?" + u->query;
    return std::string(newBase) + rest;
}

}  // namespace Zantu::ExternalOffers::Assets
