#pragma once
// Links handed to the system's opener, and the values put into them.
//
//   Url::PercentEncode("a b&c")              -> "a%20b%26c"   (UTF-8 bytes; A-Z a-z 0-9 - . _ ~ kept)
//   Url::IsSafeExternalLink("https://x.io/") -> true
//
// A safe external link is an absolute http or https link (scheme in any case) with a host: the
// host is letters, digits, '-', '.', '_', '~' or percent escapes (or a bracketed IPv6 address),
// optionally followed by ':' and a decimal port; the link holds no user-info ('@' before the
// host), no backslash, and no space or control character anywhere.  Everything else (a relative
// link, "javascript:", "file:", a host of placeholders) is refused.  Application::OpenURL and the
// offers package both ask this one function.
#include <string>
#include <string_view>

namespace engine {

class Url {
public:
    Url() = delete;

    // Every byte outside the unreserved set written as %XX (upper-case hex).
    static std::string PercentEncode(std::string_view value);
    static bool IsSafeExternalLink(std::string_view link);
};

}  // namespace engine
