// Pack_Png: PNG files of the project folder (frames, backgrounds, font sheets).
#pragma once

#include <memory>
#include <string>

#include "core/BM32_Bitmap.h"

// Reads any PNG (palette, grey, 16-bit are expanded) as 0xAARRGGBB pixels.
// Null with `error` set when the file cannot be read or decoded.
std::unique_ptr<TBitmap32> ReadPng(const std::string& path, std::string& error);
// Writes an RGBA PNG (tests and examples build their images with it).
bool WritePng(const std::string& path, const TBitmap32& bmp);
