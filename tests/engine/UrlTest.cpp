/*
 * Checks how text is escaped for use in a URL, which links are accepted for opening outside the
 * application, and how OpenURL applies that test. OpenURL records what it was asked to open and
 * passes accepted links to a replaceable opener. Both the record and the opener outlast a single
 * test, so they are reset by hand.
 */
#include "engine/Url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"

using engine::Url;

TEST(UrlTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(Url::PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(Url::PercentEncode("a b&c=d#e/f?g"), "a%20b%26c%3Dd%23e%2Ff%3Fg");
    EXPECT_EQ(Url::PercentEncode("\xC3\xA9"), "%C3%A9");  // é as its UTF-8 bytes
    // The percent sign is escaped as well, so encoding twice changes the text again: %20 would
    // become %2520.
    EXPECT_EQ(Url::PercentEncode("%{x}\n"), "%25%7Bx%7D%0A");
    EXPECT_EQ(Url::PercentEncode(""), "");
}

TEST(UrlTest, OnlyAbsoluteHttpLinksWithAPlainHostAreSafe) {
    struct Case {
        const char* link;
        bool safe;
    };
    const std::vector<Case> cases = {
        {"https://offers.example.com/go?id=1", true},
        {"http://example.com", true},
        {"HTTPS://Example.com:8443/path#frag", true},
        {"https://[2001:db8::1]:443/x", true},
        {"https://ex%41mple.com/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"go/s1?id=A1", false},
        {"//example.com/x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user:pw@example.com/", false},
        {"https://good.com@evil.com/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nx", false},
        {"https://example.com/\x7f", false},
        {"https://example.com\\@evil.com/", false},
        {"https://{host}/x", false},
        {"https://example.com:/x", false},
        {"https://example.com:80a/x", false},
        {"https://exa%4/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Url::IsSafeExternalLink(c.link), c.safe) << c.link;
}

TEST(UrlTest, OpenUrlRecordsEveryLinkAndHandsOnOnlySafeOnes) {
    std::vector<std::string> handed;
    engine::Application::ClearOpenedUrls();
    engine::Application::SetUrlOpener([&](const std::string& url) { handed.push_back(url); });
    engine::Application::OpenURL("https://example.com/a");
    engine::Application::OpenURL("javascript:alert(1)");
    engine::Application::OpenURL("https://u@example.com/");
    // The opener holds a reference to the local handed, so it has to be detached before this test
    // returns.
    engine::Application::SetUrlOpener(nullptr);
    EXPECT_EQ(engine::Application::OpenedUrls().size(), 3u);
    EXPECT_EQ(handed, std::vector<std::string>{"https://example.com/a"});
    engine::Application::ClearOpenedUrls();
}
