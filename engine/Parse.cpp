/*
 * Strict number reading: StripPlus settles the leading sign, then from_chars must consume the
 * whole remaining text, and the caller's variable is written only after every check has passed.
 */
#include "engine/Parse.h"

#include <cmath>

namespace engine {

namespace {

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

template <class F>
bool TryFloating(std::string_view text, F& out) {
    // The forms from_chars reads but that are no finite decimal number.
    for (char c : text)
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return false;
    // Reading into a local keeps out unchanged on refusal; an empty text fails here too, as
    // from_chars finds no digits.
    F value{};
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || stop != end || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace

std::string_view Parse::Trim(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool Parse::StripPlus(std::string_view& text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars accepts a '-' itself, so without this check "+-5" would lose its plus and be
        // read as -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
    }
    return !text.empty();
}

bool Parse::TryDouble(std::string_view text, double& out) { return StripPlus(text) && TryFloating(text, out); }

bool Parse::TryFloat(std::string_view text, float& out) { return StripPlus(text) && TryFloating(text, out); }

}  // namespace engine
