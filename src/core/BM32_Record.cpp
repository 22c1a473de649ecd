/*
 * Reads and writes the frame bitmap record. A pixel block is stored only when both sides are
 * positive. Loading checks the block's length against the stream and against width x height x 4
 * (24 for 2 x 3) before it replaces bmp.
 */
#include "core/BM32_Record.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Support_Stream.h"

namespace {
constexpr int kBitmapVersion = 800;
static_assert(std::endian::native == std::endian::little, "pixels are copied as little-endian words");
}  // namespace

bool LoadBitmapRecord(CStream& s, std::unique_ptr<TBitmap32>& bmp) {
    if (s.ReadInteger() != kBitmapVersion) return false;
    int32_t w = s.ReadInteger();
    int32_t h = s.ReadInteger();
    // A 0 side gives an empty bitmap and true; a negative side is clamped to 0 and gives false,
    // though bmp is still replaced.
    if (w <= 0 || h <= 0) {
        // No pixel block is stored for an empty image.
        bmp = std::make_unique<TBitmap32>(std::max(w, 0), std::max(h, 0));
        return w >= 0 && h >= 0;
    }
    int32_t len = s.ReadInteger();
    uint64_t expected = uint64_t(w) * uint64_t(h) * 4;
    if (len < 0 || size_t(len) > s.Remaining()) throw EStreamRead("bitmap pixels");
    if (uint64_t(len) != expected) return false;
    auto fresh = std::make_unique<TBitmap32>(w, h);
    s.ReadBytes(fresh->Pixels(), size_t(len));
    bmp = std::move(fresh);
    return true;
}

void SaveBitmapRecord(CStream& s, const TBitmap32* bmp) {
    int w = bmp ? bmp->Width() : 0;
    int h = bmp ? bmp->Height() : 0;
    s.WriteInteger(kBitmapVersion);
    s.WriteInteger(w);
    s.WriteInteger(h);
    if (w > 0 && h > 0) {
        s.WriteInteger(int32_t(size_t(w) * size_t(h) * 4));
        s.WriteBytes(bmp->Pixels(), size_t(w) * size_t(h) * 4);
    }
}
