#pragma once
// Tables of the built-in text face (see FontData.cpp).
#include <cstdint>

namespace engine::detail {

struct FontAdvance {
    uint32_t codepoint;
    uint16_t regular;  // font units, 2048 per em
    uint16_t bold;
};

struct AtlasGlyph {
    uint32_t codepoint;
    int16_t left;    // from the pen position, pixels at kAtlasPixelSize
    int16_t top;     // from the baseline, downwards positive (so usually negative)
    uint16_t width;
    uint16_t height;
    uint32_t offset;  // index of the first coverage nibble
};

constexpr int kUnitsPerEm = 2048;
constexpr int kAscentUnits = 1901;
constexpr int kDescentUnits = 483;
constexpr int kLineSkipUnits = 2384;
constexpr int kAtlasPixelSize = 40;

extern const FontAdvance kAdvances[];
extern const int kAdvanceCount;
extern const AtlasGlyph kGlyphs[];
extern const int kGlyphCount;
extern const int kGlyphNibbles;
extern const char* const kGlyphData;

}  // namespace engine::detail
