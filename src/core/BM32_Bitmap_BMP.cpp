// BM32_Bitmap_BMP: the Windows bitmap file reader and writer of TBitmap32.
//
// The reader takes every layout that the platform's own bitmap decoder accepts
// in practice: core (OS/2 1.x) and info headers up to version 5, 1/4/8/16/24/32
// bits per pixel, bottom-up and top-down rows, BI_RGB, BI_BITFIELDS,
// BI_ALPHABITFIELDS and the two run-length encodings. The file is hostile input:
// every offset and count is checked against the buffer before use, and the
// pixel count is bounded by what the file could possibly describe.
//
// Alpha: a file with an explicit alpha mask keeps its alpha exactly. A 32-bit
// BI_RGB file's fourth byte is alpha only when some pixel uses it; if all are 0
// the image is opaque (the usual X8R8G8B8 meaning). Everything else is opaque.
#include <algorithm>
#include <bit>
#include <cstring>

#include "core/BM32_Bitmap.h"

namespace {

// Compression numbers of the info header.
constexpr uint32_t kBI_RGB = 0;
constexpr uint32_t kBI_RLE8 = 1;
constexpr uint32_t kBI_RLE4 = 2;
constexpr uint32_t kBI_BITFIELDS = 3;
constexpr uint32_t kBI_ALPHABITFIELDS = 6;

constexpr size_t kFileHeaderSize = 14;
constexpr int64_t kMaxDimension = 1 << 16;

uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// One colour channel described by a bit mask: where it sits and how to widen it to 8 bits.
struct RChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;  // largest value after shifting; 0 for an absent channel

    explicit RChannel(uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    uint32_t Get(uint32_t word) const {
        if (max == 0) return 0;
        uint64_t v = (word & mask) >> shift;
        return uint32_t((v * 255 + max / 2) / max);
    }
};

struct RLayout {
    int64_t width = 0;
    int64_t height = 0;  // positive; `top_down` tells the row order
    bool top_down = false;
    int bpp = 0;
    uint32_t compression = kBI_RGB;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool has_masks = false;
    std::vector<uint32_t> palette;  // 0xFFRRGGBB
    size_t pixel_offset = 0;
};

// Reads both headers and the palette; false when the file is not a bitmap we can decode.
bool ReadLayout(const uint8_t* data, size_t size, RLayout& lay) {
    if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* h = data + kFileHeaderSize;
    const uint32_t header_size = Get32(h);
    if (header_size < 12 || header_size > size - kFileHeaderSize) return false;
    lay.pixel_offset = Get32(data + 10);
    size_t palette_entry = 4;
    uint32_t colours_used = 0;
    if (header_size == 12) {
        lay.width = Get16(h + 4);
        lay.height = Get16(h + 6);
        lay.bpp = Get16(h + 10);
        palette_entry = 3;
    } else {
        if (header_size < 40) return false;
        lay.width = int32_t(Get32(h + 4));
        int64_t height = int32_t(Get32(h + 8));
        lay.top_down = height < 0;
        lay.height = height < 0 ? -height : height;
        lay.bpp = Get16(h + 14);
        lay.compression = Get32(h + 16);
        colours_used = Get32(h + 32);
        // OS/2 2.x headers give 3 and 4 other meanings (Huffman, 24-bit RLE).
        if (header_size == 64 && (lay.compression == 3 || lay.compression == 4)) return false;
        if (lay.compression == kBI_BITFIELDS || lay.compression == kBI_ALPHABITFIELDS) {
            // Masks live inside a v2+ header, or follow a plain info header.
            const int count = lay.compression == kBI_ALPHABITFIELDS ? 4 : 3;
            const uint8_t* m = h + 40;
            if (header_size < uint32_t(40 + 4 * count)) {
                if (size - kFileHeaderSize - header_size < size_t(4 * count)) return false;
                m = h + header_size;
            }
            for (int i = 0; i < count; ++i) lay.masks[i] = Get32(m + 4 * i);
            if (count == 3 && header_size >= 56) lay.masks[3] = Get32(h + 52);
            lay.has_masks = true;
        } else if (header_size >= 56 && lay.bpp == 32 && lay.compression == kBI_RGB) {
            // A v3+ header may name an alpha mask even for BI_RGB.
            if (Get32(h + 52) == 0xFF000000u) {
                lay.masks[0] = 0x00FF0000;
                lay.masks[1] = 0x0000FF00;
                lay.masks[2] = 0x000000FF;
                lay.masks[3] = 0xFF000000;
                lay.has_masks = true;
            }
        }
    }
    if (lay.width <= 0 || lay.height <= 0 || lay.width > kMaxDimension || lay.height > kMaxDimension)
        return false;
    switch (lay.compression) {
        case kBI_RGB:
            if (lay.bpp != 1 && lay.bpp != 4 && lay.bpp != 8 && lay.bpp != 16 && lay.bpp != 24 &&
                lay.bpp != 32)
                return false;
            break;
        case kBI_RLE8:
            if (lay.bpp != 8 || lay.top_down) return false;
            break;
        case kBI_RLE4:
            if (lay.bpp != 4 || lay.top_down) return false;
            break;
        case kBI_BITFIELDS:
        case kBI_ALPHABITFIELDS:
            if (lay.bpp != 16 && lay.bpp != 32) return false;
            break;
        default:
            return false;
    }
    if (lay.bpp <= 8) {
        const uint32_t full = 1u << lay.bpp;
        const uint32_t count = (colours_used == 0 || colours_used > full) ? full : colours_used;
        const size_t start = kFileHeaderSize + header_size;
        // A palette may be cut short by the pixel offset; missing entries stay black.
        size_t end = start + size_t(count) * palette_entry;
        if (lay.pixel_offset >= start && lay.pixel_offset < end) end = lay.pixel_offset;
        if (end > size) return false;
        const size_t present = (end - start) / palette_entry;
        lay.palette.assign(full, 0xFF000000u);
        for (size_t i = 0; i < present; ++i) {
            const uint8_t* e = data + start + i * palette_entry;
            lay.palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
    }
    return lay.pixel_offset < size;
}

uint64_t RowStride(const RLayout& lay) {
    return ((uint64_t(lay.width) * lay.bpp + 31) / 32) * 4;
}

// Every uncompressed row lies inside the file (the last one may lack its padding).
bool RowsPresent(size_t size, const RLayout& lay) {
    const uint64_t last_row = (uint64_t(lay.width) * lay.bpp + 7) / 8;
    return RowStride(lay) * uint64_t(lay.height - 1) + last_row <= size - lay.pixel_offset;
}

// Uncompressed rows, any depth; RowsPresent has been checked.
void DecodeRows(const uint8_t* data, const RLayout& lay, TBitmap32& bmp) {
    const uint64_t stride = RowStride(lay);
    RChannel red, green, blue, alpha;
    if (lay.bpp == 16 || lay.bpp == 32) {
        if (lay.has_masks) {
            red = RChannel(lay.masks[0]);
            green = RChannel(lay.masks[1]);
            blue = RChannel(lay.masks[2]);
            alpha = RChannel(lay.masks[3]);
        } else if (lay.bpp == 16) {
            red = RChannel(0x7C00);
            green = RChannel(0x03E0);
            blue = RChannel(0x001F);
        } else {
            red = RChannel(0x00FF0000);
            green = RChannel(0x0000FF00);
            blue = RChannel(0x000000FF);
            alpha = RChannel(0xFF000000);
        }
    }
    const bool opaque = alpha.max == 0;
    const int w = int(lay.width);
    for (int64_t row = 0; row < lay.height; ++row) {
        const uint8_t* src = data + lay.pixel_offset + stride * uint64_t(row);
        const int64_t y = lay.top_down ? row : lay.height - 1 - row;
        uint32_t* dst = bmp.Pixels() + size_t(y) * size_t(w);
        switch (lay.bpp) {
            case 1:
            case 4:
            case 8: {
                const int per_byte = 8 / lay.bpp;
                const uint32_t mask = (1u << lay.bpp) - 1;
                for (int x = 0; x < w; ++x) {
                    const int shift = 8 - lay.bpp * (x % per_byte + 1);
                    dst[x] = lay.palette[(src[x / per_byte] >> shift) & mask];
                }
                break;
            }
            case 24:
                for (int x = 0; x < w; ++x, src += 3)
                    dst[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
                break;
            default: {
                const int bytes = lay.bpp / 8;
                for (int x = 0; x < w; ++x, src += bytes) {
                    const uint32_t word = bytes == 2 ? Get16(src) : Get32(src);
                    const uint32_t a = opaque ? 255 : alpha.Get(word);
                    dst[x] = (a << 24) | (red.Get(word) << 16) | (green.Get(word) << 8) | blue.Get(word);
                }
                break;
            }
        }
    }
}

// BI_RLE8 / BI_RLE4. Pixels the runs skip stay at palette entry 0, as the
// platform decoder leaves them; a run past the row or the image is clipped.
bool DecodeRLE(const uint8_t* data, size_t size, const RLayout& lay, TBitmap32& bmp) {
    const bool four = lay.compression == kBI_RLE4;
    const int w = int(lay.width);
    const int h = int(lay.height);
    std::fill(bmp.Pixels(), bmp.Pixels() + size_t(w) * size_t(h), lay.palette[0]);
    size_t p = lay.pixel_offset;
    int x = 0;
    int y = 0;  // counted from the bottom
    auto put = [&](uint32_t index) {
        if (x < w && y < h) bmp.Pixels()[size_t(h - 1 - y) * size_t(w) + size_t(x)] = lay.palette[index];
        ++x;
    };
    while (p + 2 <= size && y < h) {
        const uint8_t count = data[p];
        const uint8_t value = data[p + 1];
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (p + 2 > size) return false;
            x += data[p];
            y += data[p + 1];
            p += 2;
        } else {  // absolute run of `value` pixels, padded to a word
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (p + bytes > size) return false;
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? data[p + i / 2] & 15 : data[p + i / 2] >> 4) : data[p + i]);
            p += (bytes + 1) & ~size_t(1);
        }
    }
    // A stream that ends without its end marker still yields what it drew.
    return true;
}

}  // namespace

std::unique_ptr<TBitmap32> TBitmap32::FromBMP(const uint8_t* data, size_t size) {
    if (data == nullptr) return nullptr;
    RLayout lay;
    if (!ReadLayout(data, size, lay)) return nullptr;
    // Bound the allocation by what the file can describe. Plain rows must all be
    // present; run-length data can skip areas, so it gets a fixed allowance.
    const uint64_t pixels = uint64_t(lay.width) * uint64_t(lay.height);
    if (lay.compression == kBI_RLE8 || lay.compression == kBI_RLE4) {
        if (pixels > std::max<uint64_t>(uint64_t(1) << 24, uint64_t(size) * 128)) return nullptr;
    } else if (!RowsPresent(size, lay)) {
        return nullptr;
    }
    auto bmp = std::make_unique<TBitmap32>(int(lay.width), int(lay.height));
    if (lay.compression == kBI_RLE8 || lay.compression == kBI_RLE4) {
        if (!DecodeRLE(data, size, lay, *bmp)) return nullptr;
    } else {
        DecodeRows(data, lay, *bmp);
    }
    // A 32-bit file whose fourth byte is never used carries no alpha.
    if (lay.bpp == 32 && !lay.has_masks) {
        uint32_t* px = bmp->Pixels();
        const size_t n = size_t(pixels);
        bool any = false;
        for (size_t i = 0; i < n && !any; ++i) any = (px[i] >> 24) != 0;
        if (!any)
            for (size_t i = 0; i < n; ++i) px[i] |= 0xFF000000u;
    }
    return bmp;
}

// A v4 header with BI_BITFIELDS and an alpha mask, so that readers that honour
// the mask (ours included) keep the alpha of every pixel, even a fully
// transparent image's. Rows bottom-up, the most widely read order.
std::vector<uint8_t> TBitmap32::ToBMP() const {
    constexpr uint32_t kInfoSize = 108;
    const uint32_t image_size = uint32_t(m_width) * uint32_t(m_height) * 4;
    const uint32_t offset = kFileHeaderSize + kInfoSize;
    std::vector<uint8_t> out;
    out.reserve(offset + image_size);
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + image_size);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, kInfoSize);
    Put32(out, uint32_t(m_width));
    Put32(out, uint32_t(m_height));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, kBI_BITFIELDS);
    Put32(out, image_size);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, 0x73524742);               // 'sRGB'
    out.resize(out.size() + 36 + 12, 0);  // endpoints and gamma, unused with sRGB
    for (int y = m_height - 1; y >= 0; --y) {
        const uint32_t* row = m_pixels.data() + size_t(y) * size_t(m_width);
        for (int x = 0; x < m_width; ++x) Put32(out, row[x]);
    }
    return out;
}
