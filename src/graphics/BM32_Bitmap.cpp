#include "graphics/BM32_Bitmap.h"

// Placeholder until the BMP codec lands.
std::unique_ptr<TBitmap32> TBitmap32::FromBMP(const uint8_t*, size_t) { return nullptr; }
std::vector<uint8_t> TBitmap32::ToBMP() const { return {}; }
