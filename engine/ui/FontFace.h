#pragma once
// One font file opened with FreeType: the advances and line metrics texts are measured with, and
// the coverage pictures they are drawn with.
//
// Measuring uses the face's unscaled advances (in ems, kerning off), so a string measures the
// same at every pixel size: a label laid out on the 750 x 1334 canvas breaks and aligns alike in
// a small headless frame and a large window.  Pictures are rendered at a size in pixels per em
// (lightly hinted, 8-bit coverage) and kept per size, so a frame after the first renders none.
//
//   auto face = FontFace::Open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &error);
//   float w = face->Advance(U'M') * 40;              // canvas units at size 40
//   const GlyphBitmap* g = face->Glyph(U'M', 24);    // null for blanks
//
// A character the face lacks measures and draws as the face's "missing" glyph (a box).  Control
// characters measure zero and draw nothing; a tab is four spaces wide.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/Font.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace engine {

class FontFace {
public:
    // Null, with the reason in `error`, when the file is missing, unreadable or not a scalable font.
    static std::unique_ptr<FontFace> Open(const std::string& path, std::string* error = nullptr);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }

    // Advance of one character in ems.
    float Advance(char32_t cp);
    // Whether the face has a picture of its own for the character (not the missing glyph).
    bool Has(char32_t cp) const;
    // Above and below the baseline, and from one baseline to the next; in ems.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineHeight() const { return lineHeight_; }

    // The character's picture at a size in pixels per em (clamped to 1..512); null when it has no
    // ink (blanks, control characters).  Valid until the next call.
    const GlyphBitmap* Glyph(char32_t cp, int pixelSize);

private:
    struct LibraryFree {
        void operator()(FT_LibraryRec_* lib) const;
    };
    struct FaceFree {
        void operator()(FT_FaceRec_* face) const;
    };
    using Library = std::shared_ptr<FT_LibraryRec_>;
    static Library SharedLibrary(std::string* error);

    FontFace(Library library, std::unique_ptr<FT_FaceRec_, FaceFree> face, std::string path);
    float AdvanceOfGlyph(uint32_t glyphIndex) const;
    std::unique_ptr<GlyphBitmap> Render(char32_t cp, int pixelSize);

    // The library outlives the face: members are destroyed in reverse order.
    Library library_;
    std::unique_ptr<FT_FaceRec_, FaceFree> face_;
    std::string path_;
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
    int currentPixelSize_ = 0;
    std::array<float, 128> asciiAdvance_{};
    std::unordered_map<char32_t, float> advances_;
    std::unordered_map<uint64_t, std::unique_ptr<GlyphBitmap>> glyphs_;
    size_t cachedBytes_ = 0;
};

}  // namespace engine
