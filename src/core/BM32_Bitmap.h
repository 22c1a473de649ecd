// BM32_Bitmap: the 32-bit image kept beside every sprite frame and background.
//
// Straight (not premultiplied) alpha; pixels 0xAARRGGBB, rows from the top with
// no padding, so the block uploads to a texture unchanged. Out-of-range reads
// give 0 and out-of-range writes and copies are clipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStream;

// Inclusive pixel rectangle; left > right or top > bottom means empty.
struct RBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class TBitmap32 {
  public:
    TBitmap32() = default;
    // The largest image the runner makes (64 Mpixel, 256 MiB); larger requests give an empty image.
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

    TBitmap32(int width, int height) { Resize(width, height); }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Pixels row by row from the top, each 0xAARRGGBB.
    uint32_t* Pixels() { return m_pixels.data(); }
    const uint32_t* Pixels() const { return m_pixels.data(); }
    bool Empty() const { return m_width == 0 || m_height == 0; }

    // A Windows BMP file in memory; null when it cannot be decoded.
    static std::unique_ptr<TBitmap32> FromBMP(const uint8_t* data, size_t size);
    // This image as a 32-bit BMP file.
    std::vector<uint8_t> ToBMP() const;

    void Clear();
    // A new w x h block of transparent black; nothing for w <= 0, h <= 0 or an unchanged size.
    void Resize(int w, int h);
    void Resize(int w, int h, uint32_t colour);
    void Assign(const TBitmap32* other);  // null does nothing
    uint32_t GetPixel(int x, int y) const;
    void Fill(uint32_t colour);
    void DrawPart(int x, int y, const TBitmap32& source, int xo, int yo, int w, int h);
    void Draw(int x, int y, const TBitmap32& source);
    RBox BoundingBox(int tolerance) const;
    void Stretch(int w, int h, int quality);

    // The stored form inside the game data; false on another version or a short read.
    bool LoadFromStream(CStream& stream);
    void SaveToStream(CStream& stream) const;
    // Decodes a BMP, PNG, JPEG or GIF (first frame) file; the result is opaque,
    // transparent parts showing the colour 0x000001 (as 0x00BBGGRR).
    bool LoadFromImageFile(const std::string& fname);
    // Writes a PNG file whatever the extension; false when it cannot be written.
    bool SaveToImageFile(const std::string& fname) const;
    // This image as a PNG file (8-bit RGBA, one zlib stream).
    std::vector<uint8_t> ToPNG() const;

  private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

// Decoders of image files in memory. Straight alpha as stored in the file; null
// when the data cannot be decoded. None of them trusts the file.
std::unique_ptr<TBitmap32> BM32_Decode_PNG(const uint8_t* data, size_t size);
std::unique_ptr<TBitmap32> BM32_Decode_JPEG(const uint8_t* data, size_t size);
// Every frame of a GIF composed on a canvas of the logical screen size (at least
// 1 x 1) that starts filled with `fill` (0xAARRGGBB): each frame is drawn at its
// place with its transparency, copied out, and the canvas is refilled afterwards
// unless the frame's disposal method is 1 (do not dispose). False on a decoding error.
bool BM32_Decode_GIF(const uint8_t* data, size_t size, uint32_t fill,
                     std::vector<std::unique_ptr<TBitmap32>>& frames);
// Any of the formats above, chosen by content; null when none decodes it.
std::unique_ptr<TBitmap32> BM32_Decode_Image(const uint8_t* data, size_t size);
// The frames of a GIF file as the sprite loader uses them (fill 0x008040, opaque).
bool BM32_Load_GIF_Frames(const std::string& fname, std::vector<std::unique_ptr<TBitmap32>>& frames);

// Pixel operations. Colours of the first group are pixel words (0xAARRGGBB).
void BM32_Replace_Color(TBitmap32* bmp, uint32_t from, uint32_t to, bool set_alpha, bool compare_alpha,
                        int tolerance);
void BM32_Make_Transparent(TBitmap32* bmp, uint32_t colour, int tolerance);
void BM32_Remove_Background(TBitmap32* bmp, int tolerance);
void BM32_Smooth_Edges(TBitmap32* bmp);
void BM32_Fill_Transparent_Colors(TBitmap32* bmp);
void BM32_Make_Opaque(TBitmap32* bmp);
void BM32_Alpha_From_Bitmap(TBitmap32* bmp, const TBitmap32* source);
// Colours here are script colours (0x00BBGGRR).
std::unique_ptr<TBitmap32> BM32_Create_Gradient(int w, int h, int32_t colour1, int32_t colour2, int kind);
int32_t BM32_Merge_Color(int32_t c1, int32_t c2, double amount);
// Flattens decoded pixels the way a drawn graphic lands on a canvas filled with
// 0x000001: alpha 0 shows the fill, partial alpha blends over it, all opaque.
void BM32_Flatten_On_Fill(TBitmap32* bmp);
