#pragma once
// Text measuring and line layout shared by the Text component, the layout system and the
// renderers.  Widths come from a table of the shipped face's advances (DejaVu Sans, kerning off),
// so a headless run and the window measure every string alike.  Glyph pictures come from a
// GlyphSource: the built-in one draws from a small embedded rasterisation of the face; the window
// installs one backed by the real font.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A font asset: the face's name and weight.  Every face measures with the shipped face's table;
// the window draws the bold weight from the bold face.
class Font {
public:
    explicit Font(std::string name, bool bold = false) : name_(std::move(name)), bold_(bold) {}
    const std::string& name() const { return name_; }
    bool bold() const { return bold_; }
    static std::shared_ptr<Font> Create(std::string name, bool bold = false) { return std::make_shared<Font>(std::move(name), bold); }

private:
    std::string name_;
    bool bold_;
};
using FontPtr = std::shared_ptr<Font>;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8
};

// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

struct FontMetrics {
    static constexpr float kAscent = 1901.f / 2048.f;     // of the font size
    static constexpr float kDescent = 483.f / 2048.f;
    static constexpr float kLineHeight = 2384.f / 2048.f;
    // Advance of one character in ems.
    static float Advance(char32_t cp, bool bold);
    // Whether the table knows the character (others get an estimate).
    static bool Known(char32_t cp);
};

struct TextLine {
    size_t begin = 0, end = 0;  // code point range, end exclusive, without the break
    float width = 0;            // canvas units
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    float width = 0;   // widest line
    float height = 0;  // lines x line height x spacing
};

struct TextLayoutOptions {
    float fontSize = 14;
    bool bold = false;
    float lineSpacing = 1;
    float wrapWidth = 0;  // > 0: break between words (or inside a word longer than the width)
};

// `boldPerChar` (same length as the text), when given, overrides options.bold per character.
TextLayoutResult LayoutText(const std::u32string& text, const TextLayoutOptions& options,
                            const std::vector<uint8_t>* boldPerChar = nullptr);
// Width of the widest line when nothing wraps, in canvas units.
float MeasureTextWidth(std::string_view utf8, float fontSize, bool bold = false);

// A glyph's coverage picture, placed from the pen position on the baseline.
struct GlyphBitmap {
    int left = 0, top = 0;  // top is downwards from the baseline (negative: above it)
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;  // width x height coverage, 0..255
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The glyph at a size in pixels per em; null when the character has no picture (a blank).
    virtual const GlyphBitmap* Glyph(char32_t cp, int pixelSize, bool bold) = 0;
};

// Draws from the embedded rasterisation; bold is widened from the regular face.
GlyphSource& BuiltinGlyphSource();

}  // namespace engine
