#pragma once
// PNG files of the renderer's RGBA buffers, through libpng: one writer for screenshots (headless
// and window) and tests, and a reader for the tests that check them.
//
// Writing gives 8-bit RGBA.  Reading takes any standard PNG (palette, grey, 16-bit, interlaced,
// with or without alpha) and gives 8-bit RGBA, opaque where the file has no alpha.  A damaged or
// truncated file, a bad checksum or a picture over 16384 pixels a side is refused with the reason
// in `error`, and `out` is left empty.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/PixelBuffer.h"

namespace engine::png {

// The PNG file's bytes; empty (with the reason) when the image is empty or libpng fails.
std::vector<uint8_t> Encode(const PixelBuffer& image, std::string* error = nullptr);
// Writes through a temporary file and a rename, so a reader never sees half a picture.
bool Write(const std::string& path, const PixelBuffer& image, std::string* error = nullptr);

bool Decode(const std::vector<uint8_t>& bytes, PixelBuffer& out, std::string* error = nullptr);
bool Read(const std::string& path, PixelBuffer& out, std::string* error = nullptr);

}  // namespace engine::png
