// Writing and reading PNG files: round trips, the formats the reader turns into RGBA, and damaged
// input refused without harm.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/ui/Png.h"
#include "support/TempFolder.h"

using namespace engine;

namespace {

// A PNG file made by hand, chunk by chunk, so a test can shape what the reader meets.
class PngBytes {
public:
    PngBytes() : bytes_{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} {}
    PngBytes& Header(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
        std::vector<uint8_t> b;
        Put32(b, w);
        Put32(b, h);
        b.insert(b.end(), {depth, colorType, 0, 0, interlace});
        return Chunk("IHDR", b);
    }
    // Image data: the filtered rows, deflated.
    PngBytes& Data(const std::vector<uint8_t>& rows) {
        uLongf size = compressBound(rows.size());
        std::vector<uint8_t> z(size);
        compress(z.data(), &size, rows.data(), rows.size());
        z.resize(size);
        return Chunk("IDAT", z);
    }
    PngBytes& End() { return Chunk("IEND", {}); }
    // A chunk with its checksum right, whatever its body holds.
    PngBytes& Chunk(const char type[4], const std::vector<uint8_t>& body) {
        Put32(bytes_, static_cast<uint32_t>(body.size()));
        const size_t start = bytes_.size();
        bytes_.insert(bytes_.end(), type, type + 4);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        Put32(bytes_, static_cast<uint32_t>(crc32(0, bytes_.data() + start, static_cast<uInt>(bytes_.size() - start))));
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    static void Put32(std::vector<uint8_t>& v, uint32_t x) {
        for (int shift : {24, 16, 8, 0}) v.push_back(static_cast<uint8_t>(x >> shift));
    }
    std::vector<uint8_t> bytes_;
};

PixelBuffer Noise(int w, int h) {
    PixelBuffer img(w, h);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y, y < h / 2 ? Rgba8{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())} : Rgba8{10, 20, 30, 255});
    return img;
}

void ExpectSame(const PixelBuffer& a, const PixelBuffer& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

TEST(Png, ImagesRoundTripInMemoryAndThroughAFile) {
    const PixelBuffer img = Noise(37, 21);
    std::string err;
    auto bytes = png::Encode(img, &err);
    ASSERT_FALSE(bytes.empty()) << err;
    PixelBuffer back;
    ASSERT_TRUE(png::Decode(bytes, back, &err)) << err;
    ExpectSame(back, img);

    const auto dir = std::filesystem::temp_directory_path() / ("ballsort_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "noise.png").string();
    ASSERT_TRUE(png::Write(path, img, &err)) << err;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    PixelBuffer read;
    ASSERT_TRUE(png::Read(path, read, &err)) << err;
    ExpectSame(read, img);
    // Neither a folder nor a missing file reads as a picture.
    EXPECT_FALSE(png::Read(dir.string(), read, &err));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(png::Read((dir / "missing.png").string(), read, &err));
    std::filesystem::remove_all(dir);

    // An empty image is not written.
    EXPECT_TRUE(png::Encode(PixelBuffer(), &err).empty());
    EXPECT_FALSE(err.empty());
}

TEST(Png, OtherFormatsReadAsRgba) {
    struct Case {
        const char* what;
        uint8_t depth, colorType;
        std::vector<uint8_t> rows;  // two pixels, one row, filter byte first
        Rgba8 first, second;
    } cases[] = {
        {"grey", 8, 0, {0, 10, 200}, {10, 10, 10, 255}, {200, 200, 200, 255}},
        {"grey with alpha", 8, 4, {0, 10, 128, 200, 255}, {10, 10, 10, 128}, {200, 200, 200, 255}},
        {"RGB", 8, 2, {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 255}, {4, 5, 6, 255}},
        {"RGBA, 16 bits", 16, 6, {0, 255, 0, 0, 0, 128, 0, 255, 255, 1, 0, 2, 0, 3, 0, 4, 0}, {255, 0, 128, 255}, {1, 2, 3, 4}},
        // The second pixel rebuilt with the Sub filter: each byte adds the one a pixel to the left.
        {"RGB, Sub filter", 8, 2, {1, 10, 20, 30, 5, 5, 5}, {10, 20, 30, 255}, {15, 25, 35, 255}},
    };
    for (const auto& c : cases) {
        auto bytes = PngBytes().Header(2, 1, c.depth, c.colorType).Data(c.rows).End().bytes();
        PixelBuffer out;
        std::string err;
        ASSERT_TRUE(png::Decode(bytes, out, &err)) << c.what << ": " << err;
        ASSERT_EQ(out.width(), 2) << c.what;
        EXPECT_EQ(out.Get(0, 0), c.first) << c.what;
        EXPECT_EQ(out.Get(1, 0), c.second) << c.what;
    }
}

TEST(Png, DamagedAndTruncatedFilesAreRefused) {
    const auto good = png::Encode(Noise(37, 21));
    ASSERT_GT(good.size(), 100u);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
    auto flipped = [&](size_t at) {
        auto b = good;
        b[at] ^= 0x5A;
        return b;
    };
    inputs.push_back({"signature", flipped(1)});
    inputs.push_back({"header", flipped(18)});
    inputs.push_back({"image data", flipped(good.size() / 2)});
    inputs.push_back({"image data checksum", flipped(good.size() - 14)});
    for (size_t cut : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), good.size() / 2, good.size() - 12, good.size() - 1})
        inputs.push_back({"cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut)});
    // Checksums right but the contents wrong: only the reader's own checks can catch these.
    inputs.push_back({"image data that is not deflate", PngBytes().Header(2, 1, 8, 2).Chunk("IDAT", {1, 2, 3, 4, 5, 6, 7}).End().bytes()});
    inputs.push_back({"too few rows", PngBytes().Header(2, 3, 8, 2).Data({0, 1, 2, 3, 4, 5, 6}).End().bytes()});
    inputs.push_back({"unknown row filter", PngBytes().Header(2, 1, 8, 2).Data({9, 1, 2, 3, 4, 5, 6}).End().bytes()});
    inputs.push_back({"no image data", PngBytes().Header(2, 1, 8, 2).End().bytes()});
    inputs.push_back({"bad colour type", PngBytes().Header(2, 1, 8, 5).Data({0, 1, 2, 3, 4, 5, 6}).End().bytes()});
    inputs.push_back({"zero width", PngBytes().Header(0, 1, 8, 2).Data({0}).End().bytes()});
    // A header promising a vast picture is refused before anything that size is made.
    inputs.push_back({"vast picture", PngBytes().Header(100000, 100000, 8, 6).Data({0, 0, 0, 0, 0}).End().bytes()});
    inputs.push_back({"missing end chunk", PngBytes().Header(2, 1, 8, 2).Data({0, 1, 2, 3, 4, 5, 6}).bytes()});

    for (const auto& [what, bytes] : inputs) {
        PixelBuffer out(4, 4);
        std::string err;
        EXPECT_FALSE(png::Decode(bytes, out, &err)) << what;
        EXPECT_FALSE(err.empty()) << what;
        EXPECT_TRUE(out.empty()) << what;
    }
    // The hand-made file itself is sound, so the cases above fail for their damage alone.
    PixelBuffer out;
    std::string err;
    EXPECT_TRUE(png::Decode(PngBytes().Header(2, 1, 8, 2).Data({0, 1, 2, 3, 4, 5, 6}).End().bytes(), out, &err)) << err;
}

}  // namespace

TEST(PngWrite, NeverMakesFoldersNorFollowsALinkAtItsTemporaryName) {
    TempFolder dir;
    PixelBuffer img(4, 4);
    std::string err;
    // A missing folder is not created: the write fails and says so.
    EXPECT_FALSE(png::Write(dir / "missing/shot.png", img, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // A link waiting at the old fixed temporary name is left alone, and so is what it points at.
    const std::string victim = dir / "victim.txt";
    { std::ofstream(victim) << "keep"; }
    std::filesystem::create_symlink(victim, dir / "shot.png.tmp");
    ASSERT_TRUE(png::Write(dir / "shot.png", img, &err)) << err;
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "shot.png.tmp"));
    PixelBuffer back;
    EXPECT_TRUE(png::Read(dir / "shot.png", back, &err)) << err;
}
