#include "engine/WebRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/FakeWebClient.h"
#include "engine/ParsedUrl.h"
#include "engine/ui/Texture.h"
#include "support/EngineFixture.h"

using engine::FakeWebClient;
using engine::ParsedUrl;
using engine::WebRequest;
using engine::WebResponse;
using engine::WebResult;

TEST(ParsedUrl, PartsOfAbsoluteUrls) {
    auto u = ParsedUrl::Parse("HTTPS://Me:pw@CDN.Example.com:8443/a/b.json?x=1#frag");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "https");
    EXPECT_TRUE(u->hasUserInfo);
    EXPECT_EQ(u->host, "cdn.example.com");
    EXPECT_EQ(u->Port(), 8443);
    EXPECT_EQ(u->path, "/a/b.json");
    EXPECT_EQ(u->query, "x=1");
    EXPECT_EQ(u->Origin(), "https://cdn.example.com:8443");
    EXPECT_EQ(ParsedUrl::Parse("https://h")->Port(), 443);
    EXPECT_EQ(ParsedUrl::Parse("http://h:80/")->Origin(), "http://h");
    for (const char* bad : {"", "cdn.example.com/a", "https://", "https:///path", "https://h:0/", "https://h:99999/",
                            "https://h:8x/", "https://h /a", "://h/a", "https://h\\evil/", "data:text/plain,hi"})
        EXPECT_FALSE(ParsedUrl::Parse(bad)) << bad;
}

TEST(ParsedUrl, RedactedForLogsLosesSecrets) {
    EXPECT_EQ(ParsedUrl::Redacted("https://user:secret@h.test/p/a.json?token=abc#x"), "https://h.test/p/a.json");
    EXPECT_EQ(ParsedUrl::Redacted("not a url ?token=abc"), "<url>");
}

TEST(WebRequest, HeadersReplaceByNameAndRefuseLineBreaks) {
    WebRequest r("https://h.test/");
    EXPECT_TRUE(r.SetRequestHeader("Authorization", "token a"));
    EXPECT_TRUE(r.SetRequestHeader("authorization", "token b"));
    ASSERT_EQ(r.headers().size(), 1u);
    EXPECT_EQ(*r.GetRequestHeader("AUTHORIZATION"), "token b");
    EXPECT_FALSE(r.SetRequestHeader("X-A", "v\r\nHost: evil"));
    EXPECT_FALSE(r.SetRequestHeader("X-B\n", "v"));
    EXPECT_FALSE(r.SetRequestHeader("", "v"));
    EXPECT_EQ(r.headers().size(), 1u);
    EXPECT_EQ(r.GetRequestHeader("X-A"), nullptr);
}

TEST(WebRequest, TimeOutsFallBackToTheDefaultsAndNeverExceedThem) {
    struct Case { double set, total, connect; };
    for (auto c : {Case{0.2, 0.2, 0.2}, Case{0, 30, 10}, Case{-1, 30, 10}, Case{NAN, 30, 10}, Case{INFINITY, 30, 10},
                   Case{60, 30, 10}, Case{20, 20, 10}}) {
        WebRequest r("https://h.test/");
        r.timeoutSeconds = c.set;
        r.connectTimeoutSeconds = c.set;
        EXPECT_DOUBLE_EQ(r.EffectiveTimeout(), c.total) << c.set;
        EXPECT_DOUBLE_EQ(r.EffectiveConnectTimeout(), c.connect) << c.set;
    }
}

TEST(WebResponse, BodyForLogIsCutAndHasNoControlCharacters) {
    const std::string e = "\xC3\xA9";  // a two-byte character
    struct Case {
        const char* name;
        std::string body, logged;
    } cases[] = {
        {"short", "ok", "ok"},
        {"line breaks and controls", "a\r\nb\tc\x01\x7F", "a??b?c??"},
        {"exactly the cap", std::string(512, 'x'), std::string(512, 'x')},
        {"one past the cap", std::string(513, 'x'), std::string(512, 'x')},
        {"a character across the cap", std::string(511, 'x') + e, std::string(511, 'x')},
        {"a character ending at the cap", std::string(510, 'x') + e + "y", std::string(510, 'x') + e},
    };
    for (const Case& c : cases) {
        WebResponse r;
        r.body = c.body;
        EXPECT_EQ(r.BodyForLog(), c.logged) << c.name;
    }
}

class FakeWebTest : public EngineTest {
protected:
    FakeWebClient web{false};
    void SetUp() override {
        EngineTest::SetUp();
        web.Install();
    }
};

TEST_F(FakeWebTest, AnswersByUrlLaterOnTheMainThreadAndRecordsHeaders) {
    web.Answer("https://h.test/a", {200, "body-a"});
    std::optional<WebResponse> got;
    WebRequest req("https://h.test/a");
    req.SetRequestHeader("X-Trace", "7");
    engine::Web::Send(req, [&](const WebResponse& r) { got = r; });
    EXPECT_FALSE(got) << "never answered inside Send";
    EXPECT_EQ(web.Pending(), 1);
    Step();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->Succeeded());
    EXPECT_EQ(got->responseCode, 200);
    EXPECT_EQ(got->body, "body-a");
    ASSERT_EQ(web.Requests().size(), 1u);
    EXPECT_EQ(*web.Requests()[0].GetRequestHeader("x-trace"), "7");

    engine::Web::Send(WebRequest("https://h.test/unknown"), [&](const WebResponse& r) { got = r; });
    Step();
    EXPECT_EQ(got->result, WebResult::ProtocolError);
    EXPECT_EQ(got->responseCode, 404);
    EXPECT_EQ(web.RequestCount("https://h.test/a"), 1);
}

TEST_F(FakeWebTest, DelaysTimeOutsFailuresAndShortBodies) {
    web.Answer("https://h.test/slow", {200, "s", 1.0});
    web.Answer("https://h.test/silent", {.code = 0, .body = "", .delaySeconds = 0, .kind = FakeWebClient::Kind::TimeOut});
    web.Answer("https://h.test/down", {.code = 0, .body = "", .delaySeconds = 0, .kind = FakeWebClient::Kind::ConnectionFailure});
    web.Answer("https://h.test/short", {.code = 200, .body = "0123456789", .delaySeconds = 0, .kind = FakeWebClient::Kind::ShortBody});
    std::optional<WebResponse> slow, silent, down, shortBody;
    engine::Web::Send(WebRequest("https://h.test/slow"), [&](const WebResponse& r) { slow = r; });
    WebRequest s("https://h.test/silent");
    s.timeoutSeconds = 0.2;
    engine::Web::Send(s, [&](const WebResponse& r) { silent = r; });
    engine::Web::Send(WebRequest("https://h.test/down"), [&](const WebResponse& r) { down = r; });
    engine::Web::Send(WebRequest("https://h.test/short"), [&](const WebResponse& r) { shortBody = r; });
    Step(1, 0.1);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->result, WebResult::ConnectionError);
    ASSERT_TRUE(shortBody);
    EXPECT_EQ(shortBody->result, WebResult::ConnectionError);
    EXPECT_EQ(shortBody->body, "01234");
    EXPECT_FALSE(silent);
    Step(1, 0.1);
    ASSERT_TRUE(silent) << "answered once its own 0.2 s have passed";
    EXPECT_EQ(silent->result, WebResult::TimedOut);
    EXPECT_FALSE(slow);
    Step(8, 0.1);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->body, "s");
}

TEST_F(FakeWebTest, KeepsTheBodyCapAndRefusesOtherSchemes) {
    web.Answer("https://h.test/big", {200, std::string(100, 'x')});
    WebRequest big("https://h.test/big");
    big.maxBodyBytes = 10;
    std::optional<WebResponse> got;
    engine::Web::Send(big, [&](const WebResponse& r) { got = r; });
    Step();
    EXPECT_EQ(got->result, WebResult::BodyTooLarge);
    EXPECT_EQ(got->body.size(), 10u);
    for (const char* url : {"file:///etc/passwd", "ftp://h.test/a", "data:text/plain,hi", "h.test/a"}) {
        got.reset();
        engine::Web::Send(WebRequest(url), [&](const WebResponse& r) { got = r; });
        Step();
        ASSERT_TRUE(got) << url;
        EXPECT_EQ(got->result, WebResult::Refused) << url;
    }
}

TEST_F(FakeWebTest, AnswersPicturesAsPng) {
    web.AnswerPicture("https://h.test/p.png", engine::PixelBuffer(3, 2, 0xff0000ffu), 0.5);
    engine::TexturePtr got;
    int calls = 0;
    engine::Web::GetPicture(WebRequest("https://h.test/p.png"), [&](const WebResponse&, engine::TexturePtr t) {
        ++calls;
        got = std::move(t);
    });
    Step(1, 0.4);
    EXPECT_EQ(calls, 0) << "answered after its delay";
    Step(1, 0.2);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width(), 3);
    EXPECT_EQ(got->height(), 2);
}

TEST_F(FakeWebTest, GetIsATaskOfTheResponse) {
    web.Answer("https://h.test/t", {201, "made"});
    auto task = engine::Web::Get(WebRequest("https://h.test/t"));
    EXPECT_FALSE(task.IsCompleted());
    Step();
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result().body, "made");
}

TEST_F(FakeWebTest, ResettingTheWorldUninstallsTheFake) {
    EXPECT_EQ(&engine::Web::Client(), &web);
    engine::Runtime::ResetForTests();
    EXPECT_NE(&engine::Web::Client(), &web);
}
