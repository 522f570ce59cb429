/*
 * Parses hex colour text into a Color, two digits per channel, and writes the result only once
 * every digit has been checked.
 */
#include "engine/Math.h"

#include <cstring>

namespace engine {
namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text) return false;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0,
    // 255.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = Hex(text[2 * i]), lo = Hex(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        v[i] = hi * 16 + lo;
    }
    out = FromRGBA32(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3]));
    return true;
}

}  // namespace engine
