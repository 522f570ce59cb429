#pragma once
// Web requests: GET with headers, answered later on the main thread.
//
// One interface (IWebClient) with two implementations: CurlWebClient (libcurl on a worker thread,
// the default) and FakeWebClient (scripted answers by URL, for tests).  Callers go through
// engine::Web, where tests install the fake:
//
//   engine::WebRequest req("https://cdn.example.com/offers/catalog.json");
//   req.SetRequestHeader("Authorization", "Bearer " + token);
//   req.timeoutSeconds = 5;
//   engine::Web::Send(std::move(req), [](const engine::WebResponse& r) {
//       if (r.Succeeded()) Use(r.body); else engine::Debug::LogWarning(r.error);
//   });
//   engine::WebResponse r = co_await engine::Web::Get(std::move(req));   // the same as a task
//   engine::Web::GetPicture(req, [](const engine::WebResponse& r, engine::TexturePtr t) { ... });
//
// Rules every client keeps:
// - Only http and https URLs are sent (also after a redirect); anything else (file, ftp, data, a
//   URL that does not parse) is answered Refused without touching the network.
// - At most kMaxRedirects redirects; a request carrying "Authorization" follows none (its 3xx
//   answer comes back as a ProtocolError), so the header never reaches another host.
// - Connect time-out 10 s and total time-out 30 s by default; a request may set shorter ones.
// - The body is capped per request (maxBodyBytes): a longer body is cut at the cap and the request
//   fails with BodyTooLarge.
// - The completion runs once, on the main thread (through the main-thread queue), never inside
//   Send.
// - Log lines name URLs without their query and user-info (ParsedUrl::Redacted); header values are
//   never logged.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Task.h"

namespace engine {

struct WebRequest {
    static constexpr double kDefaultConnectTimeoutSeconds = 10;
    static constexpr double kDefaultTimeoutSeconds = 30;
    static constexpr size_t kDefaultMaxBodyBytes = 16u << 20;
    static constexpr int kMaxRedirects = 3;

    WebRequest() = default;
    explicit WebRequest(std::string u) : url(std::move(u)) {}

    std::string url;
    // Seconds; a value that is not finite or not above 0 means the default, and the defaults are
    // also the longest allowed.
    double timeoutSeconds = kDefaultTimeoutSeconds;
    double connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    size_t maxBodyBytes = kDefaultMaxBodyBytes;

    // Sets a header, replacing one of the same name (names compare without case).  A name or
    // value with a line break or NUL is refused (false), so nothing can be smuggled into the
    // request.
    bool SetRequestHeader(std::string_view name, std::string_view value);
    // The value, or null.
    const std::string* GetRequestHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

    // The time-outs as actually used (see above).
    double EffectiveTimeout() const;
    double EffectiveConnectTimeout() const;

private:
    std::vector<std::pair<std::string, std::string>> headers_;
};

enum class WebResult {
    Success,          // a 2xx answer
    ProtocolError,    // any other answer (its code and body are kept), or too many redirects
    ConnectionError,  // no answer: refused, reset, name not found, body cut short
    TimedOut,
    BodyTooLarge,     // the body passed the request's cap (body holds the first maxBodyBytes)
    Refused,          // not sent: the URL is not http or https, or does not parse
    BadContent,       // a picture download whose body is not a picture taken (see GetPicture)
};
const char* ToString(WebResult result);

struct WebResponse {
    // The most of a body a log line holds.
    static constexpr size_t kLogBodyBytes = 512;

    WebResult result = WebResult::ConnectionError;
    long responseCode = 0;  // 0 when no answer came
    std::string body;
    std::string error;      // why it failed (empty on success); URLs in it are redacted
    std::string url;        // the URL that answered (after redirects)
    bool Succeeded() const { return result == WebResult::Success; }

    // The body as a log line may show it: at most kLogBodyBytes bytes (never half a UTF-8
    // character), every control character (line breaks too) written as '?', so an answer can
    // neither flood the log nor forge lines in it.
    std::string BodyForLog() const { return TextForLog(body); }
    static std::string TextForLog(std::string_view text, size_t maxBytes = kLogBodyBytes);
};

class Texture2D;

class IWebClient {
public:
    virtual ~IWebClient() = default;
    using Callback = std::function<void(const WebResponse&)>;
    virtual void Send(WebRequest request, Callback onDone) = 0;
};

class Web {
public:
    // The client in use: the one set, else the process's libcurl client (made on first use).
    static IWebClient& Client();
    // Null goes back to libcurl.  Runtime::ResetForTests also goes back.
    static void SetClient(IWebClient* client);

    static void Send(WebRequest request, IWebClient::Callback onDone);
    // The same as a task that completes (never faults) with the response.
    static Task<WebResponse> Get(WebRequest request);

    // Downloads a PNG picture: on success the texture is set; a body that is not a PNG, or a
    // picture over Texture2D::kMaxSide on a side, gives BadContent and no texture.
    using PictureCallback = std::function<void(const WebResponse&, std::shared_ptr<const Texture2D>)>;
    static void GetPicture(WebRequest request, PictureCallback onDone);

    // Checks the rules every client applies before sending: false with the reason for a URL that
    // is not absolute http or https.
    static bool CheckRequest(const WebRequest& request, std::string* error = nullptr);
};

}  // namespace engine
