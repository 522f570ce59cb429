/*
 * Holds the header and time-out rules of a request and passes each send to the client in use. Send
 * is the common path: Get turns its callback into a task, and GetPicture decodes the body before
 * calling back. The client is looked up at each send, so a change affects later sends only. The
 * installed client is a shared plain pointer that nothing here deletes; its owner must keep it
 * alive until it is replaced or a reset clears it.
 */
#include "engine/WebRequest.h"

#include <cmath>
#include <mutex>

#include "engine/CurlWebClient.h"
#include "engine/Runtime.h"
#include "engine/ParsedUrl.h"
#include "engine/Utf8.h"
#include "engine/ui/Texture.h"

namespace engine {

namespace {
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
// The length is given because a view built from the bare literal would end at the NUL and miss it.
bool HasBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }
// With a default of 30, 5 stays 5, while 60, 0, -1 and NaN all become 30.
double OrDefault(double v, double def) { return std::isfinite(v) && v > 0 && v < def ? v : def; }

IWebClient* g_client = nullptr;
// A test's client never outlives its test: resetting the world goes back to libcurl.
void HookReset() {
    // The static initializer runs once per process, so repeated calls add a single hook.
    static const bool hooked = (Runtime::AddResetHook("web client", [] { g_client = nullptr; }), true);
    (void)hooked;
}
}  // namespace

bool WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    // A colon would end the name early on the wire; in a value it is allowed. A refused header
    // leaves the existing ones unchanged.
    if (name.empty() || HasBreak(name) || HasBreak(value) || name.find(':') != std::string_view::npos) return false;
    for (auto& [n, v] : headers_) {
        if (EqualsNoCase(n, name)) {
            // The entry keeps its place and the spelling of its name; only the value changes.
            v = std::string(value);
            return true;
        }
    }
    headers_.emplace_back(std::string(name), std::string(value));
    return true;
}

// The pointer refers into headers_, so a later SetRequestHeader may change the value or leave the
// pointer dangling.
const std::string* WebRequest::GetRequestHeader(std::string_view name) const {
    for (auto& [n, v] : headers_)
        if (EqualsNoCase(n, name)) return &v;
    return nullptr;
}

double WebRequest::EffectiveTimeout() const { return OrDefault(timeoutSeconds, kDefaultTimeoutSeconds); }
double WebRequest::EffectiveConnectTimeout() const {
    return OrDefault(connectTimeoutSeconds, kDefaultConnectTimeoutSeconds);
}

const char* ToString(WebResult result) {
    switch (result) {
        case WebResult::Success: return "Success";
        case WebResult::ProtocolError: return "ProtocolError";
        case WebResult::ConnectionError: return "ConnectionError";
        case WebResult::TimedOut: return "TimedOut";
        case WebResult::BodyTooLarge: return "BodyTooLarge";
        case WebResult::Refused: return "Refused";
        case WebResult::BadContent: return "BadContent";
    }
    return "Unknown";
}

std::string WebResponse::TextForLog(std::string_view text, size_t maxBytes) {
    // Cutting first bounds the work on a large body, and the replacement below keeps the length,
    // so the limit still holds.
    std::string out(text.substr(0, Utf8PrefixOfBytes(text, maxBytes)));
    for (char& c : out) {
        // Without the unsigned cast, bytes of multi-byte characters could compare below 0x20 and
        // turn into '?'.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

IWebClient& Web::Client() {
    HookReset();
    if (g_client) return *g_client;
    // Built on the first call that finds no installed client, so a run that always has one never
    // creates it.
    static CurlWebClient curl;
    return curl;
}

void Web::SetClient(IWebClient* client) {
    HookReset();
    g_client = client;
}

void Web::Send(WebRequest request, IWebClient::Callback onDone) { Client().Send(std::move(request), std::move(onDone)); }

Task<WebResponse> Web::Get(WebRequest request) {
    TaskCompletionSource<WebResponse> tcs;
    Send(std::move(request), [tcs](const WebResponse& r) mutable { tcs.TrySetResult(r); });
    return tcs.GetTask();
}

void Web::GetPicture(WebRequest request, PictureCallback onDone) {
    Send(std::move(request), [onDone = std::move(onDone)](const WebResponse& r) {
        // With no callback there is nobody to take the texture, so decoding is skipped.
        if (!onDone) return;
        if (!r.Succeeded()) {
            onDone(r, nullptr);
            return;
        }
        std::string why;
        TexturePtr texture = Texture2D::FromPng(r.body, &why);
        if (texture) {
            onDone(r, std::move(texture));
            return;
        }
        // The answer arrives const, so the failure is written to a copy, which keeps the response
        // code and body for the caller.
        WebResponse bad = r;
        bad.result = WebResult::BadContent;
        bad.error = why + ": " + ParsedUrl::Redacted(r.url);
        onDone(bad, nullptr);
    });
}

// The URL must parse before its scheme can be read. `error` may be null and is left untouched on
// success.
bool Web::CheckRequest(const WebRequest& request, std::string* error) {
    auto url = ParsedUrl::Parse(request.url);
    if (!url) {
        if (error) *error = "not an absolute URL: " + ParsedUrl::Redacted(request.url);
        return false;
    }
    if (url->scheme != "http" && url->scheme != "https") {
        if (error) *error = "only http and https are fetched, not " + url->scheme;
        return false;
    }
    return true;
}

}  // namespace engine
