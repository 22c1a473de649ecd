// BM32_Bitmap: TBitmap32 itself, its stored form, image files and the pixel operations.
//
// [SECTION] Construction and copying
// [SECTION] Stored form and files
// [SECTION] PNG writer
// [SECTION] Pixel operations
// [SECTION] Gradients
#include "core/BM32_Bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/Support_Stream.h"

namespace {
// Mask of the alpha byte of a 0xAARRGGBB pixel word.
constexpr uint32_t kAlpha = 0xFF000000u;
// One 8-bit channel of a pixel word. For pixel words, shift 24 is alpha, 16 red, 8 green and 0
// blue.
int Ch(uint32_t p, int shift) {
    return int((p >> shift) & 255);
}
}  // namespace

//---- [SECTION] Construction and copying ------------------------------------

void TBitmap32::Clear() {
    m_width = m_height = 0;
    m_pixels.clear();
    // Also releases the buffer's capacity, not just its contents.
    m_pixels.shrink_to_fit();
}

void TBitmap32::Resize(int w, int h) {
    // A new size discards the old pixels, but the same size returns early and keeps them
    // untouched.
    if (w <= 0 || h <= 0 || (w == m_width && h == m_height)) return;
    // The product is taken in 64 bits so that huge int sizes cannot overflow. For example, 10000 x
    // 10000 = 100,000,000 exceeds 2^26 = 67,108,864, so the bitmap ends up empty.
    if (uint64_t(w) * uint64_t(h) > kMaxPixels) {  // a script's or a file's absurd size: stays empty
        Clear();
        return;
    }
    m_width = w;
    m_height = h;
    m_pixels.assign(size_t(w) * size_t(h), 0);
}

void TBitmap32::Resize(int w, int h, uint32_t colour) {
    Resize(w, h);
    // Fills even when Resize kept the old size, so this overload always repaints. After an
    // oversized request the vector is empty and the fill touches nothing.
    if (w > 0 && h > 0) Fill(colour);
}

void TBitmap32::Assign(const TBitmap32* other) {
    // A null source or the bitmap itself leaves the bitmap as it is. An empty source clears it.
    if (other == nullptr || other == this) return;
    if (other->Empty()) {
        Clear();
        return;
    }
    m_width = other->m_width;
    m_height = other->m_height;
    m_pixels = other->m_pixels;
}

uint32_t TBitmap32::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
}

void TBitmap32::Fill(uint32_t colour) {
    std::fill(m_pixels.begin(), m_pixels.end(), colour);
}

// Copies raw pixel words, alpha included, with no blending.
void TBitmap32::DrawPart(int x, int y, const TBitmap32& source, int xo, int yo, int w, int h) {
    // Clip against the source, then the target, moving both origins together.
    if (xo < 0) w += xo, x -= xo, xo = 0;
    if (yo < 0) h += yo, y -= yo, yo = 0;
    if (x < 0) w += x, xo -= x, x = 0;
    if (y < 0) h += y, yo -= y, y = 0;
    // The span is then cut to what remains in both the source and the target.
    w = std::min({w, source.m_width - xo, m_width - x});
    h = std::min({h, source.m_height - yo, m_height - y});
    if (w <= 0 || h <= 0) return;
    // Once clipped, each row is a contiguous run of w words in both bitmaps, so one memcpy of w *
    // 4 bytes copies it.
    for (int r = 0; r < h; ++r)
        std::memcpy(&m_pixels[size_t(y + r) * size_t(m_width) + size_t(x)],
                    &source.m_pixels[size_t(yo + r) * size_t(source.m_width) + size_t(xo)], size_t(w) * 4);
}

void TBitmap32::Draw(int x, int y, const TBitmap32& source) {
    DrawPart(x, y, source, 0, 0, source.m_width, source.m_height);
}

RBox TBitmap32::BoundingBox(int tolerance) const {
    // The box starts inverted (left at the far right, right at 0), so the first counted pixel
    // pulls every edge to itself.
    RBox b{m_width - 1, m_height - 1, 0, 0};
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = &m_pixels[size_t(y) * size_t(m_width)];
        for (int x = 0; x < m_width; ++x) {
            // Only pixels whose alpha is strictly above the tolerance count. With a tolerance of
            // 0, any nonzero alpha counts.
            if (int(row[x] >> 24) <= tolerance) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

// Each output pixel averages a quality x quality grid of nearest source samples. Transparent
// samples add nothing but still count in the divisor, so they thin the result. With quality 2 and
// two of four samples opaque white, alpha and colour both come out as nearbyint(127.5) = 128.
void TBitmap32::Stretch(int w, int h, int quality) {
    if (w <= 0 || h <= 0 || (w == m_width && h == m_height) || Empty()) return;
    // A quality of 0 or less becomes 1, which is plain nearest-neighbour sampling.
    if (quality <= 0) quality = 1;
    const double fx = double(w) / m_width, fy = double(h) / m_height;
    const double q2 = double(quality) * quality;
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};  // a, r, g, b
            for (int sy = 0; sy < quality; ++sy) {
                // Maps the sub-sample position back into a source row and clamps it to the last
                // row. For example, shrinking 4 rows to 2 gives fy = 0.5, so output row 1 at
                // quality 1 samples source row floor(1 / 0.5) = 2.
                const int py = std::min(m_height - 1, int(std::floor((double(sy) / quality + y) / fy)));
                for (int sx = 0; sx < quality; ++sx) {
                    const int px = std::min(m_width - 1, int(std::floor((double(sx) / quality + x) / fx)));
                    const uint32_t p = m_pixels[size_t(py) * size_t(m_width) + size_t(px)];
                    if ((p >> 24) == 0) continue;
                    for (int c = 0; c < 4; ++c) sum[c] += Ch(p, 24 - 8 * c);
                }
            }
            uint32_t p = 0;
            // nearbyint rounds the mean of each channel. Dividing by q2 keeps every channel within
            // 0..255.
            for (int c = 0; c < 4; ++c) p |= uint32_t(std::nearbyint(sum[c] / q2)) << (24 - 8 * c);
            out[size_t(y) * size_t(w) + size_t(x)] = p;
        }
    }
    // The size and pixels are replaced only after the whole output is built, because the loop
    // reads the old pixels.
    m_width = w;
    m_height = h;
    m_pixels = std::move(out);
}

//---- [SECTION] Stored form and files ---------------------------------------

bool TBitmap32::LoadFromStream(CStream& stream) {
    // A short read raises EStreamRead. That is turned into false here, and the bitmap is left as
    // it was unless it had already been cleared.
    try {
        // 800 is the version mark of the stored form. SaveToStream writes the same value.
        if (stream.ReadInteger() != 800) return false;
        const int32_t w = stream.ReadInteger();
        const int32_t h = stream.ReadInteger();
        if (w <= 0 || h <= 0) {
            // No pixel block follows a zero size.
            Clear();
            // A zero size loads as an empty bitmap and succeeds. A negative size also clears the
            // bitmap, but reports failure.
            return w >= 0 && h >= 0;
        }
        auto block = stream.ReadStream();
        // The block must hold exactly w * h pixel words. Any other length fails before the bitmap
        // is touched.
        if (!block || block->Size() != size_t(w) * size_t(h) * 4) return false;
        // Clearing first sets the width to 0, so the following Resize cannot take its same-size
        // early return and always allocates a fresh block.
        Clear();
        Resize(w, h);
        std::memcpy(m_pixels.data(), block->Data(), block->Size());
        return true;
    } catch (const EStreamRead&) {
        return false;
    }
}

// An empty bitmap writes only the version and its size, with no block. LoadFromStream accepts that
// as a zero size.
void TBitmap32::SaveToStream(CStream& stream) const {
    stream.WriteInteger(800);
    stream.WriteInteger(m_width);
    stream.WriteInteger(m_height);
    if (Empty()) return;
    CStream block(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(m_pixels.data()),
                                       reinterpret_cast<const uint8_t*>(m_pixels.data() + m_pixels.size())));
    stream.WriteStream(block);
}

namespace {
bool ReadFile(const std::string& fname, std::vector<uint8_t>& bytes) {
    CStream file;
    // Any failure to load the file, as reported by LoadFromFile, makes this return false with the
    // output vector unchanged.
    if (!file.LoadFromFile(fname)) return false;  // regular files only
    bytes = std::move(file.Bytes());
    return true;
}
}  // namespace

// The format is chosen from the leading magic bytes, which is why at least 4 bytes are required.
std::unique_ptr<TBitmap32> BM32_Decode_Image(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 4) return nullptr;
    if (data[0] == 'B' && data[1] == 'M') return TBitmap32::FromBMP(data, size);
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return BM32_Decode_PNG(data, size);
    if (data[0] == 0xFF && data[1] == 0xD8) return BM32_Decode_JPEG(data, size);
    if (data[0] == 'G' && data[1] == 'I' && data[2] == 'F') {
        std::vector<std::unique_ptr<TBitmap32>> frames;
        // A fill of 0 starts the GIF canvas as transparent black, so areas that no frame covers
        // stay transparent.
        if (!BM32_Decode_GIF(data, size, 0, frames) || frames.empty()) return nullptr;
        return std::move(frames[0]);
    }
    return nullptr;
}

// Opaque pixels are left alone. Every other pixel is blended over the fill and made opaque. For
// example, red 200 at alpha 128 gives (200*128 + 1*127 + 127) / 255 = 101, and alpha 0 gives red
// (255 + 127) / 255 = 1 with green and blue 0.
void BM32_Flatten_On_Fill(TBitmap32* bmp) {
    if (bmp == nullptr) return;
    uint32_t* px = bmp->Pixels();
    const size_t n = size_t(bmp->Width()) * size_t(bmp->Height());
    // The entries follow the loop's channel order (shifts 16, 8, 0), so only red is 1.
    constexpr int kFill[3] = {1, 0, 0};  // red, green, blue of 0x000001
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = px[i];
        const int a = int(p >> 24);
        if (a == 255) continue;
        uint32_t out = kAlpha;
        for (int c = 0; c < 3; ++c) {
            // Adding 127 before the integer division rounds to the nearest value instead of
            // truncating.
            const int v = (Ch(p, 16 - 8 * c) * a + kFill[c] * (255 - a) + 127) / 255;
            out |= uint32_t(v) << (16 - 8 * c);
        }
        px[i] = out;
    }
}

// Decoding picks the format by content rather than by extension: a renamed
// file still loads, and a file of another kind never reaches the wrong decoder.
bool TBitmap32::LoadFromImageFile(const std::string& fname) {
    std::vector<uint8_t> bytes;
    // Any read or decode failure returns false and leaves the current image untouched.
    if (!ReadFile(fname, bytes)) return false;
    auto img = BM32_Decode_Image(bytes.data(), bytes.size());
    if (!img) return false;
    BM32_Flatten_On_Fill(img.get());
    Assign(img.get());
    return true;
}

bool BM32_Load_GIF_Frames(const std::string& fname, std::vector<std::unique_ptr<TBitmap32>>& frames) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(fname, bytes)) return false;
    // The canvas starts with an opaque fill instead of transparent black, so uncovered areas take
    // that colour.
    return BM32_Decode_GIF(bytes.data(), bytes.size(), 0xFF408000u, frames);
}

// An empty image makes ToPNG return nothing, so this returns false without creating the file.
bool TBitmap32::SaveToImageFile(const std::string& fname) const {
    const std::vector<uint8_t> png = ToPNG();
    if (png.empty()) return false;
    std::ofstream out(fname, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    out.close();
    // The stream's fail state covers both a file that could not be opened and a write that failed.
    return !out.fail();
}

//---- [SECTION] PNG writer --------------------------------------------------

namespace {
// PNG stores integers big-endian.
void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
// Writes a chunk as length, four-letter type, data, then a CRC-32 taken over the type and data
// only, as PNG requires.
void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    PutBE32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    PutBE32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}
}  // namespace

// Every row is prefixed with filter byte 0, and each pixel word is reordered to R, G, B, A bytes.
// For example, 0x80FF0000 becomes FF 00 00 80.
std::vector<uint8_t> TBitmap32::ToPNG() const {
    if (Empty()) return {};
    std::vector<uint8_t> raw;
    raw.reserve(size_t(m_height) * (size_t(m_width) * 4 + 1));
    for (int y = 0; y < m_height; ++y) {
        raw.push_back(0);  // filter: none
        const uint32_t* row = &m_pixels[size_t(y) * size_t(m_width)];
        for (int x = 0; x < m_width; ++x) {
            const uint32_t p = row[x];
            raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    }
    // compressBound gives a buffer size large enough for any input, and compress2 then overwrites
    // packed_size with the real compressed length.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, uint32_t(m_width));
    PutBE32(ihdr, uint32_t(m_height));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace all 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
    PutChunk(out, "IDAT", packed.data(), packed_size);
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

//---- [SECTION] Pixel operations --------------------------------------------

void BM32_Replace_Color(TBitmap32* bmp, uint32_t from, uint32_t to, bool set_alpha, bool compare_alpha,
                        int tolerance) {
    if (bmp == nullptr) return;
    uint32_t* px = bmp->Pixels();
    const size_t n = size_t(bmp->Width()) * size_t(bmp->Height());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = px[i];
        // Red, green and blue must each lie within the tolerance of from. Alpha is compared only
        // when compare_alpha is set.
        bool match = std::abs(Ch(p, 16) - Ch(from, 16)) <= tolerance &&
                     std::abs(Ch(p, 8) - Ch(from, 8)) <= tolerance &&
                     std::abs(Ch(p, 0) - Ch(from, 0)) <= tolerance;
        if (match && compare_alpha) match = std::abs(Ch(p, 24) - Ch(from, 24)) <= tolerance;
        if (!match) continue;
        // A matching pixel takes the RGB of to, and its alpha comes from to when set_alpha is set,
        // otherwise from the pixel itself.
        px[i] = (to & 0x00FFFFFF) | (set_alpha ? (to & kAlpha) : (p & kAlpha));
    }
}

void BM32_Make_Transparent(TBitmap32* bmp, uint32_t colour, int tolerance) {
    // The replacement keeps the colour's RGB with alpha 0. Because alpha is not compared, matches
    // are made on colour alone.
    BM32_Replace_Color(bmp, colour, colour & 0x00FFFFFF, true, false, tolerance);
}

void BM32_Remove_Background(TBitmap32* bmp, int tolerance) {
    if (bmp == nullptr || bmp->Empty()) return;
    // The bottom-left pixel is taken as the background colour.
    BM32_Make_Transparent(bmp, bmp->GetPixel(0, bmp->Height() - 1), tolerance);
}

void BM32_Smooth_Edges(TBitmap32* bmp) {
    if (bmp == nullptr) return;
    const int w = bmp->Width(), h = bmp->Height();
    uint32_t* px = bmp->Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only fully transparent pixels act, each fading the 3x3 block around it.
            if ((px[size_t(y) * size_t(w) + size_t(x)] >> 24) != 0) continue;
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    uint32_t& q = px[size_t(ny) * size_t(w) + size_t(nx)];
                    // Each neighbour with alpha of at least 32 loses 32 once for every transparent
                    // pixel next to it. An opaque pixel touching two of them ends at 191. The test
                    // keeps the subtraction from borrowing out of the alpha byte. The pass works
                    // in place, so a pixel brought down to 0 then counts as transparent for the
                    // pixels scanned after it.
                    if ((q >> 24) >= 32) q -= 32u << 24;
                }
        }
}

void BM32_Fill_Transparent_Colors(TBitmap32* bmp) {
    if (bmp == nullptr) return;
    const int w = bmp->Width(), h = bmp->Height();
    uint32_t* px = bmp->Pixels();
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = px[size_t(y) * size_t(w) + size_t(x)];
            // A transparent pixel takes the RGB of its first non-transparent neighbour, checked
            // left, right, up, then down, and keeps alpha 0. Neighbours outside the image read as
            // 0 and are skipped.
            if ((p >> 24) != 0) continue;
            for (int k = 0; k < 4; ++k) {
                const uint32_t q = bmp->GetPixel(x + dx[k], y + dy[k]);
                if ((q >> 24) == 0) continue;
                p = q & 0x00FFFFFF;
                break;
            }
        }
}

void BM32_Make_Opaque(TBitmap32* bmp) {
    if (bmp == nullptr) return;
    uint32_t* px = bmp->Pixels();
    const size_t n = size_t(bmp->Width()) * size_t(bmp->Height());
    // Sets the alpha byte to 255 and leaves the colour untouched.
    for (size_t i = 0; i < n; ++i) px[i] |= kAlpha;
}

void BM32_Alpha_From_Bitmap(TBitmap32* bmp, const TBitmap32* source) {
    if (bmp == nullptr || source == nullptr) return;
    // Only the area the two bitmaps share is changed.
    const int w = std::min(bmp->Width(), source->Width()), h = std::min(bmp->Height(), source->Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t s = source->GetPixel(x, y);
            uint32_t& p = bmp->Pixels()[size_t(y) * size_t(bmp->Width()) + size_t(x)];
            // The new alpha is the integer mean of the source pixel's three colour channels. For
            // example, RGB 255, 128, 0 gives (255 + 128 + 0) / 3 = 127.
            p = (p & 0x00FFFFFF) | (uint32_t((Ch(s, 16) + Ch(s, 8) + Ch(s, 0)) / 3) << 24);
        }
}

// Interpolates linearly per channel, with amount 0 giving c1 and 1 giving c2. The top byte is
// dropped. For example, 0 and 0xFF at amount 0.5 give nearbyint(127.5) = 128 in the low byte.
int32_t BM32_Merge_Color(int32_t c1, int32_t c2, double amount) {
    int32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v =
            std::nearbyint((1 - amount) * Ch(uint32_t(c1), shift) + amount * Ch(uint32_t(c2), shift));
        out += int32_t(v) * (1 << shift);
    }
    return out;
}

//---- [SECTION] Gradients ---------------------------------------------------

namespace {

// A canvas with the few painting primitives the gradients use. Lines include
// their start and exclude their end point; shapes cover [x1, x2) x [y1, y2).
class TCanvas {
  public:
    explicit TCanvas(TBitmap32& b) : m_b(b) {}
    void Plot(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < m_b.Width() && y < m_b.Height())
            m_b.Pixels()[size_t(y) * m_b.Width() + x] = c;
    }
    // Bresenham's algorithm, plotting before each step. A line from (0,0) to (0,5) plots y = 0 to
    // 4, and a zero-length line plots nothing.
    void Line(int x1, int y1, int x2, int y2, uint32_t c) {
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        // Bounded by the longer axis: a line never takes more steps than that.
        for (int steps = std::max(dx, -dy); steps > 0; --steps) {
            Plot(x1, y1, c);
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x1 += sx;
            if (e2 <= dx) err += dx, y1 += sy;
        }
    }
    void Rect(int x1, int y1, int x2, int y2, uint32_t c) {
        for (int y = std::max(0, y1); y < std::min(y2, m_b.Height()); ++y)
            for (int x = std::max(0, x1); x < std::min(x2, m_b.Width()); ++x) Plot(x, y, c);
    }
    void Ellipse(int x1, int y1, int x2, int y2, uint32_t c) {
        // The centre and radii span the covered pixel range: for x1 = 0 and x2 = 4, cx = 1.5 and
        // rx = 2. A pixel is set when its position lies within the normalised unit circle.
        const double cx = (x1 + x2 - 1) / 2.0, cy = (y1 + y2 - 1) / 2.0;
        const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
        if (rx <= 0 || ry <= 0) return;
        for (int y = std::max(0, y1); y < std::min(y2, m_b.Height()); ++y)
            for (int x = std::max(0, x1); x < std::min(x2, m_b.Width()); ++x) {
                const double u = (x - cx) / rx, v = (y - cy) / ry;
                if (u * u + v * v <= 1.0) Plot(x, y, c);
            }
    }

  private:
    TBitmap32& m_b;
};

// Turns a script colour (0x00BBGGRR) into an opaque pixel word by swapping the red and blue bytes.
uint32_t Pixel(int32_t c) {
    const uint32_t u = uint32_t(c);
    return kAlpha | ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}

}  // namespace

std::unique_ptr<TBitmap32> BM32_Create_Gradient(int w, int h, int32_t colour1, int32_t colour2, int kind) {
    // The bitmap is at least 1 x 1, but the drawing below uses the w and h passed in.
    auto bmp = std::make_unique<TBitmap32>(std::max(w, 1), std::max(h, 1));
    if (bmp->Empty()) return bmp;  // larger than any image the runner makes
    // Pixels that no shape reaches keep colour1.
    bmp->Fill(Pixel(colour1));
    TCanvas cv(*bmp);
    auto col = [&](double t) {
        // Kinds 8 and above swap the two colours, so their corner circles fade from colour1 at the
        // rim toward colour2 near the corner.
        return Pixel(kind >= 8 ? BM32_Merge_Color(colour2, colour1, t)
                               : BM32_Merge_Color(colour1, colour2, t));
    };
    switch (kind) {
        case 0:
            // Column i takes t = i / w, so colour2 is never fully reached. For w = 4, t runs 0,
            // 0.25, 0.5 and 0.75.
            for (int i = 0; i < w; ++i) cv.Line(i, 0, i, h, col(double(i) / w));
            break;
        case 1:
            for (int i = 0; i < h; ++i) cv.Line(0, i, w, i, col(double(i) / h));
            break;
        case 2:
        case 3: {
            const int m = std::min(w, h) / 2;
            for (int i = 0; i <= m; ++i) {
                // The m == 0 guard avoids dividing by zero when the shorter side is 0 or 1.
                const uint32_t c = col(m == 0 ? 0.0 : double(i) / m);
                // Each shape is inset by one pixel per step and drawn over the larger one before
                // it, so the colour moves inward.
                if (kind == 2)
                    cv.Rect(i, i, w - i, h - i, c);
                else
                    cv.Ellipse(i, i, w - i, h - i, c);
            }
            break;
        }
        case 4: {
            const int m = w / 2;
            for (int i = 0; i <= m; ++i) {
                const uint32_t c = col(m == 0 ? 0.0 : double(i) / m);
                cv.Line(i, 0, i, h, c);
                // At i = 0 this mirror line sits at x = w, outside the image, and Plot drops it.
                cv.Line(w - i, 0, w - i, h, c);
            }
            break;
        }
        case 5: {
            const int m = h / 2;
            for (int i = 0; i <= m; ++i) {
                const uint32_t c = col(m == 0 ? 0.0 : double(i) / m);
                cv.Line(0, i, w, i, c);
                cv.Line(0, h - i, w, h - i, c);
            }
            break;
        }
        case 6:
        case 7:
            // Pairs of parallel diagonals shifted by i above and below the corner-to-corner line
            // cover the image. Kind 7 uses the opposite slope.
            for (int i = 0; i <= h; ++i) {
                const uint32_t c = col(h == 0 ? 0.0 : double(i) / h);
                if (kind == 6) {
                    cv.Line(0, i, w, h + i, c);
                    cv.Line(0, -i, w, h - i, c);
                } else {
                    cv.Line(0, h + i, w, i, c);
                    cv.Line(0, h - i, w, -i, c);
                }
            }
            break;
        case 8:
        case 9:
        case 10:
        case 11: {
            const int m = std::min(w, h);
            const int ox = (kind == 9 || kind == 11) ? w : 0, oy = (kind == 10 || kind == 11) ? h : 0;
            // The largest circle is drawn first, so smaller ones overwrite it toward the corner at
            // (ox, oy).
            for (int f = m; f >= 1; --f) cv.Ellipse(ox - f, oy - f, ox + f, oy + f, col(double(f) / m));
            break;
        }
        default:
            break;
    }
    return bmp;
}
