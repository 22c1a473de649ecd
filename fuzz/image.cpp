// Any bytes given as a PNG, JPEG, GIF or BMP file decode to a bitmap whose pixel
// block matches its size, or to nothing. No crash, no hang, no allocation beyond
// what the image's real pixels need.
// links: zandor_core
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/BM32_Bitmap.h"

namespace {
void Check(const TBitmap32* bmp) {
    if (!bmp) return;
    if (bmp->Width() <= 0 || bmp->Height() <= 0) std::abort();
    volatile uint32_t last = bmp->Pixels()[size_t(bmp->Width()) * size_t(bmp->Height()) - 1];
    (void)last;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A GIF decodes every frame, as sprites load them; the others through the loader's choice.
    if (size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') {
        std::vector<std::unique_ptr<TBitmap32>> frames;
        if (BM32_Decode_GIF(data, size, 0xFF008040u, frames))
            for (const auto& f : frames) Check(f.get());
        return 0;
    }
    Check(BM32_Decode_Image(data, size).get());
    return 0;
}
