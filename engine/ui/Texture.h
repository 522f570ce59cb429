#pragma once
// A picture held in memory: 8-bit RGBA pixels, row 0 at the top.  Textures come from PNG bytes
// (a shipped file or a download, see Web::GetPicture) and are drawn by RawImage; they are shared
// and never change once made.
//
//   std::string why;
//   engine::TexturePtr t = engine::Texture2D::FromPng(bytes, &why);   // null, with the reason, when refused
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/PixelBuffer.h"

namespace engine {

class Texture2D;
using TexturePtr = std::shared_ptr<const Texture2D>;

class Texture2D {
public:
    // The largest picture taken, per side.
    static constexpr int kMaxSide = 2048;

    // Decodes a PNG (any standard kind, see Png.h); refuses a damaged file and a picture over
    // kMaxSide on either side.
    static TexturePtr FromPng(std::string_view bytes, std::string* error = nullptr);
    // Takes the pixels as they are; null for an empty buffer or one over kMaxSide.
    static TexturePtr FromPixels(PixelBuffer pixels, std::string* error = nullptr);

    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }
    const PixelBuffer& pixels() const { return pixels_; }
    // The colour at a place (u, v in 0..1, v from the bottom), nearest pixel.
    Color Sample(float u, float v) const;

private:
    explicit Texture2D(PixelBuffer p) : pixels_(std::move(p)) {}
    PixelBuffer pixels_;
};

}  // namespace engine
