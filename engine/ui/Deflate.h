#pragma once
// A small zlib-format compressor and decompressor, enough for the PNG files the renderer writes
// and for the built-in font's packed glyphs.  Compress uses LZ77 with the fixed Huffman codes;
// Decompress reads any valid zlib stream (stored, fixed and dynamic blocks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::zlib {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t n, uint32_t adler = 1);

std::vector<uint8_t> Compress(const uint8_t* data, size_t n);
// False (with a reason in `error` when given) on a damaged stream or when the output would exceed
// maxOut bytes; `out` then holds what was decoded so far.
bool Decompress(const uint8_t* data, size_t n, std::vector<uint8_t>& out, std::string* error = nullptr,
                size_t maxOut = size_t(1) << 28);

}  // namespace engine::zlib
