#pragma once
// A web client for tests: answers by URL from a script, in engine time, without any network.
//
//   engine::FakeWebClient web;                 // installs itself in engine::Web, removes itself when gone
//   (Runtime::ResetForTests uninstalls it: a fixture member calls Install() in SetUp, after the reset.)
//   web.Answer("https://cdn.test/a.json", {200, R"({"k":1})"});
//   web.Answer("https://cdn.test/slow", {200, "x", 2});
//   web.Answer("https://cdn.test/down", {.kind = engine::FakeWebClient::Kind::ConnectionFailure});
//   web.AnswerPicture("https://cdn.test/a.png", engine::PixelBuffer(4, 4, 0xff0000ffu));  // a PNG of it
//   ...
//   web.Requests()[0].GetRequestHeader("Authorization");   // every request, in order, with headers
//
// Answers arrive through the main-thread queue, at the first frame on which the answer's delay
// (real time, driven by Runtime::Frame) has passed; never inside Send.  A URL without a scripted
// answer gets 404.  The fake keeps the rules every client keeps: refused schemes, the request's
// body cap (cut and failed) and, for Kind::TimeOut, the request's own time-out.
#include <map>
#include <string>
#include <vector>

#include "engine/WebRequest.h"
#include "engine/ui/PixelBuffer.h"

namespace engine {

class FakeWebClient : public IWebClient {
public:
    enum class Kind {
        Respond,            // code and body after the delay
        TimeOut,            // TimedOut once the request's time-out has passed
        ConnectionFailure,  // ConnectionError after the delay
        ShortBody,          // the connection closes after half the body: ConnectionError
    };
    struct Reply {
        long code = 200;
        std::string body;
        double delaySeconds = 0;
        Kind kind = Kind::Respond;
    };

    explicit FakeWebClient(bool install = true);
    ~FakeWebClient() override;

    // The answer for every later request to exactly this URL (replacing an earlier one).
    void Install();

    void Answer(const std::string& url, Reply reply);
    // A 200 answer whose body is the picture as PNG bytes, after `delaySeconds`.
    void AnswerPicture(const std::string& url, const PixelBuffer& picture, double delaySeconds = 0);
    void Forget(const std::string& url);
    void SetDefault(Reply reply) { default_ = std::move(reply); }

    void Send(WebRequest request, Callback onDone) override;

    const std::vector<WebRequest>& Requests() const { return requests_; }
    int RequestCount(const std::string& url) const;
    // Requests sent whose answer has not been delivered yet.
    int Pending() const { return *pending_; }
    void ClearRequests() { requests_.clear(); }

private:
    std::map<std::string, Reply> replies_;
    Reply default_{404, "Not Found", 0, Kind::Respond};
    std::vector<WebRequest> requests_;
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
    bool installed_ = false;
};

}  // namespace engine
