/*
 * Moves pictures between a Surface and PNG data through packed 3-byte RGB rows. Encode and Read
 * use libpng's simplified png_image interface, while EncodeFast drives the row-by-row writer so it
 * can choose filter and compression level. Write calls Encode first and opens a file only once the
 * whole image is in memory. Failures pass through Fail, which fills the optional error text.
 */
#include "platform/gdi/PngFile.h"

#include "platform/gdi/Surface.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace {

bool Fail(std::string* error, std::string what)
{
    // The message is optional, and the constant false result lets callers fail with a single
    // return statement.
    if (error)
        *error = std::move(what);
    return false;
}

}  // namespace

bool PngFile::Encode(const Surface& surface, std::vector<std::uint8_t>& out, std::string* error)
{
    const auto w = static_cast<std::size_t>(surface.Width());
    const auto h = static_cast<std::size_t>(surface.Height());
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        const Pixel* row = surface.Row(static_cast<std::int32_t>(y));
        std::uint8_t* d = rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x) {
            // Red sits in bits 16-23, green in 8-15 and blue in 0-7, and each cast keeps the low
            // byte: 0x00123456 becomes the bytes 12 34 56 (hex).
            d[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
            d[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            d[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The row stride of 0 means tightly
    // packed rows, which is how rgb was filled.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return Fail(error, std::string("PNG encoding failed: ") + image.message);
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        out.clear();
        return Fail(error, std::string("PNG encoding failed: ") + image.message);
    }
    // The second call sets size to the bytes really written, so any excess is cut off here.
    out.resize(size);
    return true;
}

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the caller's output vector, registered through png_set_write_fn.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory output has nothing to flush, but passing null instead would select libpng's default stdio
// flush.
void NoFlush(png_structp) {}

}  // namespace

bool PngFile::EncodeFast(const Surface& surface, std::vector<std::uint8_t>& out, std::string* error)
{
    const auto w = static_cast<png_uint_32>(surface.Width());
    const auto h = static_cast<png_uint_32>(surface.Height());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // If the first creation failed, info is null as well, so one test covers both failures; the
    // destroy call accepts a null png.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Fail(error, "PNG encoding failed: out of memory");
    }
    // Built before setjmp, so an error jump does not bypass its destructor.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    out.clear();
    // A libpng error in the calls below jumps back here with a nonzero result. Partial output is
    // discarded, so a failed call leaves out empty.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return Fail(error, "PNG encoding failed");
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Screens are mostly flat areas: the Sub filter and the fastest zlib
    // level keep them small at a fraction of the default's time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < h; ++y) {
        const Pixel* src = surface.Row(static_cast<std::int32_t>(y));
        for (png_uint_32 x = 0; x < w; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(src[x] >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool PngFile::Write(const Surface& surface, const std::filesystem::path& path, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    if (!Encode(surface, bytes, error))
        return false;
    std::filesystem::path temp = path;
    // Appends to the whole name, so shot.png becomes shot.png.partial in the same directory, where
    // the rename need not cross file systems.
    temp += ".partial";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return Fail(error, temp.string() + ": cannot be created");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing pushes out buffered bytes, so the test below also catches errors that appear
        // only at that point. It must precede the rename.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return Fail(error, temp.string() + ": write failed");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // Reusing ec loses the rename's error code, which the message does not need.
        std::filesystem::remove(temp, ec);
        return Fail(error, path.string() + ": cannot be replaced");
    }
    return true;
}

std::shared_ptr<Surface> PngFile::Read(const std::filesystem::path& path, std::string* error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        Fail(error, path.string() + ": " + image.message);
        return nullptr;
    }
    // Set after the header was read and before PNG_IMAGE_SIZE, which depends on it; finish_read
    // then converts to this layout.
    image.format = PNG_FORMAT_RGB;
    // Checked before allocating: the largest accepted picture, 16384 x 16384, needs 805,306,368
    // bytes of RGB.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        // finish_read is not reached on this path, so the read state must be released by hand.
        png_image_free(&image);
        Fail(error, path.string() + ": image size out of range");
        return nullptr;
    }
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Releases libpng's read state whether it succeeds or fails, so no png_image_free follows.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        Fail(error, path.string() + ": " + image.message);
        return nullptr;
    }
    const auto w = static_cast<std::int32_t>(image.width);
    const auto h = static_cast<std::int32_t>(image.height);
    auto surface = std::make_shared<Surface>(w, h);
    for (std::int32_t y = 0; y < h; ++y) {
        Pixel* row = surface->Row(y);
        const std::uint8_t* s = rgb.data() + std::size_t(y) * std::size_t(w) * 3;
        for (std::int32_t x = 0; x < w; ++x)
            row[x] = (Pixel(s[3 * x]) << 16) | (Pixel(s[3 * x + 1]) << 8) | Pixel(s[3 * x + 2]);
    }
    return surface;
}
