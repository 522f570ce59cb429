/*
 * Opens a scalable font through FreeType and answers from it how far a character advances, in ems,
 * and what its coverage picture looks like at a pixel size. Open obtains the shared library,
 * checks the face and passes both to the constructor, which reads the line metrics and fills the
 * ASCII advance table. After that Advance and Glyph ask their caches first and FreeType on a miss.
 * Render changes the size and the one glyph slot of the FreeType face, so calls on one object must
 * not overlap.
 */
#include "engine/ui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>

namespace engine {

namespace {

constexpr int kMaxPixelSize = 512;
// Rendered pictures kept per face before the cache starts over.
constexpr size_t kMaxCachedBytes = size_t(32) << 20;

std::string Describe(FT_Error code) {
    const char* text = FT_Error_String(code);
    return text ? std::string(text) : "FreeType error " + std::to_string(code);
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

void FontFace::LibraryFree::operator()(FT_LibraryRec_* lib) const { FT_Done_FreeType(lib); }
void FontFace::FaceFree::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

FontFace::Library FontFace::SharedLibrary(std::string* error) {
    // One library for every open face, released with the last of them.
    static std::weak_ptr<FT_LibraryRec_> shared;
    // The static holds a weak reference, so after the last face has gone lock() comes back empty
    // and FreeType is started afresh.
    if (Library lib = shared.lock()) return lib;
    FT_Library raw = nullptr;
    if (FT_Error e = FT_Init_FreeType(&raw)) {
        Fail(error, "FreeType cannot start: " + Describe(e));
        return nullptr;
    }
    Library lib(raw, LibraryFree{});
    shared = lib;
    return lib;
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& path, std::string* error) {
    Library lib = SharedLibrary(error);
    if (!lib) return nullptr;
    FT_Face raw = nullptr;
    if (FT_Error e = FT_New_Face(lib.get(), path.c_str(), 0, &raw)) {
        Fail(error, "cannot open the font " + path + ": " + Describe(e));
        return nullptr;
    }
    // Owned from here on, so each early return below closes the face, and does so before lib is
    // released.
    std::unique_ptr<FT_FaceRec_, FaceFree> face(raw);
    // The constructor and AdvanceOfGlyph divide by units_per_EM, so a zero is turned away here.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        Fail(error, "the font " + path + " is not a scalable font");
        return nullptr;
    }
    if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) {
        Fail(error, "the font " + path + " has no Unicode character map");
        return nullptr;
    }
    return std::unique_ptr<FontFace>(new FontFace(std::move(lib), std::move(face), path));
}

FontFace::FontFace(Library library, std::unique_ptr<FT_FaceRec_, FaceFree> face, std::string path)
    : library_(std::move(library)), face_(std::move(face)), path_(std::move(path)) {
    const float em = static_cast<float>(face_->units_per_EM);
    ascent_ = face_->ascender / em;
    // FreeType counts below the baseline as negative; descent is kept as a positive distance, so
    // -483 of 2048 units becomes about 0.236.
    descent_ = -face_->descender / em;
    lineHeight_ = face_->height / em;
    for (char32_t c = 0; c < asciiAdvance_.size(); ++c)
        asciiAdvance_[c] = c < 0x20 ? 0.f : AdvanceOfGlyph(FT_Get_Char_Index(face_.get(), c));
    // The loop gave the tab zero as a control character; this must follow it, since it needs the
    // space's entry.
    asciiAdvance_['\t'] = 4 * asciiAdvance_[' '];
}

FontFace::~FontFace() = default;

float FontFace::AdvanceOfGlyph(uint32_t glyphIndex) const {
    FT_Fixed units = 0;
    // Unscaled advances are in font units, whatever size Render set last: 1024 units of 2048 are
    // 0.5 em.
    if (FT_Get_Advance(face_.get(), glyphIndex, FT_LOAD_NO_SCALE, &units) != 0) return 0;
    return static_cast<float>(units) / static_cast<float>(face_->units_per_EM);
}

float FontFace::Advance(char32_t cp) {
    if (cp < asciiAdvance_.size()) return asciiAdvance_[cp];
    if (auto it = advances_.find(cp); it != advances_.end()) return it->second;
    const float a = AdvanceOfGlyph(FT_Get_Char_Index(face_.get(), cp));
    advances_.emplace(cp, a);
    return a;
}

bool FontFace::Has(char32_t cp) const { return FT_Get_Char_Index(face_.get(), cp) != 0; }

const GlyphBitmap* FontFace::Glyph(char32_t cp, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // The clamped size is at most 512 and fits the low 10 bits, so keys cannot collide: 'M' (77)
    // at size 24 gives 77 * 1024 + 24 = 78872.
    const uint64_t key = (uint64_t(cp) << 10) | uint64_t(pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.get();
    if (cachedBytes_ > kMaxCachedBytes) {
        glyphs_.clear();
        cachedBytes_ = 0;
    }
    auto bitmap = Render(cp, pixelSize);
    const GlyphBitmap* raw = bitmap.get();
    // Null pictures are cached too, so blanks are not tried again, and the flat 64 makes even
    // those count towards the limit.
    cachedBytes_ += 64 + (bitmap ? bitmap->alpha.size() : 0);
    glyphs_.emplace(key, std::move(bitmap));
    return raw;
}

std::unique_ptr<GlyphBitmap> FontFace::Render(char32_t cp, int pixelSize) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return nullptr;
    FT_Face face = face_.get();
    if (pixelSize != currentPixelSize_) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return nullptr;
        currentPixelSize_ = pixelSize;
    }
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, cp), FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return nullptr;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0 || !bm.buffer) return nullptr;
    auto out = std::make_unique<GlyphBitmap>();
    out->left = slot->bitmap_left;
    // FreeType measures the top edge upwards from the baseline, GlyphBitmap downwards: 18 becomes
    // -18.
    out->top = -slot->bitmap_top;
    out->width = static_cast<int>(bm.width);
    out->height = static_cast<int>(bm.rows);
    out->alpha.resize(static_cast<size_t>(out->width) * out->height);
    // Coverage runs 0..num_grays-1 (255 for 8-bit pictures); rows go downwards whatever the pitch's sign.
    const int grays = std::max(2, static_cast<int>(bm.num_grays));
    const int stride = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int y = 0; y < out->height; ++y) {
        // With a negative pitch the buffer starts at the bottom row, so in a picture 10 rows high
        // the top row is read from buffer row 9.
        const unsigned char* src = bm.buffer + static_cast<size_t>(bm.pitch < 0 ? out->height - 1 - y : y) * stride;
        uint8_t* dst = &out->alpha[static_cast<size_t>(y) * out->width];
        for (int x = 0; x < out->width; ++x) dst[x] = static_cast<uint8_t>(src[x] * 255 / (grays - 1));
    }
    return out;
}

}  // namespace engine
