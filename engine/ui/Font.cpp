#include "engine/ui/Font.h"

#include "engine/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Assets.h"
#include "engine/Debug.h"
#include "engine/ui/FontFace.h"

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

const char* const kFaceFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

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
