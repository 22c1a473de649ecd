// BM32_Bitmap: the 32-bit image kept beside every sprite frame and background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Pixels row by row from the top, each 0xAARRGGBB.
    uint32_t* Pixels() { return m_pixels.data(); }
    const uint32_t* Pixels() const { return m_pixels.data(); }

    // A Windows BMP file in memory; null when it cannot be decoded.
    static std::unique_ptr<TBitmap32> FromBMP(const uint8_t* data, size_t size);
    // This image as a 32-bit BMP file.
    std::vector<uint8_t> ToBMP() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};
