// Where offer views come from: the sources' bases, which URLs they own and rewrite, and the
// address resolver.
#include <gtest/gtest.h>

#include "Zantu/ExternalOffers/Scripts/Assets/GitHubAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/LocalAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/OfferAddressResolver.h"
#include "Zantu/ExternalOffers/Scripts/Assets/R2AssetSource.h"

using namespace Zantu::ExternalOffers::Assets;

namespace {
const std::string kPlaceholder = IRemoteAssetSource::PlaceholderPrefix();
}

// Slashes around base and path are trimmed and joined with exactly one, and the base ends in one,
// so file names can be appended directly. An empty path adds no second slash, and an empty catalog
// name means no catalog URL instead of the bare base.
TEST(AssetSources, BasesAndCatalogUrls) {
    R2AssetSource r2("https://cdn.test/", "/offers/", "catalog.json");
    EXPECT_EQ(r2.Base(), "https://cdn.test/offers/");
    EXPECT_EQ(r2.CatalogUrl(), "https://cdn.test/offers/catalog.json");
    EXPECT_EQ(R2AssetSource("https://cdn.test", "", "").CatalogUrl(), std::nullopt);
    EXPECT_EQ(R2AssetSource("https://cdn.test//", "", "c.json").Base(), "https://cdn.test/");

    GitHubAssetSource gh("zantu", "offers", "main", "", "catalog.json", "");
    EXPECT_EQ(gh.RawBase(), "https://raw.githubusercontent.com/zantu/offers/main/");
    EXPECT_EQ(GitHubAssetSource("zantu", "offers", "main", "/a/b/", "", "").RawBase(),
              "https://raw.githubusercontent.com/zantu/offers/main/a/b/");
    EXPECT_EQ(kPlaceholder, "https://assets.zantu-offers.invalid/");
    EXPECT_EQ(LocalAssetSource().CatalogUrl(), std::nullopt);
}

// Runs one table against both sources. The columns say whether the R2 and the GitHub source own
// the URL; placeholder URLs belong to both, real ones only to the source whose base they lie
// under.
TEST(AssetSources, OwnershipIsDecidedOnTheParsedUrl) {
    R2AssetSource r2("https://cdn.test", "offers", "catalog.json");
    GitHubAssetSource gh("zantu", "offers", "main", "views", "catalog.json", "t");
    struct Case {
        std::string url;
        bool r2, gh;
    };
    // The accepted rows show that host case and an explicit port 443 make no difference. Many of
    // the traps would pass a plain prefix comparison: a longer host that begins with the right
    // one, a folder offersX next to offers, or the right host placed before an @, where it is only
    // a user name. Dot segments and encoded slashes are refused even below the base, because a
    // server may resolve them to a place outside it.
    const std::vector<Case> cases{
        {"", false, false},
        {kPlaceholder + "s.e1.json", true, true},
        {"https://ASSETS.zantu-offers.invalid/s.e1.json", true, true},
        {"https://cdn.test/offers/s.e1.json", true, false},
        {"https://cdn.test:443/offers/s.e1.json", true, false},
        {"https://raw.githubusercontent.com/zantu/offers/main/views/s.e1.json", false, true},
        // traps
        {"https://cdn.test.evil.example/offers/s.e1.json", false, false},
        {"https://cdn.testevil/offers/s.e1.json", false, false},
        {"https://assets.zantu-offers.invalid.evil.example/s.e1.json", false, false},
        {"https://cdn.test@evil.example/offers/s.e1.json", false, false},
        {"https://user:pw@cdn.test/offers/s.e1.json", false, false},
        {"https://cdn.test/offers/../secret.json", false, false},
        {"https://cdn.test/offers/%2e%2e/secret.json", false, false},
        {"https://cdn.test/offers/%2E%2E/secret.json", false, false},
        {"https://cdn.test/offers/a%2fb.json", false, false},
        {"https://cdn.test/offers/./s.e1.json", false, false},
        {"https://cdn.test/offersX/s.e1.json", false, false},
        {"https://cdn.test/offers", false, false},
        {"http://cdn.test/offers/s.e1.json", false, false},
        {"https://cdn.test:8443/offers/s.e1.json", false, false},
        {kPlaceholder + "../x.json", false, false},
        {"https://raw.githubusercontent.com/zantu/other/main/views/s.e1.json", false, false},
        {"https://raw.githubusercontent.com/zantu/offers/dev/views/s.e1.json", false, false},
        {"https://raw.githubusercontent.com/zantu/offers/main/viewsX/s.e1.json", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r2.Owns(c.url), c.r2) << c.url;
        EXPECT_EQ(gh.Owns(c.url), c.gh) << c.url;
    }
    // The local source does not even own placeholders, in line with its having no remote base.
    EXPECT_FALSE(LocalAssetSource().Owns(kPlaceholder + "s.e1.json"));
}

// A rewrite swaps the placeholder base for the real one and keeps the rest, including subfolders
// and the query.
TEST(AssetSources, OnlyPlaceholderUrlsAreRewritten) {
    R2AssetSource r2("https://cdn.test/", "offers", "catalog.json");
    GitHubAssetSource gh("zantu", "offers", "main", "", "catalog.json", "t");
    EXPECT_EQ(r2.TransformId(kPlaceholder + "s/e1.json?v=2"), "https://cdn.test/offers/s/e1.json?v=2");
    EXPECT_EQ(gh.TransformId(kPlaceholder + "s.e1.json"), "https://raw.githubusercontent.com/zantu/offers/main/s.e1.json");
    // A URL already on the real base needs no change. A placeholder with a dot segment is left as
    // it is, since rewriting it could lead out of the base folder.
    for (const std::string& unchanged : {std::string("https://cdn.test/offers/a.json"), kPlaceholder + "../a.json",
                                         std::string("https://evil.example/") + "a.json"}) {
        EXPECT_EQ(r2.TransformId(unchanged), unchanged);
        EXPECT_EQ(LocalAssetSource().TransformId(unchanged), unchanged);
    }
}

// The two sources take their tokens differently: GitHub's is fixed at construction and SetToken
// has no effect on it, while R2 starts without one and takes it from SetToken. In both cases no
// token means no header at all, not an empty one.
TEST(AssetSources, AuthorisationHeaders) {
    GitHubAssetSource gh("o", "r", "main", "", "c.json", "ghp");
    engine::WebRequest a("https://raw.githubusercontent.com/o/r/main/x");
    gh.Authorize(a);
    EXPECT_EQ(*a.GetRequestHeader("Authorization"), "token ghp");
    gh.SetToken("ignored");
    // A new request, so that the header set on the first cannot satisfy the check after SetToken.
    engine::WebRequest a2("https://raw.githubusercontent.com/o/r/main/x");
    gh.Authorize(a2);
    EXPECT_EQ(*a2.GetRequestHeader("Authorization"), "token ghp");
    engine::WebRequest none("https://raw.githubusercontent.com/o/r/main/x");
    GitHubAssetSource("o", "r", "main", "", "c.json", "").Authorize(none);
    EXPECT_FALSE(none.GetRequestHeader("Authorization"));

    R2AssetSource r2("https://cdn.test", "", "c.json");
    engine::WebRequest b("https://cdn.test/x");
    r2.Authorize(b);
    EXPECT_FALSE(b.GetRequestHeader("Authorization")) << "no token yet";
    r2.SetToken("r2t");
    // The same request is authorised again: the token is read at each call, so one set after
    // construction still takes effect.
    r2.Authorize(b);
    EXPECT_EQ(*b.GetRequestHeader("Authorization"), "Bearer r2t");
}

TEST(OfferAddressResolver, OverridesAndDefaults) {
    // The empty override for s.e1 counts as not set, so its popup falls back to the default
    // address.
    OfferAddressResolver::Overrides popups{{"s.e1", ""}, {"s.e2", "custom.popup"}};
    OfferAddressResolver::Overrides widgets{{"s.e1", "custom.widget"}};
    OfferAddressResolver r(&popups, &widgets);
    popups.clear();  // the resolver keeps its own copy
    EXPECT_EQ(r.ResolvePopup("s", "e1"), "s.e1");
    EXPECT_EQ(r.ResolvePopup("s", "e2"), "custom.popup");
    EXPECT_EQ(r.ResolveWidget("s", "e1"), "custom.widget");
    // Popup and widget overrides are looked up separately: s.e2 has one for its popup only, so its
    // widget gets the default, the lookup key with ".widget" added.
    EXPECT_EQ(r.ResolveWidget("s", "e2"), "s.e2.widget");
    // Null maps are allowed and mean no overrides.
    EXPECT_EQ(OfferAddressResolver(nullptr, nullptr).ResolvePopup("a", "b"), "a.b");
    EXPECT_EQ(OfferAddressResolver::LookupKey("a", "b"), "a.b");
}
