// Sprite_Mask: the collision mask of a sprite frame (TMask).
//
// [SECTION] TMask data and record I/O (Sprite_Mask.cpp)
// [SECTION] Building masks from frames (Sprite_Mask.cpp)
// [SECTION] Collision scans (Sprite_Mask_Scan.cpp)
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

// Where a mask lies in the room: the instance's rounded position, the sprite
// origin, the instance scales and its angle in degrees (counter-clockwise).
struct RMaskPlace {
    int32_t X = 0, Y = 0;
    int32_t xo = 0, yo = 0;
    double sx = 1, sy = 1, angle = 0;
    // Unscaled and unrotated: cells are plain integer offsets from room pixels.
    bool Plain() const { return sx == 1 && sy == 1 && angle == 0; }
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

    // Collision scans. `box` is the instance bounding box in room pixels and
    // limits every scan; coordinates are room pixels, rectangles inclusive.
    bool CollisionPoint(const TRect& box, const RMaskPlace& at, int px, int py) const;
    bool CollisionRectangle(const TRect& box, const RMaskPlace& at, int l, int t, int r, int b) const;
    // The ellipse inscribed in (l, t, r, b), its border included.
    bool CollisionEllipse(const TRect& box, const RMaskPlace& at, int l, int t, int r, int b) const;
    bool CollisionLine(const TRect& box, const RMaskPlace& at, int x1, int y1, int x2, int y2) const;
    // Whether a room pixel of both boxes has its cell set in both masks.
    bool CollisionMask(const TRect& box, const RMaskPlace& at, const TMask& other, const TRect& obox,
                       const RMaskPlace& oat) const;
    // The cell a room point falls on, or false when it lies off the grid or on a clear cell.
    bool CellAt(const RMaskPlace& at, double px, double py) const;

  private:
    void Resize(int w, int h);
    // Sets the cells of `box` (clamped to the grid) by shape; `assign` also
    // clears the cells of the box that fall outside the shape.
    void FillShape(const TRect& box, int kind, bool assign);
};
