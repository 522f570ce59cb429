#pragma once
// Text measuring and line layout shared by the Text component, the layout system and the
// renderer.  Texts are measured and drawn with the DejaVu Sans faces (regular and bold) through
// FreeType (see FontFace.h), headless and in the window alike.
//
// The faces are found by FindFontFile: first in the folder named by BALLSORT_FONT_DIR, then in
// /usr/share/fonts/truetype/dejavu.  A face whose file is missing is logged as an error once;
// texts of that weight then measure zero and draw nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A font asset: the face's name and weight.  Every font draws with the shipped faces; a bold one
// with the bold face.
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

class FontFace;

// The path of a font file: the first of BALLSORT_FONT_DIR and /usr/share/fonts/truetype/dejavu
// that holds it; empty when neither does.
std::string FindFontFile(std::string_view fileName);

// The face texts of a weight are drawn with, opened on first use ("DejaVuSans.ttf",
// "DejaVuSans-Bold.ttf"); null when it cannot be opened (logged once).
FontFace* TextFace(bool bold);
// Opens the text faces from these files from now on (an empty path: the usual lookup), e.g. to
// check what a missing face does.  Faces already open are closed.
void SetTextFaceFiles(std::string regular, std::string bold);

// Measures of the text faces, in ems (times the font size: canvas units).  Line measures come
// from the regular face (the bold one when it is missing); all are zero without either face.
struct FontMetrics {
    static float Ascent();
    static float Descent();
    static float LineHeight();
    // Advance of one character in ems.
    static float Advance(char32_t cp, bool bold);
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

}  // namespace engine
