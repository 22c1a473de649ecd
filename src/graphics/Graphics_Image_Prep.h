// Graphics_Image_Prep: the steps that sprites and backgrounds share when they
// take in an image at run time.
#pragma once

#include <memory>
#include <string>

#include "core/BM32_Bitmap.h"

// The preparation of a new frame, always in this order: remove the background
// (tolerance 0), smooth the edges, spread colours into transparent pixels.
void BM32_Prepare_Frame(TBitmap32* bmp, bool removeback, bool smooth);
// A copy of a platform bitmap; with testalpha an image whose alpha bytes are
// all 0 (no alpha channel) becomes opaque.
std::unique_ptr<TBitmap32> BM32_Copy_Test_Alpha(const TBitmap32& src, bool testalpha);
// The file name's extension equals `ext` ignoring case (ext lower case, with the dot).
bool File_Has_Extension(const std::string& fname, const char* ext);
// ((ind mod numb) + numb) mod numb; -1 when numb <= 0.
int Wrap_Frame(int ind, int numb);
