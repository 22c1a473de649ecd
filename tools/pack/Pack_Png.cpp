/*
 * Reads and writes PNG files through libpng's simplified png_image interface, with pixels held in
 * TBitmap32 as BGRA bytes. ReadPng opens the file and reads only the header first. It refuses
 * empty or oversized images, then allocates the bitmap and decodes straight into its pixel buffer.
 * WritePng encodes a bitmap with the same pixel format.
 */
#include "Pack_Png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;
// Images larger than this are surely not game art; refusing them keeps a bad
// header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 32768;
}  // namespace

std::unique_ptr<TBitmap32> ReadPng(const std::string& path, std::string& error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open the file";
        return nullptr;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, f.get())) {
        error = std::string("not a readable PNG: ") + image.message;
        return nullptr;
    }
    // A side of 0 or above kMaxSide is refused before any pixel memory is allocated; the header's
    // state is freed here because png_image_finish_read is never reached.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        error = "image size out of range";
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    auto bmp = std::make_unique<TBitmap32>(int(image.width), int(image.height));
    // A row stride of 0 tells libpng the rows are packed tightly, width times 4 bytes, which is
    // the layout the bitmap's pixel buffer is given to.
    if (!png_image_finish_read(&image, nullptr, bmp->Pixels(), 0, nullptr)) {
        error = std::string("damaged PNG: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    return bmp;
}

bool WritePng(const std::string& path, const TBitmap32& bmp) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bmp.Width());
    image.height = png_uint_32(bmp.Height());
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, bmp.Pixels(), 0, nullptr) != 0;
}
