#pragma once
// OfferCatalog: the list of downloadable offer files ("offer-catalog/1"), read and checked.
//
//   {"format": "offer-catalog/1",
//    "entries": [
//      {"key": "demo.e1", "kind": "view", "url": "https://cdn.example.com/offers/demo_e1.json",
//       "size": 2210, "sha256": "<64 hex digits>", "dependencies": ["demo.e1.banner"]},
//      {"key": "demo.e1.banner", "kind": "picture", "url": "https://cdn.example.com/offers/banner.png",
//       "size": 5120, "sha256": "<64 hex digits>"}]}
//
// Keys are compared exactly (they are names, never paths).  Every entry needs its size and its
// SHA-256; a downloaded file must match both.  A view's dependencies are the keys of the pictures
// it shows (pictures have none).  The whole catalog is refused, with the reason, for: malformed
// JSON, another format, more than kMaxBytes, an entry without key, kind, location, size or
// digest, a repeated key, an unknown kind, a size outside 1..the kind's cap, a dependency that is
// not a picture entry of the same catalog.
//
// A remote catalog locates files by "url" (absolute http or https).  The catalog the game ships
// (assets/Offers/) locates them by "asset" instead, a name under "Offers/" read through the
// engine's asset call; a remote catalog with "asset" entries is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct OfferCatalogEntry {
    enum class Kind { View, Picture };
    std::string key;
    Kind kind = Kind::View;
    std::string url;    // remote catalogs
    std::string asset;  // the shipped catalog
    int64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits
    std::vector<std::string> dependencies;
};

class OfferCatalog {
public:
    static constexpr const char* kFormat = "offer-catalog/1";
    static constexpr size_t kMaxBytes = 256u << 10;
    static constexpr int64_t kMaxViewBytes = 1 << 20;
    static constexpr int64_t kMaxPictureBytes = 8 << 20;
    static constexpr size_t kMaxEntries = 1024;

    enum class Origin { Remote, Shipped };
    static std::optional<OfferCatalog> Parse(std::string_view json, Origin origin, std::string* error = nullptr);

    const OfferCatalogEntry* Find(const std::string& key) const;
    const std::vector<OfferCatalogEntry>& entries() const { return entries_; }
    Origin origin() const { return origin_; }

private:
    std::vector<OfferCatalogEntry> entries_;
    Origin origin_ = Origin::Remote;
};

}  // namespace services
