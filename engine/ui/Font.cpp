#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/ui/Deflate.h"
#include "engine/ui/FontData.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size()) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

const detail::FontAdvance* FindAdvance(char32_t cp) {
    const detail::FontAdvance* begin = detail::kAdvances;
    const detail::FontAdvance* end = detail::kAdvances + detail::kAdvanceCount;
    auto it = std::lower_bound(begin, end, cp, [](const detail::FontAdvance& a, char32_t c) { return a.codepoint < c; });
    return (it != end && it->codepoint == cp) ? it : nullptr;
}

bool IsCombining(char32_t cp) { return (cp >= 0x300 && cp < 0x370) || cp == 0x200B || cp == 0xFE0F || cp == 0x200D; }
bool IsWide(char32_t cp) { return (cp >= 0x2E80 && cp < 0xA000) || (cp >= 0xAC00 && cp < 0xD7A4) || (cp >= 0xF900 && cp < 0xFB00) || (cp >= 0xFF00 && cp < 0xFF61) || cp >= 0x1F000; }

}  // namespace

float FontMetrics::Advance(char32_t cp, bool bold) {
    if (cp == '\t') return 4 * Advance(' ', bold);
    if (const auto* a = FindAdvance(cp)) return (bold ? a->bold : a->regular) / float(detail::kUnitsPerEm);
    if (cp < 0x20 || IsCombining(cp)) return 0;
    if (IsWide(cp)) return 1.0f;
    return (bold ? 1425 : 1303) / float(detail::kUnitsPerEm);  // a digit's width
}

bool FontMetrics::Known(char32_t cp) { return FindAdvance(cp) != nullptr; }

TextLayoutResult LayoutText(const std::u32string& text, const TextLayoutOptions& o, const std::vector<uint8_t>* boldPerChar) {
    const bool perChar = boldPerChar && boldPerChar->size() == text.size();
    auto boldAt = [&](size_t i) { return perChar ? (*boldPerChar)[i] != 0 : o.bold; };
    TextLayoutResult r;
    const float size = std::max(0.f, o.fontSize);
    const bool wrap = o.wrapWidth > 0;
    const float limit = o.wrapWidth + 0.001f;
    size_t lineStart = 0;
    float width = 0;
    size_t lastSpace = std::u32string::npos;  // index of the last blank of the current line
    float widthAtSpace = 0;                   // line width up to that blank
    auto emit = [&](size_t begin, size_t end, float w) {
        r.lines.push_back({begin, end, w});
        r.width = std::max(r.width, w);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '\n') {
            emit(lineStart, i, width);
            lineStart = i + 1;
            width = 0;
            lastSpace = std::u32string::npos;
            continue;
        }
        float adv = FontMetrics::Advance(c, boldAt(i)) * size;
        if (c == ' ') {
            lastSpace = i;
            widthAtSpace = width;
            width += adv;
            continue;
        }
        if (wrap && width + adv > limit && i > lineStart) {
            if (lastSpace != std::u32string::npos && lastSpace >= lineStart) {
                emit(lineStart, lastSpace, widthAtSpace);
                // The next line starts after the run of blanks.
                size_t next = lastSpace;
                while (next < text.size() && text[next] == ' ') ++next;
                lineStart = next;
                width = 0;
                for (size_t k = lineStart; k < i; ++k) width += FontMetrics::Advance(text[k], boldAt(k)) * size;
            } else {
                emit(lineStart, i, width);
                lineStart = i;
                width = 0;
            }
            lastSpace = std::u32string::npos;
        }
        width += adv;
    }
    emit(lineStart, text.size(), width);
    if (text.empty()) r.lines.front().width = 0;
    r.height = static_cast<float>(r.lines.size()) * FontMetrics::kLineHeight * size * o.lineSpacing;
    return r;
}

float MeasureTextWidth(std::string_view utf8, float fontSize, bool bold) {
    TextLayoutOptions o;
    o.fontSize = fontSize;
    o.bold = bold;
    return LayoutText(DecodeUtf8(utf8), o).width;
}

// ---------------------------------------------------------------- built-in glyphs

namespace {

class Builtin final : public GlyphSource {
public:
    const GlyphBitmap* Glyph(char32_t cp, int pixelSize, bool bold) override {
        pixelSize = std::clamp(pixelSize, 1, 512);
        uint64_t key = (uint64_t(cp) << 20) | (uint64_t(pixelSize) << 1) | (bold ? 1 : 0);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second.get();
        if (cache_.size() > 8192) cache_.clear();
        auto bmp = Make(cp, pixelSize, bold);
        const GlyphBitmap* raw = bmp.get();
        cache_.emplace(key, std::move(bmp));
        return raw;
    }

private:
    struct Source {
        const detail::AtlasGlyph* rec = nullptr;
        std::vector<uint8_t> alpha;    // w x h
        std::vector<uint32_t> sum;     // (w+1) x (h+1) summed-area table
    };

    void Load() {
        if (loaded_) return;
        loaded_ = true;
        // base64 -> zlib -> 4-bit coverage.
        std::vector<uint8_t> packed;
        std::string_view b64(detail::kGlyphData);
        packed.reserve(b64.size() * 3 / 4);
        uint32_t acc = 0;
        int bits = 0;
        for (char ch : b64) {
            int v;
            if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
            else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
            else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
            else if (ch == '+') v = 62;
            else if (ch == '/') v = 63;
            else continue;
            acc = (acc << 6) | static_cast<uint32_t>(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                packed.push_back(static_cast<uint8_t>(acc >> bits));
            }
        }
        if (!zlib::Decompress(packed.data(), packed.size(), nibbles_)) nibbles_.clear();
        for (int g = 0; g < detail::kGlyphCount; ++g) {
            const auto& rec = detail::kGlyphs[g];
            Source s;
            s.rec = &rec;
            const int w = rec.width, h = rec.height;
            s.alpha.assign(static_cast<size_t>(w) * h, 0);
            for (int i = 0; i < w * h; ++i) {
                size_t n = rec.offset + i;
                if (n / 2 >= nibbles_.size()) break;
                uint8_t byte = nibbles_[n / 2];
                uint8_t nib = (n & 1) ? (byte & 0x0F) : (byte >> 4);
                s.alpha[i] = static_cast<uint8_t>(nib * 17);
            }
            s.sum.assign(static_cast<size_t>(w + 1) * (h + 1), 0);
            for (int y = 0; y < h; ++y) {
                uint32_t rowSum = 0;
                for (int x = 0; x < w; ++x) {
                    rowSum += s.alpha[y * w + x];
                    s.sum[(y + 1) * (w + 1) + x + 1] = s.sum[y * (w + 1) + x + 1] + rowSum;
                }
            }
            sources_.emplace(rec.codepoint, std::move(s));
        }
    }

    // Integral of coverage over [0,x) x [0,y) of a glyph, for fractional x and y.
    static float Integral(const Source& s, float x, float y) {
        const int w = s.rec->width, h = s.rec->height;
        x = std::clamp(x, 0.f, float(w));
        y = std::clamp(y, 0.f, float(h));
        int x0 = std::min(int(x), w - 1 < 0 ? 0 : w - 1), y0 = std::min(int(y), h - 1 < 0 ? 0 : h - 1);
        if (w == 0 || h == 0) return 0;
        float fx = x - x0, fy = y - y0;
        auto S = [&](int xx, int yy) { return float(s.sum[yy * (w + 1) + xx]); };
        float a = S(x0, y0) + (S(x0 + 1, y0) - S(x0, y0)) * fx;
        float b = S(x0, y0 + 1) + (S(x0 + 1, y0 + 1) - S(x0, y0 + 1)) * fx;
        return a + (b - a) * fy;
    }

    static float Sample(const Source& s, float x, float y) {
        const int w = s.rec->width, h = s.rec->height;
        x -= 0.5f;
        y -= 0.5f;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float fx = x - x0, fy = y - y0;
        auto A = [&](int xx, int yy) -> float {
            if (xx < 0 || yy < 0 || xx >= w || yy >= h) return 0;
            return s.alpha[yy * w + xx];
        };
        float a = A(x0, y0) + (A(x0 + 1, y0) - A(x0, y0)) * fx;
        float b = A(x0, y0 + 1) + (A(x0 + 1, y0 + 1) - A(x0, y0 + 1)) * fx;
        return a + (b - a) * fy;
    }

    std::unique_ptr<GlyphBitmap> Make(char32_t cp, int px, bool bold) {
        Load();
        auto it = sources_.find(cp);
        if (it == sources_.end()) {
            if (cp <= ' ' || cp == 0xA0 || IsCombining(cp)) return nullptr;
            return Box(cp, px, bold);
        }
        const Source& s = it->second;
        const float scale = px / float(detail::kAtlasPixelSize);
        auto out = std::make_unique<GlyphBitmap>();
        const int l = int(std::floor(s.rec->left * scale));
        const int t = int(std::floor(s.rec->top * scale));
        const int r = int(std::ceil((s.rec->left + s.rec->width) * scale));
        const int b = int(std::ceil((s.rec->top + s.rec->height) * scale));
        out->left = l;
        out->top = t;
        out->width = std::max(0, r - l);
        out->height = std::max(0, b - t);
        out->alpha.assign(static_cast<size_t>(out->width) * out->height, 0);
        const float inv = 1.f / scale;
        for (int y = 0; y < out->height; ++y) {
            for (int x = 0; x < out->width; ++x) {
                // Pixel area in the atlas glyph's own coordinates.
                float sx0 = (l + x) * inv - s.rec->left, sx1 = (l + x + 1) * inv - s.rec->left;
                float sy0 = (t + y) * inv - s.rec->top, sy1 = (t + y + 1) * inv - s.rec->top;
                float v;
                if (scale < 1) {
                    float area = (sx1 - sx0) * (sy1 - sy0);
                    v = (Integral(s, sx1, sy1) - Integral(s, sx0, sy1) - Integral(s, sx1, sy0) + Integral(s, sx0, sy0)) / area;
                } else {
                    v = Sample(s, (sx0 + sx1) * 0.5f, (sy0 + sy1) * 0.5f);
                }
                out->alpha[y * out->width + x] = static_cast<uint8_t>(std::clamp(v, 0.f, 255.f) + 0.5f);
            }
        }
        if (bold) Embolden(*out, px);
        return out;
    }

    static void Embolden(GlyphBitmap& g, int px) {
        const int k = std::max(1, int(std::lround(px / 24.f)));
        GlyphBitmap o;
        o.left = g.left;
        o.top = g.top;
        o.width = g.width + k;
        o.height = g.height;
        o.alpha.assign(static_cast<size_t>(o.width) * o.height, 0);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < o.width; ++x) {
                uint8_t m = 0;
                for (int j = 0; j <= k; ++j) {
                    int sx = x - j;
                    if (sx >= 0 && sx < g.width) m = std::max(m, g.alpha[y * g.width + sx]);
                }
                o.alpha[y * o.width + x] = m;
            }
        g = std::move(o);
    }

    // A hollow box for characters the face has no picture of.
    static std::unique_ptr<GlyphBitmap> Box(char32_t cp, int px, bool bold) {
        auto out = std::make_unique<GlyphBitmap>();
        float adv = FontMetrics::Advance(cp, bold) * px;
        out->left = std::max(1, int(adv * 0.1f));
        out->width = std::max(2, int(adv * 0.8f));
        out->height = std::max(3, int(px * 0.7f));
        out->top = -out->height;
        out->alpha.assign(static_cast<size_t>(out->width) * out->height, 0);
        const int t = std::max(1, px / 16);
        for (int y = 0; y < out->height; ++y)
            for (int x = 0; x < out->width; ++x)
                if (x < t || y < t || x >= out->width - t || y >= out->height - t) out->alpha[y * out->width + x] = 200;
        return out;
    }

    bool loaded_ = false;
    std::vector<uint8_t> nibbles_;
    std::unordered_map<char32_t, Source> sources_;
    std::unordered_map<uint64_t, std::unique_ptr<GlyphBitmap>> cache_;
};

}  // namespace

GlyphSource& BuiltinGlyphSource() {
    static Builtin source;
    return source;
}

}  // namespace engine
