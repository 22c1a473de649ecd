// Sprite_Mask: the collision mask of a sprite frame (TMask).
//
// [SECTION] TMask data and record I/O (Sprite_Mask.cpp)
// [SECTION] Building masks from frames (Sprite_Mask.cpp)
// The collision scans live beside these once the collision system is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CStream;
class TBitmap32;

// Both ends inclusive; inverted (Left > Right or Top > Bottom) holds no pixel.
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Mask kinds and bounding box modes as the editor numbers them.
enum class MaskKind : int { Precise = 0, Rectangle = 1, Ellipse = 2, Diamond = 3 };
enum class BoxMode : int { Automatic = 0, FullImage = 1, Manual = 2 };

class TMask {
  public:
    static constexpr int kVersion = 800;

    int32_t i_w = 0;
    int32_t i_h = 0;
    std::vector<uint8_t> i_mask;  // column first: cell (x, y) at x * i_h + y
    TRect i_bbox;

    bool Get(int x, int y) const { return i_mask[size_t(x) * size_t(i_h) + size_t(y)] != 0; }
    void Set(int x, int y, bool v) { i_mask[size_t(x) * size_t(i_h) + size_t(y)] = v ? 1 : 0; }

    // Reads the stored record. Another version leaves the mask empty and gives false.
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;

    // A mask built from one frame; an absent bitmap gives the empty mask.
    static TMask Create(const TBitmap32* bmp, int tolerance, int kind, TRect box, int boxMode);
    // Folds one more frame into this shared mask.
    void Merge(const TBitmap32* bmp, int boxMode, int tolerance, int kind, TRect box);

    bool operator==(const TMask&) const = default;

  private:
    void Resize(int w, int h);
    // Sets the cells of `box` (clamped to the grid) by shape; `assign` also
    // clears the cells of the box that fall outside the shape.
    void FillShape(const TRect& box, int kind, bool assign);
};
