#pragma once
// Glyph pictures from the real font through SDL_ttf, for the window and headless runs alike.
// Layout still measures with the engine's table of the same face, so only the drawing differs.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/Font.h"

struct _TTF_Font;

class TtfGlyphSource final : public engine::GlyphSource {
public:
    // Null when SDL_ttf cannot start or the face is not found (the built-in face is used then).
    static std::unique_ptr<TtfGlyphSource> Create();
    ~TtfGlyphSource() override;

    const engine::GlyphBitmap* Glyph(char32_t cp, int pixelSize, bool bold) override;
    const std::string& regularPath() const { return regular_; }

private:
    TtfGlyphSource(std::string regular, std::string bold) : regular_(std::move(regular)), bold_(std::move(bold)) {}
    _TTF_Font* FontFor(int pixelSize, bool bold);

    std::string regular_, bold_;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
    std::unordered_map<uint64_t, std::unique_ptr<engine::GlyphBitmap>> cache_;
    size_t cachedBytes_ = 0;
};
