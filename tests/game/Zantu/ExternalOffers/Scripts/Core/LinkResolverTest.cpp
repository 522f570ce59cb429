/*
 * Checks how link templates are filled with parameters. Resolve replaces known placeholders with
 * percent-encoded values and treats the path and the query differently when a key is unknown.
 * TemplatePicksHost looks at the template alone and tells whether a placeholder could decide where
 * the link leads.
 */
#include "Zantu/ExternalOffers/Scripts/Core/LinkResolver.h"

#include <gtest/gtest.h>

#include <vector>

using Zantu::ExternalOffers::Core::LinkParameters;
using Zantu::ExternalOffers::Core::LinkResolver;

namespace {

TEST(LinkResolverTest, PlaceholdersAreFilledAndUnmatchedQueryPiecesDropped) {
    const LinkParameters p = {{"adid", "A1"}, {"source", "s1"}, {"empty", std::nullopt}};
    struct Case {
        const char* linkTemplate;
        const char* resolved;
    };
    // An unknown key stays visible in the path, but in the query its whole "&" piece is dropped,
    // and the "?" goes too when no piece is left. So "id={adid}&x={other}&flag" becomes
    // "id=A1&flag". An unclosed brace is plain text.
    const std::vector<Case> cases = {
        {"go/{source}?id={adid}&x={other}&flag", "go/s1?id=A1&flag"},
        {"go/{other}/{source}", "go/{other}/s1"},
        {"go/{source}?x={other}", "go/s1"},
        {"go?{adid}&{nope}", "go?A1"},
        {"go/{source", "go/{source"},
        {"go?id={adid}&&", "go?id=A1"},
        {"{source}{adid}/x", "s1A1/x"},
        {"go?e={empty}&n={adid}", "go?e=&n=A1"},  // a known key without a value adds nothing
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkResolver::Resolve(c.linkTemplate, p), c.resolved) << c.linkTemplate;
}

TEST(LinkResolverTest, OutsideValuesArePercentEncodedInPathAndQuery) {
    // Each reserved character is encoded, and é becomes one escape per UTF-8 byte. The dots in
    // "../x" stay, but its slash becomes %2F, so the value remains a single path segment.
    const LinkParameters p = {{"v", "a&b=c#d/e?f g\xC3\xA9"}, {"adid", "../x"}};
    EXPECT_EQ(LinkResolver::Resolve("https://h.io/{adid}/p?q={v}", p),
              "https://h.io/..%2Fx/p?q=a%26b%3Dc%23d%2Fe%3Ff%20g%C3%A9");
    EXPECT_EQ(LinkResolver::Resolve("https://h.io/{v}", p), "https://h.io/a%26b%3Dc%23d%2Fe%3Ff%20g%C3%A9");
}

TEST(LinkResolverTest, TemplatesWithAPlaceholderInSchemeOrHostAreNoticed) {
    EXPECT_TRUE(LinkResolver::TemplatePicksHost("https://{host}/x"));
    EXPECT_TRUE(LinkResolver::TemplatePicksHost("https://a.{adid}.io/x"));
    EXPECT_TRUE(LinkResolver::TemplatePicksHost("{scheme}://h.io/x"));
    EXPECT_TRUE(LinkResolver::TemplatePicksHost("{link}"));
    EXPECT_FALSE(LinkResolver::TemplatePicksHost("https://h.io/{adid}?id={adid}"));
    // The host ends at the first "/", "?" or "#", so a placeholder after any of these cannot
    // change it.
    EXPECT_FALSE(LinkResolver::TemplatePicksHost("https://h.io?id={adid}"));
    EXPECT_FALSE(LinkResolver::TemplatePicksHost("https://h.io#{adid}"));
}

}  // namespace
