/*
 * Turns catalog text into a checked list of offer entries, or refuses the whole text with a single
 * reason. Parse works in two passes: the first reads and checks the entries one by one, the second
 * checks their dependencies through Find. The second pass needs the full list, which lets a view
 * stand before the pictures it names. The first fault ends the work, so a caller gets a complete
 * catalog or none.
 */
#include "services/OfferCatalog.h"

#include <map>
#include <set>

#include "engine/Assets.h"
#include "engine/Json.h"
#include "engine/ParsedUrl.h"

namespace services {

using nlohmann::json;

namespace {
bool IsHexDigest(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
// The length counts bytes, not characters. The loop reads unsigned char so that the bytes of
// non-ASCII UTF-8 text (0x80 and up) pass; as signed values they would be negative and fall below
// 0x20.
bool IsUsableKey(const std::string& k) {
    if (k.empty() || k.size() > 200) return false;
    for (unsigned char c : k)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

std::optional<OfferCatalog> OfferCatalog::Parse(std::string_view text, Origin origin, std::string* error) {
    // Every refusal returns through here. The caller may pass a null error, and on success its
    // text is left as it was.
    auto fail = [&](const std::string& why) -> std::optional<OfferCatalog> {
        if (error) *error = "catalog refused: " + why;
        return std::nullopt;
    };
    // Checked ahead of the parser, which bounds its work: 262144 bytes pass, 262145 do not.
    if (text.size() > kMaxBytes) return fail("over " + std::to_string(kMaxBytes) + " bytes");
    json doc;
    std::string why;
    if (!engine::Json::TryParseFormat(text, kFormat, doc, &why)) return fail(why);
    auto list = doc.find("entries");
    if (list == doc.end() || !list->is_array()) return fail("no entries list");
    if (list->size() > kMaxEntries) return fail("more than " + std::to_string(kMaxEntries) + " entries");

    OfferCatalog catalog;
    catalog.origin_ = origin;
    std::set<std::string> keys;
    for (auto& e : *list) {
        if (!e.is_object()) return fail("an entry is not an object");
        OfferCatalogEntry entry;
        auto key = e.find("key");
        if (key == e.end() || !key->is_string() || !IsUsableKey(key->get<std::string>()))
            return fail("an entry has no usable key");
        entry.key = key->get<std::string>();
        const std::string at = "entry '" + entry.key + "'";
        if (!keys.insert(entry.key).second) return fail(at + " appears twice");
        for (auto& [k, v] : e.items()) {
            (void)v;
            // Unlisted names are refused rather than ignored, so a misspelt optional field such as
            // "dependancies" is reported instead of silently lost. A new field has to be added
            // here as well as read below.
            if (k != "key" && k != "kind" && k != "url" && k != "asset" && k != "size" && k != "sha256" &&
                k != "dependencies")
                return fail(at + " has an unknown key '" + k + "'");
        }
        auto kind = e.find("kind");
        if (kind == e.end() || !kind->is_string()) return fail(at + " has no kind");
        if (*kind == "view")
            entry.kind = OfferCatalogEntry::Kind::View;
        else if (*kind == "picture")
            entry.kind = OfferCatalogEntry::Kind::Picture;
        else
            return fail(at + " has an unknown kind");
        if (origin == Origin::Remote) {
            if (e.contains("asset")) return fail(at + " names a local file");
            auto url = e.find("url");
            if (url == e.end() || !url->is_string()) return fail(at + " has no url");
            entry.url = url->get<std::string>();
            auto parsed = engine::ParsedUrl::Parse(entry.url);
            if (!parsed || (parsed->scheme != "https" && parsed->scheme != "http"))
                return fail(at + " has a url that is not absolute http or https");
        } else {
            auto asset = e.find("asset");
            if (asset == e.end() || !asset->is_string()) return fail(at + " has no asset");
            entry.asset = asset->get<std::string>();
            // rfind from position 0 can match only at the start: "Offers/a.json" passes this half
            // of the test, "x/Offers/a.json" does not.
            if (entry.asset.rfind("Offers/", 0) != 0 || !engine::Assets::IsSafeName(entry.asset))
                return fail(at + " names a file outside Offers/");
        }
        auto size = e.find("size");
        const int64_t cap = entry.kind == OfferCatalogEntry::Kind::View ? kMaxViewBytes : kMaxPictureBytes;
        // An integer is required, so 2210.0 is refused like "2210". An unsigned number too large
        // for int64_t turns negative in the conversion, and the range check then refuses it.
        if (size == e.end() || !size->is_number_integer()) return fail(at + " has no size");
        entry.size = size->get<int64_t>();
        if (entry.size < 1 || entry.size > cap) return fail(at + " has a size outside 1.." + std::to_string(cap));
        auto digest = e.find("sha256");
        if (digest == e.end() || !digest->is_string() || !IsHexDigest(digest->get<std::string>()))
            return fail(at + " has no SHA-256 (64 lower-case hex digits)");
        entry.sha256 = digest->get<std::string>();
        if (auto deps = e.find("dependencies"); deps != e.end()) {
            if (!deps->is_array()) return fail(at + " dependencies is not a list");
            for (auto& d : *deps) {
                if (!d.is_string()) return fail(at + " has a dependency that is not a key");
                entry.dependencies.push_back(d.get<std::string>());
            }
        }
        catalog.entries_.push_back(std::move(entry));
    }
    // A dependency must be a picture and a picture may have none, so chains are one step deep and
    // cycles cannot arise; a view that names itself is refused too.
    for (auto& entry : catalog.entries_) {
        if (entry.kind == OfferCatalogEntry::Kind::Picture && !entry.dependencies.empty())
            return fail("entry '" + entry.key + "' is a picture with dependencies");
        for (auto& d : entry.dependencies) {
            const OfferCatalogEntry* dep = catalog.Find(d);
            if (!dep) return fail("entry '" + entry.key + "' depends on the unknown key '" + d + "'");
            if (dep->kind != OfferCatalogEntry::Kind::Picture)
                return fail("entry '" + entry.key + "' depends on '" + d + "', which is not a picture");
        }
    }
    return catalog;
}

// A linear, exact search. The pointer leads into this catalog's own list and must not be used
// after the catalog is gone.
const OfferCatalogEntry* OfferCatalog::Find(const std::string& key) const {
    for (auto& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}

}  // namespace services
