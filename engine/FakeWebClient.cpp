/*
 * Answers web requests from a table of scripted replies, timed by the engine's clock. Send records
 * the request, checks it, works out the complete response at once and leaves only its delivery for
 * later. Delivery is a main-thread job that posts itself again until its due time has come, and a
 * shared counter tracks the answers still on their way.
 */
#include "engine/FakeWebClient.h"

#include <memory>

#include "engine/MainThreadQueue.h"
#include "engine/Time.h"
#include "engine/ParsedUrl.h"
#include "engine/ui/Png.h"

namespace engine {

namespace {
// Runs `fn` on the main thread at the first queue drain at or after real time `due`.
void DeliverAt(double due, std::function<void()> fn) {
    MainThreadQueue::Post([due, fn = std::move(fn)]() mutable {
        // The small tolerance absorbs rounding: 0.1 + 0.2 is slightly above 0.3, and without it an
        // answer due then would miss a clock reading of 0.3.
        if (Time::realtimeSinceStartupAsDouble() + 1e-9 >= due)
            fn();
        else
            DeliverAt(due, std::move(fn));
    });
}
}  // namespace

FakeWebClient::FakeWebClient(bool install) {
    if (install) Install();
}

void FakeWebClient::Install() {
    installed_ = true;
    Web::SetClient(this);
}

FakeWebClient::~FakeWebClient() {
    // A client installed after this one stays in place.
    if (installed_ && &Web::Client() == this) Web::SetClient(nullptr);
}

void FakeWebClient::Answer(const std::string& url, Reply reply) { replies_[url] = std::move(reply); }
void FakeWebClient::AnswerPicture(const std::string& url, const PixelBuffer& picture, double delaySeconds) {
    const std::vector<uint8_t> bytes = png::Encode(picture);
    Answer(url, {200, std::string(bytes.begin(), bytes.end()), delaySeconds, Kind::Respond});
}

void FakeWebClient::Forget(const std::string& url) { replies_.erase(url); }

int FakeWebClient::RequestCount(const std::string& url) const {
    int n = 0;
    for (auto& r : requests_) n += r.url == url ? 1 : 0;
    return n;
}

void FakeWebClient::Send(WebRequest request, Callback onDone) {
    // Recorded before the check, so refused requests are counted too.
    requests_.push_back(request);
    WebResponse r;
    r.url = request.url;
    double now = Time::realtimeSinceStartupAsDouble();
    double due = now;
    std::string why;
    if (!Web::CheckRequest(request, &why)) {
        r.result = WebResult::Refused;
        r.error = why;
    } else {
        auto it = replies_.find(request.url);
        // The script is read at send time; a later Answer or Forget does not alter a response
        // already on its way.
        const Reply& reply = it != replies_.end() ? it->second : default_;
        std::string where = ParsedUrl::Redacted(request.url);
        due = now + (reply.delaySeconds > 0 ? reply.delaySeconds : 0);
        switch (reply.kind) {
            case Kind::TimeOut:
                // Replaces the scripted delay: a time-out is measured from the send.
                due = now + request.EffectiveTimeout();
                r.result = WebResult::TimedOut;
                r.error = "timed out: " + where;
                break;
            case Kind::ConnectionFailure:
                r.result = WebResult::ConnectionError;
                r.error = "could not connect: " + where;
                break;
            case Kind::ShortBody:
                r.responseCode = reply.code;
                // Half is rounded down: a 5-byte body arrives as 2 bytes.
                r.body = reply.body.substr(0, reply.body.size() / 2);
                r.result = WebResult::ConnectionError;
                r.error = "transfer closed with data outstanding: " + where;
                break;
            case Kind::Respond:
                r.responseCode = reply.code;
                r.body = reply.body;
                // Tested before the status code, so an oversized 404 reports BodyTooLarge; a body
                // of exactly the limit passes.
                if (r.body.size() > request.maxBodyBytes) {
                    r.body.resize(request.maxBodyBytes);
                    r.result = WebResult::BodyTooLarge;
                    r.error = "body over " + std::to_string(request.maxBodyBytes) + " bytes from " + where;
                } else if (reply.code >= 200 && reply.code < 300) {
                    r.result = WebResult::Success;
                } else {
                    r.result = WebResult::ProtocolError;
                    r.error = "HTTP " + std::to_string(reply.code) + " from " + where;
                }
                break;
        }
    }
    ++*pending_;
    // Captures the counter and not `this`, so delivery still works after the client is gone. The
    // count drops before the callback runs, so Pending() no longer includes this answer there.
    DeliverAt(due, [pending = pending_, onDone = std::move(onDone), r = std::move(r)] {
        --*pending;
        if (onDone) onDone(r);
    });
}

}  // namespace engine
