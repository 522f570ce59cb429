/*
 * Takes an absolute URL apart by cutting pieces off a shrinking view, and puts parts of it
 * together again for comparison or logging. Parse removes the fragment, the query and the path in
 * that order, then splits what is left into user-info, host and port. A failed check gives no
 * result rather than a half-filled one. Port and Origin work from the stored fields, and Redacted
 * is Parse followed by Origin and the path.
 */
#include "engine/ParsedUrl.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
bool IsSchemeChar(char c, bool first) {
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
    if (first) return false;
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}
}  // namespace

std::optional<ParsedUrl> ParsedUrl::Parse(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
    size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(text[i], i == 0)) return std::nullopt;
    ParsedUrl u;
    u.scheme = Lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 3);

    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        u.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    size_t q = rest.find('?');
    if (q != std::string_view::npos) {
        u.query = std::string(rest.substr(q + 1));
        u.hasQuery = true;
        rest = rest.substr(0, q);
    }
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) u.path = std::string(rest.substr(slash));
    // Some URL readers treat '\' as '/', and would see another host than this one does, so such
    // text is refused.
    if (authority.find('\\') != std::string_view::npos) return std::nullopt;

    // The last '@' ends the user-info, so "a@b@h" gives user-info "a@b" and host "h".
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        u.userInfo = std::string(authority.substr(0, at));
        u.hasUserInfo = true;
        authority = authority.substr(at + 1);
    }
    std::string_view hostPart = authority;
    std::string_view portPart;
    bool hasPort = false;
    // The colons inside an IPv6 literal are no port separator, so the port is looked for only
    // after the ']': "[::1]:8080" gives host "[::1]" and port 8080.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        hostPart = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portPart = after.substr(1);
            hasPort = true;
        }
    } else {
        size_t pc = authority.find(':');
        if (pc != std::string_view::npos) {
            hostPart = authority.substr(0, pc);
            portPart = authority.substr(pc + 1);
            hasPort = true;
        }
    }
    if (hostPart.empty()) return std::nullopt;
    for (char c : hostPart)
        if (c == '%' || c == '@') return std::nullopt;
    u.host = Lower(hostPart);
    if (hasPort) {
        // Five digits at most keep p within 99999, so the sum below cannot overflow before the
        // range check.
        if (portPart.empty() || portPart.size() > 5) return std::nullopt;
        int p = 0;
        for (char c : portPart) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            p = p * 10 + (c - '0');
        }
        // Port 0 is refused, which leaves 0 in the field free to mean that none was written.
        if (p < 1 || p > 65535) return std::nullopt;
        u.port = p;
    }
    return u;
}

int ParsedUrl::Port() const {
    if (port != 0) return port;
    if (scheme == "https") return 443;
    if (scheme == "http") return 80;
    return 0;
}

std::string ParsedUrl::Origin() const {
    std::string out = scheme + "://" + host;
    int defaultPort = scheme == "https" ? 443 : scheme == "http" ? 80 : 0;
    if (port != 0 && port != defaultPort) out += ":" + std::to_string(port);
    return out;
}

std::string ParsedUrl::Redacted(std::string_view text) {
    auto u = Parse(text);
    if (!u) return "<url>";
    return u->Origin() + u->path;
}

}  // namespace engine
