#pragma once
// An RGBA image with 8 bits per channel, stored row by row from the top; each pixel is one
// 32-bit word whose bytes in memory are red, green, blue, alpha (R in the lowest byte).
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
    static constexpr Rgba8 From(uint32_t px) {
        return {uint8_t(px), uint8_t(px >> 8), uint8_t(px >> 16), uint8_t(px >> 24)};
    }
    constexpr uint32_t Pack() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }
    static Rgba8 FromColor(const Color& c) {
        auto q = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f)); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
};

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int w, int h, uint32_t fill = 0) { Resize(w, h, fill); }
    void Resize(int w, int h, uint32_t fill = 0) {
        w_ = w < 0 ? 0 : w;
        h_ = h < 0 ? 0 : h;
        px_.assign(static_cast<size_t>(w_) * h_, fill);
    }
    void Clear(uint32_t fill) { std::fill(px_.begin(), px_.end(), fill); }
    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return px_.empty(); }
    uint32_t* data() { return px_.data(); }
    const uint32_t* data() const { return px_.data(); }
    uint32_t* row(int y) { return px_.data() + static_cast<size_t>(y) * w_; }
    const uint32_t* row(int y) const { return px_.data() + static_cast<size_t>(y) * w_; }
    uint32_t at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    Rgba8 Get(int x, int y) const { return Rgba8::From(at(x, y)); }
    void Set(int x, int y, Rgba8 c) { px_[static_cast<size_t>(y) * w_ + x] = c.Pack(); }

private:
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> px_;
};

}  // namespace engine
