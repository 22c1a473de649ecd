// BM32_Record: the stored frame bitmap record of sprites and backgrounds
// (version, width, height, then the pixels as blue, green, red, alpha bytes).
#pragma once

#include <memory>

#include "core/BM32_Bitmap.h"

class CStream;

// Reads one frame bitmap record into `bmp` (replacing it). False on another
// version (bmp unchanged) or on pixel data that does not match the size.
bool LoadBitmapRecord(CStream& s, std::unique_ptr<TBitmap32>& bmp);
// Writes `bmp` as a frame bitmap record; null is written as a 0 x 0 bitmap.
void SaveBitmapRecord(CStream& s, const TBitmap32* bmp);
