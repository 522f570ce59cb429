/*
 * Makes shared, unchanging textures from PNG bytes or ready pixels and reads single colours back
 * from them. FromPng checks the size in the header, decodes, and passes the result to FromPixels,
 * the one place here where a texture is built. Both return null on refusal and give the reason if
 * the caller passed a string for it.
 */
#include "engine/ui/Texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Png.h"

namespace engine {

namespace {
// The size a PNG says it has, from its header chunk, before any pixel is decoded.
bool PngSize(std::string_view bytes, uint32_t& w, uint32_t& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the signature (8), chunk length (4), chunk type (4), width (4) and height
    // (4), so the reads at 16 and 20 stay in bounds.
    if (bytes.size() < 24 || !std::equal(kSig, kSig + 8, reinterpret_cast<const unsigned char*>(bytes.data())) ||
        bytes.substr(12, 4) != "IHDR")
        return false;
    auto be = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // Highest byte first: 00 00 08 00 gives 2048.
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    w = be(16);
    h = be(20);
    return true;
}
std::string TooLarge(uint64_t w, uint64_t h) {
    return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " is over " +
           std::to_string(Texture2D::kMaxSide) + " x " + std::to_string(Texture2D::kMaxSide);
}
}  // namespace

TexturePtr Texture2D::FromPng(std::string_view bytes, std::string* error) {
    uint32_t w = 0, h = 0;
    if (!PngSize(bytes, w, h)) {
        if (error) *error = "not a PNG picture";
        return nullptr;
    }
    // Checked before decoding, so a small file claiming a huge picture costs nothing.
    if (w > static_cast<uint32_t>(kMaxSide) || h > static_cast<uint32_t>(kMaxSide)) {
        if (error) *error = TooLarge(w, h);
        return nullptr;
    }
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    PixelBuffer pixels;
    if (!png::Decode(data, pixels, error)) return nullptr;
    return FromPixels(std::move(pixels), error);
}

TexturePtr Texture2D::FromPixels(PixelBuffer pixels, std::string* error) {
    if (pixels.empty()) {
        if (error) *error = "empty picture";
        return nullptr;
    }
    if (pixels.width() > kMaxSide || pixels.height() > kMaxSide) {
        if (error) *error = TooLarge(pixels.width(), pixels.height());
        return nullptr;
    }
    return TexturePtr(new Texture2D(std::move(pixels)));
}

Color Texture2D::Sample(float u, float v) const {
    int x = std::clamp(static_cast<int>(std::floor(u * width())), 0, width() - 1);
    // Row 0 is the top while v rises from the bottom, hence 1 - v. At v = 0 the product is
    // height(), one past the last row, and the clamp brings it back.
    int y = std::clamp(static_cast<int>(std::floor((1 - v) * height())), 0, height() - 1);
    Rgba8 p = pixels_.Get(x, y);
    return {p.r / 255.f, p.g / 255.f, p.b / 255.f, p.a / 255.f};
}

}  // namespace engine
