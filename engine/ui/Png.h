#pragma once
// PNG files of the renderer's RGBA buffers: writing (8-bit RGBA) and reading (8-bit RGB or
// RGBA, not interlaced), for screenshots and the tests that check them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/PixelBuffer.h"

namespace engine::png {

std::vector<uint8_t> Encode(const PixelBuffer& image);
// Writes through a temporary file and a rename, so a reader never sees half a picture.
bool Write(const std::string& path, const PixelBuffer& image, std::string* error = nullptr);

bool Decode(const std::vector<uint8_t>& bytes, PixelBuffer& out, std::string* error = nullptr);
bool Read(const std::string& path, PixelBuffer& out, std::string* error = nullptr);

}  // namespace engine::png
