#pragma once
// ParsedUrl: absolute URLs taken apart, strictly: "scheme://[user-info@]host[:port][/path][?query][#fragment]".
//
// Parsing refuses what a careless prefix check would let through: no scheme, an empty host, a
// port that is not a number in 1..65535, spaces or control bytes anywhere.  The scheme and host
// are kept in lower case; the path is kept as written (percent escapes are not decoded).
//
//   auto u = engine::ParsedUrl::Parse("https://cdn.example.com:8443/offers/a.json?x=1");
//   u->host == "cdn.example.com"; u->Port() == 8443; u->path == "/offers/a.json";
//   engine::ParsedUrl::Redacted("https://me:pw@h/p?token=1") == "https://h/p"   // for log lines
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct ParsedUrl {
    std::string scheme;    // lower case, without "://"
    std::string userInfo;  // what stood before '@' (empty when none)
    bool hasUserInfo = false;
    std::string host;      // lower case; an IPv6 literal keeps its brackets
    int port = 0;          // 0: the scheme's default
    std::string path;      // "/..." or empty
    std::string query;     // without '?'
    bool hasQuery = false;
    std::string fragment;  // without '#'

    static std::optional<ParsedUrl> Parse(std::string_view text);

    // The explicit port, or 80 for http and 443 for https (0 for other schemes).
    int Port() const;
    // "scheme://host[:port]" with the port only when it is not the scheme's default.
    std::string Origin() const;

    // The URL for a log line: without user-info, query and fragment.  Text that does not parse
    // gives "<url>" (never the raw text, which may carry a secret).
    static std::string Redacted(std::string_view text);
};

}  // namespace engine
