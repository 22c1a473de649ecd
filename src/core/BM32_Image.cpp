// BM32_Image: PNG, JPEG and GIF decoding into TBitmap32.
//
// Every decoder works on a file already in memory and bounds the image size
// before it allocates, so a hostile header cannot ask for gigabytes. libjpeg
// reports errors by longjmp: its decoder keeps the setjmp scope free of
// objects with destructors.
#include <cstdio>  // jpeglib.h needs FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "core/BM32_Bitmap.h"

namespace {

// Largest image we decode: 8192 x 8192 pixels (256 MB as 32-bit pixels).
constexpr uint64_t kMaxPixels = TBitmap32::kMaxPixels;

// Rejects a zero side, a side above 65535 and an area above kMaxPixels. Both sides are bounded
// first, so the 64-bit product cannot overflow.
bool SizeOk(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= 65535 && h <= 65535 && w * h <= kMaxPixels;
}

}  // namespace

//---- PNG -------------------------------------------------------------------

std::unique_ptr<TBitmap32> BM32_Decode_PNG(const uint8_t* data, size_t size) {
    if (data == nullptr) return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Null data is refused above. begin_read parses only the header, so the size is checked before
    // any pixel buffer is allocated.
    if (!png_image_begin_read_from_memory(&image, data, size)) return nullptr;
    if (!SizeOk(image.width, image.height)) {
        png_image_free(&image);
        return nullptr;
    }
    // BGRA bytes are the 0xAARRGGBB words of the bitmap.
    image.format = PNG_FORMAT_BGRA;
    // Once format is BGRA, libpng converts any colour type or bit depth to four bytes per pixel,
    // which fills this 32-bit-per-pixel bitmap exactly.
    auto bmp = std::make_unique<TBitmap32>(int(image.width), int(image.height));
    // Stride 0 means rows are packed at width times four bytes. Background and colormap may be
    // null for a format that has alpha and no colormap.
    if (!png_image_finish_read(&image, nullptr, bmp->Pixels(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return bmp;
}

//---- JPEG ------------------------------------------------------------------

namespace {

// jpeg_error_mgr comes first, so the cinfo->err pointer that libjpeg holds can be cast back to
// reach jump.
struct RJpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces the default error_exit, which ends the process, with a jump back to the setjmp in
// DecodeJpegRaw.
void JpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<RJpegError*>(cinfo->err)->jump, 1);
}
void JpegSilence(j_common_ptr, int) {}

// Only plain data lives in this frame; the bitmap is on the heap and freed on error.
TBitmap32* DecodeJpegRaw(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    RJpegError err;
    // volatile keeps the value written after setjmp valid in the error branch; otherwise the
    // bitmap could be missed by the delete.
    TBitmap32* volatile bmp = nullptr;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    // Nonzero only when JpegErrorExit jumps here, which any later libjpeg call may trigger, header
    // reading and each scanline included.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete bmp;
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeOk(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    // CMYK cannot be turned into BGRA by the library; refuse it cleanly.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    // JCS_EXT_BGRA, from libjpeg-turbo, writes four bytes per pixel in the bitmap's byte order
    // with opaque alpha.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    bmp = new TBitmap32(int(cinfo.output_width), int(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        // The row pointer is offset by output_scanline rows of output_width pixels, so each row is
        // decoded straight into the bitmap.
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(bmp->Pixels() + size_t(cinfo.output_scanline) * cinfo.output_width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return bmp;
}

}  // namespace

std::unique_ptr<TBitmap32> BM32_Decode_JPEG(const uint8_t* data, size_t size) {
    // Empty input is refused before jpeg_mem_src sees it; ownership of the result passes to the
    // unique_ptr.
    if (data == nullptr || size == 0) return nullptr;
    return std::unique_ptr<TBitmap32>(DecodeJpegRaw(data, size));
}

//---- GIF -------------------------------------------------------------------

namespace {

struct RGifSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Copies up to len bytes from pos and returns the count, so a read past the end comes back short
// or as 0. A negative len reads nothing.
int GifRead(GifFileType* gif, GifByteType* buf, int len) {
    auto* src = static_cast<RGifSource*>(gif->UserData);
    const size_t n = std::min(size_t(len < 0 ? 0 : len), src->size - src->pos);
    std::memcpy(buf, src->data + src->pos, n);
    src->pos += n;
    return int(n);
}

struct RGifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

// Draws one frame's indexes onto the canvas, clipped; `transparent` < 0 for none.
void DrawFrame(TBitmap32& canvas, const GifImageDesc& d, const ColorMapObject* map,
               const std::vector<uint8_t>& idx, int transparent) {
    // Rows and columns outside the canvas are skipped, so a frame placed partly off-screen draws
    // only its overlap.
    for (int y = 0; y < d.Height; ++y) {
        const int cy = d.Top + y;
        if (cy < 0 || cy >= canvas.Height()) continue;
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            if (cx < 0 || cx >= canvas.Width()) continue;
            const int i = idx[size_t(y) * size_t(d.Width) + size_t(x)];
            if (i == transparent) continue;
            // An index with no colour map, or one past ColorCount, draws opaque black; otherwise
            // the colour becomes 0xFFRRGGBB.
            uint32_t p = 0xFF000000u;
            if (map != nullptr && i < map->ColorCount) {
                const GifColorType& c = map->Colors[i];
                p |= (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
            canvas.Pixels()[size_t(cy) * size_t(canvas.Width()) + size_t(cx)] = p;
        }
    }
}

}  // namespace

bool BM32_Decode_GIF(const uint8_t* data, size_t size, uint32_t fill,
                     std::vector<std::unique_ptr<TBitmap32>>& frames) {
    frames.clear();
    if (data == nullptr) return false;
    RGifSource src{data, size, 0};
    int err = 0;
    std::unique_ptr<GifFileType, RGifCloser> gif(DGifOpen(&src, GifRead, &err));
    if (!gif) return false;
    TBitmap32 canvas(std::max(1, int(gif->SWidth)), std::max(1, int(gif->SHeight)));
    if (!SizeOk(uint64_t(canvas.Width()), uint64_t(canvas.Height()))) return false;
    canvas.Fill(fill);
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    uint64_t total = 0;
    std::vector<uint8_t> idx;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return false;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return false;
            // ext[0] is the block length; a graphics-control block needs its 4 data bytes before
            // DGifExtensionToGCB reads them.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            // Drains the remaining sub-blocks, so the next record read starts after this
            // extension.
            while (ext != nullptr)
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return false;
        const GifImageDesc d = gif->Image;
        if (!SizeOk(uint64_t(d.Width), uint64_t(d.Height))) return false;
        // Each output frame is a full canvas copy, so the budget counts the canvas per frame: a
        // 1000 x 1000 screen allows kMaxPixels / 1000000 frames.
        total += uint64_t(canvas.Width()) * uint64_t(canvas.Height());
        if (total > kMaxPixels) return false;
        idx.assign(size_t(d.Width) * size_t(d.Height), 0);
        // Interlaced frames arrive in four passes of rows.
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        // Interlaced rows arrive as 0,8.. then 4,12.. then 2,6.. then the odd rows; for height 10
        // that is 0,8 | 4 | 2,6 | 1,3,5,7,9, each stored at its real row.
        for (int pass = 0; pass < passes; ++pass)
            for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1)
                if (DGifGetLine(gif.get(), &idx[size_t(y) * size_t(d.Width)], d.Width) == GIF_ERROR)
                    return false;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        DrawFrame(canvas, d, map, idx, gcb.TransparentColor);
        frames.push_back(std::make_unique<TBitmap32>(canvas));
        // Only DISPOSE_DO_NOT keeps this frame as the base for the next. Every other mode,
        // restore-previous included, clears the canvas to fill.
        if (gcb.DisposalMode != DISPOSE_DO_NOT) canvas.Fill(fill);
        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    return !frames.empty();
}
