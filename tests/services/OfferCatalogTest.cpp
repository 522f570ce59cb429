/*
 * Feeds JSON text to the offer catalog's parser and checks what it accepts, finds and refuses.
 * Valid() builds a small good catalog, and many bad cases change one thing in it, so the reported
 * reason must match that change. The origin decides how an entry names its content: by web address
 * when remote, by a file under Offers when shipped.
 */
#include "services/OfferCatalog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using nlohmann::json;
using services::OfferCatalog;

namespace {
// A SHA-256 digest is 64 hexadecimal digits, and 'a' is one of them.
const std::string kHash(64, 'a');
json Entry(const std::string& key, const std::string& kind, json deps = json::array()) {
    return {{"key", key}, {"kind", kind}, {"url", "https://cdn.test/" + key}, {"size", 10}, {"sha256", kHash}, {"dependencies", deps}};
}
json Catalog(json entries) { return {{"format", "offer-catalog/1"}, {"entries", entries}}; }
// The view comes before the picture it depends on, so dependencies can be checked only once all
// entries are known.
json Valid() { return Catalog({Entry("s.e1", "view", {"s.e1.pic"}), Entry("s.e1.pic", "picture")}); }
}  // namespace

TEST(OfferCatalog, ReadsEntriesAndFindsKeysExactly) {
    std::string why;
    auto c = OfferCatalog::Parse(Valid().dump(), OfferCatalog::Origin::Remote, &why);
    ASSERT_TRUE(c) << why;
    ASSERT_TRUE(c->Find("s.e1"));
    EXPECT_EQ(c->Find("s.e1")->dependencies, std::vector<std::string>{"s.e1.pic"});
    EXPECT_EQ(c->Find("s.e1.pic")->kind, services::OfferCatalogEntry::Kind::Picture);
    // Lookup neither folds case nor tidies paths.
    EXPECT_FALSE(c->Find("S.E1"));
    EXPECT_FALSE(c->Find("./s.e1"));
}

TEST(OfferCatalog, RefusesTheWholeCatalogForOneBadEntry) {
    // Each call edits a new catalog, and entry 0 is the view s.e1. Its self-reference below
    // therefore names a known key and fails only for not being a picture.
    auto with = [](auto edit) {
        json j = Valid();
        edit(j["entries"][0]);
        return j.dump();
    };
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"no size", with([](json& e) { e.erase("size"); }), "no size"},
        {"no digest", with([](json& e) { e.erase("sha256"); }), "no SHA-256"},
        {"short digest", with([](json& e) { e["sha256"] = "abc"; }), "no SHA-256"},
        {"zero size", with([](json& e) { e["size"] = 0; }), "size outside"},
        {"oversized view", with([](json& e) { e["size"] = OfferCatalog::kMaxViewBytes + 1; }), "size outside"},
        {"unknown dependency", with([](json& e) { e["dependencies"] = {"s.e2.pic"}; }), "unknown key 's.e2.pic'"},
        {"view dependency", with([](json& e) { e["dependencies"] = {"s.e1"}; }), "not a picture"},
        {"unknown kind", with([](json& e) { e["kind"] = "script"; }), "unknown kind"},
        {"file url", with([](json& e) { e["url"] = "file:///etc/passwd"; }), "not absolute http or https"},
        {"local file in a remote catalog", with([](json& e) { e["asset"] = "Offers/x.json"; }), "local file"},
        {"repeated key", Catalog({Entry("k", "picture"), Entry("k", "picture")}).dump(), "appears twice"},
        {"another format", R"({"format":"offer-catalog/2","entries":[]})", "format"},
        {"malformed", "{", ""},
        {"oversize", std::string(OfferCatalog::kMaxBytes + 1, ' '), "over 262144 bytes"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(OfferCatalog::Parse(c.text, OfferCatalog::Origin::Remote, &why)) << c.what;
        // An empty reason is found in any text, so for "malformed" only the refusal counts.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(OfferCatalog, TheShippedCatalogNamesFilesUnderOffers) {
    json e = Entry("s.e1", "view");
    e.erase("url");
    e["asset"] = "Offers/s_e1.json";
    std::string why;
    EXPECT_TRUE(OfferCatalog::Parse(Catalog({e}).dump(), OfferCatalog::Origin::Shipped, &why)) << why;
    // The second path starts with "Offers/" but climbs out through "..", so checking the prefix
    // alone would not be enough.
    for (const char* bad : {"Maps/ClassicModeMap.json", "Offers/../Maps/x.json", "/etc/passwd"}) {
        e["asset"] = bad;
        EXPECT_FALSE(OfferCatalog::Parse(Catalog({e}).dump(), OfferCatalog::Origin::Shipped, &why)) << bad;
    }
}
