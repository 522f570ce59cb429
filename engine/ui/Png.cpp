#include "engine/ui/Png.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/ui/Deflate.h"

namespace engine::png {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
uint32_t Get32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    Put32(out, static_cast<uint32_t>(body.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, zlib::Crc32(out.data() + start, out.size() - start));
}

int Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::vector<uint8_t> Encode(const PixelBuffer& image) {
    const int w = image.width(), h = image.height();
    const size_t stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * h);
    std::vector<uint8_t> sub(stride), up(stride);
    for (int y = 0; y < h; ++y) {
        const uint8_t* cur = reinterpret_cast<const uint8_t*>(image.row(y));
        const uint8_t* prev = y > 0 ? reinterpret_cast<const uint8_t*>(image.row(y - 1)) : nullptr;
        // Pick the filter (Sub or Up) with the smaller sum of magnitudes, the usual heuristic.
        long sumSub = 0, sumUp = 0;
        for (size_t i = 0; i < stride; ++i) {
            uint8_t left = i >= 4 ? cur[i - 4] : 0;
            sub[i] = static_cast<uint8_t>(cur[i] - left);
            up[i] = static_cast<uint8_t>(cur[i] - (prev ? prev[i] : 0));
            sumSub += static_cast<int8_t>(sub[i]) < 0 ? -static_cast<int8_t>(sub[i]) : sub[i];
            sumUp += static_cast<int8_t>(up[i]) < 0 ? -static_cast<int8_t>(up[i]) : up[i];
        }
        bool useUp = prev && sumUp < sumSub;
        raw.push_back(useUp ? 2 : 1);
        const auto& chosen = useUp ? up : sub;
        raw.insert(raw.end(), chosen.begin(), chosen.end());
    }
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(w));
    Put32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", zlib::Compress(raw.data(), raw.size()));
    Chunk(out, "IEND", {});
    return out;
}

bool Write(const std::string& path, const PixelBuffer& image, std::string* error) {
    if (image.empty()) return Fail(error, "empty image");
    auto bytes = Encode(image);
    std::error_code ec;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return Fail(error, "cannot open " + tmp);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.flush();
        if (!f) return Fail(error, "cannot write " + tmp);
    }
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return Fail(error, "cannot rename to " + path);
    }
    return true;
}

bool Decode(const std::vector<uint8_t>& bytes, PixelBuffer& out, std::string* error) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return Fail(error, "not a PNG file");
    size_t pos = 8;
    uint32_t w = 0, h = 0;
    int colorType = -1;
    std::vector<uint8_t> idat;
    bool sawEnd = false;
    while (pos + 12 <= bytes.size()) {
        uint32_t len = Get32(&bytes[pos]);
        if (len > bytes.size() - pos - 12) return Fail(error, "truncated chunk");
        const uint8_t* type = &bytes[pos + 4];
        const uint8_t* body = &bytes[pos + 8];
        if (zlib::Crc32(type, len + 4) != Get32(body + len)) return Fail(error, "chunk checksum mismatch");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return Fail(error, "bad header");
            w = Get32(body);
            h = Get32(body + 4);
            if (body[8] != 8) return Fail(error, "only 8-bit images are read");
            colorType = body[9];
            if (colorType != 2 && colorType != 6) return Fail(error, "only RGB and RGBA images are read");
            if (body[12] != 0) return Fail(error, "interlaced images are not read");
            if (w == 0 || h == 0 || w > 16384 || h > 16384) return Fail(error, "bad image size");
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat.insert(idat.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            sawEnd = true;
            break;
        }
        pos += 12 + len;
    }
    if (colorType < 0) return Fail(error, "missing header");
    if (!sawEnd) return Fail(error, "missing end chunk");
    const size_t bpp = colorType == 6 ? 4 : 3;
    const size_t stride = w * bpp;
    std::vector<uint8_t> raw;
    std::string zerr;
    if (!zlib::Decompress(idat.data(), idat.size(), raw, &zerr, (stride + 1) * h + 1)) return Fail(error, "image data: " + zerr);
    if (raw.size() != (stride + 1) * h) return Fail(error, "image data has the wrong size");
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    out.Resize(static_cast<int>(w), static_cast<int>(h));
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = &raw[y * (stride + 1)];
        int filter = src[0];
        ++src;
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            int v = src[i];
            switch (filter) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: v += Paeth(a, b, c); break;
                default: return Fail(error, "bad row filter");
            }
            cur[i] = static_cast<uint8_t>(v);
        }
        uint32_t* dst = out.row(static_cast<int>(y));
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &cur[x * bpp];
            dst[x] = Rgba8{p[0], p[1], p[2], bpp == 4 ? p[3] : uint8_t(255)}.Pack();
        }
        std::swap(prev, cur);
    }
    return true;
}

bool Read(const std::string& path, PixelBuffer& out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, "cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return Decode(bytes, out, error);
}

}  // namespace engine::png
