/*
 * Runs the libcurl client against real HTTP servers on the loopback interface and checks how each
 * outcome maps to a WebResult. A test sets up a server whose handler picks the reply from the
 * path, sends a request through SendAndWait and inspects the response; some also read the requests
 * the server recorded. Answers arrive through the main-thread queue, so nothing is delivered
 * unless the test thread drains it. The cases cover plain replies, time-outs, body caps, refused
 * schemes and redirects.
 */
#include "engine/CurlWebClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "support/EngineFixture.h"
#include "support/LoopbackHttpServer.h"

using engine::WebRequest;
using engine::WebResponse;
using engine::WebResult;
using Server = LoopbackHttpServer;

namespace {
using Clock = std::chrono::steady_clock;

// Sends through a libcurl client and drains the main-thread queue until the answer is there (the
// worker thread is real, so this waits for the loopback server, at most a few seconds).
struct Sent {
    WebResponse response;
    double seconds = 0;
};
Sent SendAndWait(engine::CurlWebClient& client, WebRequest req) {
    std::optional<WebResponse> got;
    auto start = Clock::now();
    client.Send(std::move(req), [&](const WebResponse& r) { got = r; });
    // The limit of 15 s turns a lost answer into a failed test instead of a hang.
    while (!got && Clock::now() - start < std::chrono::seconds(15)) {
        engine::MainThreadQueue::Drain();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. Without an answer the caller gets a default response.
    EXPECT_TRUE(got) << "no answer from the loopback server";
    return {got.value_or(WebResponse{}), std::chrono::duration<double>(Clock::now() - start).count()};
}
}  // namespace

class CurlWebClientTest : public EngineTest {
protected:
    // As a fixture member the client is destroyed after the test body ends, so it outlives the
    // servers declared there.
    engine::CurlWebClient client;
};

TEST_F(CurlWebClientTest, GetsTheBodyAndCodeAndSendsTheHeaders) {
    Server server([](const Server::Request& r) {
        if (r.path == "/missing") return Server::Reply::Text(404, "nope");
        return Server::Reply::Text(200, "hello " + r.path);
    });
    WebRequest req(server.Url("/a.json"));
    req.SetRequestHeader("X-Trace", "42");
    Sent ok = SendAndWait(client, req);
    EXPECT_EQ(ok.response.result, WebResult::Success);
    EXPECT_EQ(ok.response.responseCode, 200);
    EXPECT_EQ(ok.response.body, "hello /a.json");
    Sent missing = SendAndWait(client, WebRequest(server.Url("/missing")));
    // An HTTP error status is not a Success, yet the code and the body still reach the caller.
    EXPECT_EQ(missing.response.result, WebResult::ProtocolError);
    EXPECT_EQ(missing.response.responseCode, 404);
    EXPECT_EQ(missing.response.body, "nope");
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    // The server's record is looked up by the lower-case name, although the header was set as
    // X-Trace.
    EXPECT_EQ(seen[0].headers["x-trace"], "42");
}

TEST_F(CurlWebClientTest, ASilentServerTimesOutAtTheRequestsOwnTimeOut) {
    Server server([](const Server::Request&) { return Server::Reply::Silent(); });
    WebRequest req(server.Url("/silent"));
    req.timeoutSeconds = 0.2;
    Sent s = SendAndWait(client, req);
    EXPECT_EQ(s.response.result, WebResult::TimedOut);
    // The lower bound leaves some slack under the 0.2 s time-out. The upper one is far below the
    // 15 s limit of SendAndWait, so a pass means that the request's own time-out ended the wait.
    EXPECT_GE(s.seconds, 0.15);
    EXPECT_LT(s.seconds, 5.0);
}

TEST_F(CurlWebClientTest, ABodyOverTheCapIsCutAndFails) {
    Server server([](const Server::Request& r) {
        std::string body(5000, 'x');
        if (r.path == "/unsized")  // no length: only the byte count can stop it
            return Server::Reply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body, false};
        return Server::Reply::Text(200, body);
    });
    for (const char* path : {"/sized", "/unsized"}) {
        WebRequest req(server.Url(path));
        req.maxBodyBytes = 1000;
        Sent s = SendAndWait(client, req);
        EXPECT_EQ(s.response.result, WebResult::BodyTooLarge) << path;
        // Part of the body may be handed over, but not more than the cap.
        EXPECT_LE(s.response.body.size(), 1000u) << path;
    }
    WebRequest fits(server.Url("/sized"));
    // The cap is inclusive: a body of exactly 5000 bytes passes.
    fits.maxBodyBytes = 5000;
    EXPECT_EQ(SendAndWait(client, fits).response.result, WebResult::Success);
}

TEST_F(CurlWebClientTest, OnlyHttpAndHttpsAreFetchedAlsoAfterARedirect) {
    Server server([](const Server::Request&) { return Server::Reply::Redirect("file:///etc/passwd"); });
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/plain,hi", "gopher://127.0.0.1/"}) {
        Sent s = SendAndWait(client, WebRequest(url));
        EXPECT_EQ(s.response.result, WebResult::Refused) << url;
    }
    // The first address is allowed here and only the redirect target is not, so the scheme has to
    // be checked again after a redirect.
    Sent s = SendAndWait(client, WebRequest(server.Url("/to-file")));
    EXPECT_EQ(s.response.result, WebResult::Refused);
    EXPECT_TRUE(s.response.body.empty());
}

TEST_F(CurlWebClientTest, RedirectsAreCappedAndNeverFollowedWithAuthorization) {
    Server other([](const Server::Request&) { return Server::Reply::Text(200, "other host"); });
    // The handler holds a reference to the other server, which is therefore declared first and
    // destroyed last.
    Server server([&](const Server::Request& r) {
        // Answered before the number is parsed, since std::stoi throws on a path without one.
        if (r.path == "/away") return Server::Reply::Redirect(other.Url("/landing"));
        int n = std::stoi(r.path.substr(3));  // "/r/<n>" sends on to n + 1, for ever
        return Server::Reply::Redirect("/r/" + std::to_string(n + 1));
    });

    Sent plain = SendAndWait(client, WebRequest(server.Url("/away")));
    EXPECT_EQ(plain.response.result, WebResult::Success);
    EXPECT_EQ(plain.response.body, "other host");
    ASSERT_EQ(other.Requests().size(), 1u);

    WebRequest authorised(server.Url("/away"));
    authorised.SetRequestHeader("Authorization", "Bearer secret");
    Sent kept = SendAndWait(client, authorised);
    // With an Authorization header the redirect itself becomes the final answer, so the 302 is
    // reported as a ProtocolError.
    EXPECT_EQ(kept.response.result, WebResult::ProtocolError);
    EXPECT_EQ(kept.response.responseCode, 302);
    EXPECT_EQ(other.Requests().size(), 1u) << "the other host saw nothing more";
    // The error text must not repeat the header's value, as it may end up in a log.
    EXPECT_EQ(kept.response.error.find("secret"), std::string::npos);

    size_t before = server.Requests().size();
    Sent loop = SendAndWait(client, WebRequest(server.Url("/r/0")));
    EXPECT_EQ(loop.response.result, WebResult::ProtocolError);
    // The first request plus one for each redirect followed. Subtracting the earlier count leaves
    // out the two requests for /away.
    EXPECT_EQ(server.Requests().size() - before, 1u + WebRequest::kMaxRedirects);
}
