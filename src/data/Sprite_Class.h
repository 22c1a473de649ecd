// Sprite_Class: a sprite resource (CSprite).
//
// Sprite_Class.cpp holds the stored record (LoadFromStream / SaveToStream) and
// the bounding box of the stored masks. Sprite_Graphics.cpp adds textures,
// images loaded and built at run time, masks and drawing; the collision checks
// are added in their own unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BM32_Bitmap.h"
#include "data/Sprite_Mask.h"

class CStream;

class CSprite {
  public:
    int32_t i_version = 800;  // record version as stored (800 or 810)
    int32_t i_xorig = 0;
    int32_t i_yorig = 0;
    int32_t i_numb = 0;
    std::vector<std::unique_ptr<TBitmap32>> i_bitmap;
    bool i_sepmasks = false;
    std::vector<TMask> i_mask;  // one per frame with i_sepmasks, else one; none without frames
    TRect i_bbox;
    std::vector<int> i_tex;  // textures, made at graphics start-up

    // Frees frames, textures and masks.
    void Clear();
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    // The sprite box from the masks: the shared mask's box, or the union of the
    // separate masks' boxes starting inverted from frame 0's size.
    void ComputeBoundingBox();
    void FreeTexture();

    //---- Sprite_Graphics.cpp --------------------------------------------------
    // Size of frame 0, or 1 without frames.
    int GetWidth() const;
    int GetHeight() const;
    // The frame an index selects: wrapped into 0 .. i_numb - 1 (-1 is the last).
    int WrapIndex(int ind) const;
    // Deep copy of frames, origin, box and masks; then new textures.
    void Assign(const CSprite& spr);
    void InitTexture();
    int GetTexture(int ind) const;  // -1 without frames
    // A copy of frame ind (no wrapping); null outside the frames.
    std::unique_ptr<TBitmap32> GetBitmap(int ind) const;
    // Discards the masks and builds new ones (then the sprite box).
    void ComputeMask(bool sepmasks, int boxmode, TRect box, int kind, int tolerance);

    bool LoadFromFile(const std::string& fname, int imgnumb, bool removeback, bool smooth, int xo, int yo);
    bool LoadFromSpriteFile(const std::string& fname);
    // removeback: 1 remove, 0 keep, 2 keep the source's alpha bytes, -1 opaque.
    void CreateFromBitmap(const TBitmap32& bbb, int removeback, bool smooth, int xo, int yo);
    void AddFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth);
    void AddFromSprite(const CSprite& spr);
    void SetAlphaFromSprite(const CSprite& spr);

    // Drawing: every operation draws the wrapped frame's texture, nothing
    // without one. Angles in degrees, colours 0x00BBGGRR, alpha 0..1.
    void DrawSimple(int ind, double x, double y) const;
    void Draw(int ind, double x, double y, double xscale, double yscale, double angle, int32_t color,
              double alpha) const;
    void DrawStretched(int ind, double x, double y, double w, double h, int32_t color, double alpha) const;
    void DrawPart(int ind, double xo, double yo, double w, double h, double x, double y, double xscale,
                  double yscale, int32_t color, double alpha) const;
    void DrawGeneral(int ind, double xo, double yo, double w, double h, double x, double y, double xscale,
                     double yscale, double angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                     double alpha) const;
    void DrawTiled(int ind, double x, double y, double xscale, double yscale, bool htiled, bool vtiled,
                   double xr, double yr, double wr, double hr, int32_t color, double alpha) const;
    void DrawSpritePos(int ind, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double alpha) const;
};
