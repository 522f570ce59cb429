/*
 * Escapes bytes for use in links and decides whether a link may be opened outside the game. The
 * link check runs from the whole to the parts: forbidden bytes anywhere, then the scheme, then the
 * authority, from which the port is split before the host is tested. Each step returns false on
 * the first mismatch, and later steps rely on what earlier ones ruled out. Both public functions
 * share the same unreserved character set.
 */
#include "engine/Url.h"

namespace engine {

namespace {
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
bool IsHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The prefix must be given in lower case, as only the text is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsRegisteredName(std::string_view host) {
    if (host.empty()) return false;
    for (size_t i = 0; i < host.size(); ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        if (c == '%') {
            // Both hex digits must lie inside the host: "a%2" fails here.
            if (i + 2 >= host.size() || !IsHex(static_cast<unsigned char>(host[i + 1])) ||
                !IsHex(static_cast<unsigned char>(host[i + 2])))
                return false;
            i += 2;
            continue;
        }
        if (!IsUnreserved(c)) return false;
    }
    return true;
}

bool IsIpv6Literal(std::string_view host) {
    // Three characters is the least that leaves something between the brackets.
    if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
    for (size_t i = 1; i + 1 < host.size(); ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        if (!IsHex(c) && c != ':' && c != '.') return false;
    }
    return true;
}
}  // namespace

std::string Url::PercentEncode(std::string_view value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // As a signed char, a byte from 0x80 up would be negative and give a bad index into hex.
        // 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

bool Url::IsSafeExternalLink(std::string_view link) {
    for (const char ch : link) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '\\') return false;
    }
    size_t rest = 0;
    if (StartsWithNoCase(link, "https://"))
        rest = 8;
    else if (StartsWithNoCase(link, "http://"))
        rest = 7;
    else
        return false;
    const size_t end = link.find_first_of("/?#", rest);
    const std::string_view authority = link.substr(rest, end == std::string_view::npos ? link.size() - rest : end - rest);
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    // A port is a colon and digits after the host (after the closing bracket of an IPv6 address).
    const size_t colon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    // Colons inside the brackets belong to the address: "[::1]" has its last colon before ']' and
    // no port, while "[::1]:8080" has it after and splits there.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view port = authority.substr(colon + 1);
        // A colon with nothing after it, as in "x.io:", is refused.
        if (port.empty() || port.size() > 5) return false;
        for (const char c : port)
            if (!IsDigit(static_cast<unsigned char>(c))) return false;
        host = authority.substr(0, colon);
    }
    return IsRegisteredName(host) || IsIpv6Literal(host);
}

}  // namespace engine
