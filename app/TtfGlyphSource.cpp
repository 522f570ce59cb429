/*
 * Renders characters to cropped alpha bitmaps through SDL_ttf and caches them. Create finds the
 * faces and starts the library; Glyph answers from its cache or renders with a font from FontFor,
 * which keeps fonts open per size and weight. Characters that the font cannot supply go to the
 * engine's built-in source and are not cached here.
 */
#include "TtfGlyphSource.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/Debug.h"

namespace {

// The first folder holding the file wins, so the source tree's fonts, when compiled in, come
// before the system's. Empty means not found.
std::string FindFace(const char* file) {
    std::vector<std::string> dirs;
#ifdef BALLSORT_SOURCE_DIR
    dirs.push_back(std::string(BALLSORT_SOURCE_DIR) + "/assets/fonts");
#endif
    dirs.push_back("/usr/share/fonts/truetype/dejavu");
    dirs.push_back("/usr/share/fonts/TTF");
    dirs.push_back("/usr/share/fonts/dejavu");
    for (auto& d : dirs) {
        // With an error code, a folder that cannot be read counts as a miss instead of throwing.
        std::error_code ec;
        std::string p = d + "/" + file;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

}  // namespace

std::unique_ptr<TtfGlyphSource> TtfGlyphSource::Create() {
    std::string regular = FindFace("DejaVuSans.ttf");
    if (regular.empty()) {
        engine::Debug::LogWarning("DejaVu Sans not found; texts use the built-in face");
        return nullptr;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        engine::Debug::LogWarning(std::string("SDL_ttf could not start: ") + TTF_GetError() + "; texts use the built-in face");
        return nullptr;
    }
    // The bold path may be empty; FontFor then styles the regular face. The private constructor
    // rules out make_unique.
    return std::unique_ptr<TtfGlyphSource>(new TtfGlyphSource(regular, FindFace("DejaVuSans-Bold.ttf")));
}

// Fonts must be closed while SDL_ttf is still running, hence TTF_Quit last. Failed opens left null
// entries, which are skipped.
TtfGlyphSource::~TtfGlyphSource() {
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    TTF_Quit();
}

_TTF_Font* TtfGlyphSource::FontFor(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& path = bold && !bold_.empty() ? bold_ : regular_;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (f) {
        TTF_SetFontKerning(f, 0);
        if (bold && bold_.empty()) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    } else {
        engine::Debug::LogWarning(std::string("Cannot open ") + path + ": " + TTF_GetError());
    }
    // A failure is stored too, as null, so the same size and weight is neither retried nor logged
    // again.
    fonts_[key] = f;
    return f;
}

// The cache owns the returned bitmap, and a later call may empty the cache, so callers must not
// keep the pointer. Null means there is nothing to draw, as for a space.
const engine::GlyphBitmap* TtfGlyphSource::Glyph(char32_t cp, int px, bool bold) {
    px = std::clamp(px, 1, 512);
    // The clamp above keeps px << 1 at 1024 or less, well below bit 20, so the fields cannot
    // overlap. 'A' (65) at 32 px bold gives (65 << 20) + 64 + 1.
    const uint64_t key = (uint64_t(cp) << 20) | (uint64_t(px) << 1) | (bold ? 1 : 0);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    // Past 32 MiB of counted bytes everything is dropped at once. Only a miss gets here, and the
    // open fonts stay.
    if (cachedBytes_ > (size_t(32) << 20)) {
        cache_.clear();
        cachedBytes_ = 0;
    }
    TTF_Font* font = FontFor(px, bold);
    std::unique_ptr<engine::GlyphBitmap> out;
    if (font && cp > ' ' && TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv);
        SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
        if (s) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            if (conv) {
                // Crop to the inked area; the surface spans the font's whole height from the ascent.
                int x0 = conv->w, x1 = -1, y0 = conv->h, y1 = -1;
                // The bounds start inside out, so a glyph without ink leaves x1 at -1 and is
                // stored as null.
                for (int y = 0; y < conv->h; ++y) {
                    // Pitch is in bytes and may exceed four per pixel times the width, so rows are
                    // stepped through a byte pointer.
                    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + y * conv->pitch);
                    for (int x = 0; x < conv->w; ++x)
                        if (row[x] >> 24) {
                            x0 = std::min(x0, x);
                            x1 = std::max(x1, x);
                            y0 = std::min(y0, y);
                            y1 = std::max(y1, y);
                        }
                }
                if (x1 >= x0) {
                    out = std::make_unique<engine::GlyphBitmap>();
                    // With minx -2 the surface starts two pixels left of the pen, so x0 = 0 gives
                    // -2; with minx 3 it starts at the pen, and x0 = 3 gives 3.
                    out->left = std::min(0, minx) + x0;
                    // Measured from the baseline, negative upwards: ascent 30 and first inked row
                    // 8 give -22.
                    out->top = -TTF_FontAscent(font) + y0;
                    out->width = x1 - x0 + 1;
                    out->height = y1 - y0 + 1;
                    out->alpha.resize(static_cast<size_t>(out->width) * out->height);
                    for (int y = 0; y < out->height; ++y) {
                        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + (y + y0) * conv->pitch);
                        for (int x = 0; x < out->width; ++x) out->alpha[y * out->width + x] = static_cast<uint8_t>(row[x + x0] >> 24);
                    }
                    cachedBytes_ += out->alpha.size() + 64;
                }
                SDL_FreeSurface(conv);
            }
        }
    } else if (cp > ' ' && cp != 0xA0) {
        // Neither face has it: the built-in face draws its box.
        return engine::BuiltinGlyphSource().Glyph(cp, px, bold);
    }
    // Taken before the move empties out; the bitmap itself stays where it is on the heap.
    const engine::GlyphBitmap* raw = out.get();
    cache_.emplace(key, std::move(out));
    return raw;
}
