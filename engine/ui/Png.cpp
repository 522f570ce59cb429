#include "engine/ui/Png.h"

#include "engine/AtomicFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace engine::png {

namespace {

constexpr png_uint_32 kMaxSide = 16384;
// Largest ancillary chunk (text, colour profile) libpng may allocate for.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;

// What libpng's callbacks work on.  Plain data: libpng leaves its calls by longjmp on an error,
// so nothing that needs a destructor may live in a frame it jumps over.
struct Io {
    const uint8_t* data = nullptr;  // reading: the file's bytes
    size_t size = 0, pos = 0;
    std::vector<uint8_t>* out = nullptr;  // writing: the bytes so far
    char message[200] = "libpng failed";
};

void OnError(png_structp png, png_const_charp message) {
    auto* io = static_cast<Io*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep to, png_size_t count) {
    auto* io = static_cast<Io*>(png_get_io_ptr(png));
    if (count > io->size - io->pos) png_error(png, "the file ends early");
    std::memcpy(to, io->data + io->pos, count);
    io->pos += count;
}

bool Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count) noexcept {
    try {
        out.insert(out.end(), bytes, bytes + count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void WriteBytes(png_structp png, png_bytep bytes, png_size_t count) {
    auto* io = static_cast<Io*>(png_get_io_ptr(png));
    if (!Append(*io->out, bytes, count)) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// A read or a write struct with its info struct, freed however their use ends.
template <bool kReading>
class Structs {
public:
    explicit Structs(Io& io)
        : png_(kReading ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning)
                        : png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning)) {
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~Structs() {
        if (!png_) return;
        if constexpr (kReading) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
        else png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
    }
    Structs(const Structs&) = delete;
    Structs& operator=(const Structs&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};
using ReadStructs = Structs<true>;
using WriteStructs = Structs<false>;

// The steps that call libpng, each with its own landing place for libpng's errors.  They hold
// only plain values, so the jump back skips no destructor.  Each returns 1 on success.

// Reads up to the image data and asks for 8-bit RGBA rows whatever the file holds.
int ReadHeader(png_structp png, png_infop info, Io* io, png_uint_32* width, png_uint_32* height, size_t* rowBytes) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_set_read_fn(png, io, ReadBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    png_set_expand(png);          // palette, low-bit grey and transparency chunks to full channels
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque alpha where the file has none
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    *rowBytes = png_get_rowbytes(png, info);
    return 1;
}

// Reads every row and the rest of the file up to its end chunk (checksums included).
int ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return 1;
}

int WriteImage(png_structp png, png_infop info, Io* io, png_uint_32 width, png_uint_32 height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_set_write_fn(png, io, WriteBytes, FlushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return 1;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::vector<uint8_t> Encode(const PixelBuffer& image, std::string* error) {
    std::vector<uint8_t> bytes;
    if (image.empty()) {
        Fail(error, "empty image");
        return bytes;
    }
    // A pixel's bytes in memory are red, green, blue, alpha: each row is a PNG row as it stands.
    // libpng only reads the rows it is given.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(image.row(y)));
    Io io;
    io.out = &bytes;
    WriteStructs s(io);
    if (!s.ok()) {
        Fail(error, "libpng cannot start");
        return {};
    }
    if (!WriteImage(s.png(), s.info(), &io, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                    rows.data())) {
        Fail(error, std::string("cannot encode the picture: ") + io.message);
        return {};
    }
    return bytes;
}

bool Write(const std::string& path, const PixelBuffer& image, std::string* error) {
    if (image.empty()) return Fail(error, "empty image");
    std::string why;
    auto bytes = Encode(image, &why);
    if (bytes.empty()) return Fail(error, why);
    // The file is replaced atomically through a fresh temporary file that never follows a link;
    // the folder must exist already.
    std::string why2;
    if (!AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why2, nullptr, 0644))
        return Fail(error, why2);
    return true;
}

bool Decode(const std::vector<uint8_t>& bytes, PixelBuffer& out, std::string* error) {
    out = PixelBuffer();
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return Fail(error, "not a PNG file");
    Io io;
    io.data = bytes.data();
    io.size = bytes.size();
    ReadStructs s(io);
    if (!s.ok()) return Fail(error, "libpng cannot start");
    png_uint_32 width = 0, height = 0;
    size_t rowBytes = 0;
    if (!ReadHeader(s.png(), s.info(), &io, &width, &height, &rowBytes)) return Fail(error, std::string("bad PNG header: ") + io.message);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || rowBytes != size_t(width) * 4)
        return Fail(error, "unexpected PNG layout");
    PixelBuffer image(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(image.row(static_cast<int>(y)));
    if (!ReadRows(s.png(), rows.data())) return Fail(error, std::string("damaged PNG: ") + io.message);
    out = std::move(image);
    return true;
}

bool Read(const std::string& path, PixelBuffer& out, std::string* error) {
    out = PixelBuffer();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail(error, "not a file: " + path);
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, "cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return Fail(error, "cannot read " + path);
    return Decode(bytes, out, error);
}

}  // namespace engine::png
