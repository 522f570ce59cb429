/*
 * Loads the regular and bold text faces on first use and breaks text into lines with their
 * measures. Paths set beforehand win over the usual lookup, and a failed load is remembered like a
 * successful one. Measures are per unit of font size and are zero without a face, so layout still
 * works when no font is found. Layout scales them by the font size and returns index ranges into
 * the text rather than copies.
 */
#include "engine/ui/Font.h"

#include "engine/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Assets.h"
#include "engine/Debug.h"
#include "engine/Utf8.h"
#include "engine/ui/FontFace.h"

namespace engine {

namespace {

const char* const kFaceFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

// Index 0 is regular and 1 is bold. `tried` is kept apart from `faces` so that a missing font is
// searched for and logged once, not on each call.
struct TextFaces {
    std::string files[2];          // chosen paths; empty: the usual lookup
    std::unique_ptr<FontFace> faces[2];
    bool tried[2] = {false, false};
};

TextFaces& Faces() {
    static TextFaces faces;
    return faces;
}

}  // namespace

// The environment's folder comes first, then the assets; an empty string means not found. Passing
// `ec` makes a file system error count as "no such file" instead of throwing.
std::string FindFontFile(std::string_view fileName) {
    std::error_code ec;
    if (const char* dir = std::getenv("BALLSORT_FONT_DIR"); dir && *dir) {
        std::filesystem::path p = std::filesystem::path(dir) / fileName;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    // The game's assets: their Fonts/ folder when it holds the file, else the system's fonts.
    std::string p = Assets::Path("Fonts/" + std::string(fileName));
    if (!p.empty() && std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

// Null when the face cannot be loaded. The face stays owned by the shared state, so the pointer is
// good only until SetTextFaceFiles.
FontFace* TextFace(bool bold) {
    TextFaces& t = Faces();
    const int w = bold ? 1 : 0;
    if (!t.tried[w]) {
        t.tried[w] = true;
        std::string path = t.files[w].empty() ? FindFontFile(kFaceFiles[w]) : t.files[w];
        std::string error;
        if (path.empty()) {
            error = std::string("the font ") + kFaceFiles[w] + " is in neither $BALLSORT_FONT_DIR nor " + kSystemFontDir;
        } else {
            t.faces[w] = FontFace::Open(path, &error);
        }
        if (!t.faces[w]) Debug::LogError(std::string(bold ? "Bold" : "Regular") + " texts are not drawn: " + error);
    }
    return t.faces[w].get();
}

// Opens nothing itself: the next TextFace call does, and an empty path brings back the usual
// lookup. Faces handed out earlier are destroyed here.
void SetTextFaceFiles(std::string regular, std::string bold) {
    TextFaces& t = Faces();
    t.files[0] = std::move(regular);
    t.files[1] = std::move(bold);
    for (int w = 0; w < 2; ++w) {
        t.faces[w].reset();
        t.tried[w] = false;
    }
}

namespace {

// The face line measures come from.
FontFace* LineFace() {
    // Regular comes first, so bold and regular text share the same line height.
    if (FontFace* f = TextFace(false)) return f;
    return TextFace(true);
}

}  // namespace

float FontMetrics::Ascent() {
    FontFace* f = LineFace();
    return f ? f->ascent() : 0;
}

float FontMetrics::Descent() {
    FontFace* f = LineFace();
    return f ? f->descent() : 0;
}

float FontMetrics::LineHeight() {
    FontFace* f = LineFace();
    return f ? f->lineHeight() : 0;
}

float FontMetrics::Advance(char32_t cp, bool bold) {
    FontFace* f = TextFace(bold);
    return f ? f->Advance(cp) : 0;
}

// Greedy wrapping: a line grows until the next character would pass the limit, then breaks at its
// last blank, or inside the word if it has none. Per-character weights count only when there is
// one for each character.
TextLayoutResult LayoutText(const std::u32string& text, const TextLayoutOptions& o, const std::vector<uint8_t>* boldPerChar) {
    const bool perChar = boldPerChar && boldPerChar->size() == text.size();
    auto boldAt = [&](size_t i) { return perChar ? (*boldPerChar)[i] != 0 : o.bold; };
    TextLayoutResult r;
    const float size = std::max(0.f, o.fontSize);
    const bool wrap = o.wrapWidth > 0;
    // The small slack keeps rounding from wrapping a line that fits exactly.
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
            // Taken before the blank is added, so the blank at a break does not count in the
            // line's width. Blanks never cause a break themselves.
            widthAtSpace = width;
            width += adv;
            continue;
        }
        // With advances of 10 and a limit of 35, "ab cd" reaches 30 after the blank; 'c' would
        // make 40, so "ab" is emitted with width 20 and 'c' starts the next line. The `i >
        // lineStart` test puts at least one character on a line, however narrow the limit.
        if (wrap && width + adv > limit && i > lineStart) {
            if (lastSpace != std::u32string::npos && lastSpace >= lineStart) {
                emit(lineStart, lastSpace, widthAtSpace);
                // The next line starts after the run of blanks.
                size_t next = lastSpace;
                while (next < text.size() && text[next] == ' ') ++next;
                lineStart = next;
                width = 0;
                // The start of the current word moves down with the break, so its width is
                // measured again up to, but not including, character i.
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
    // The last line has no break to end it. Empty text therefore still gives one line, and so does
    // the end after a final newline.
    emit(lineStart, text.size(), width);
    if (text.empty()) r.lines.front().width = 0;
    r.height = static_cast<float>(r.lines.size()) * FontMetrics::LineHeight() * size * o.lineSpacing;
    return r;
}

float MeasureTextWidth(std::string_view utf8, float fontSize, bool bold) {
    TextLayoutOptions o;
    o.fontSize = fontSize;
    o.bold = bold;
    return LayoutText(DecodeUtf8(utf8), o).width;
}

}  // namespace engine
