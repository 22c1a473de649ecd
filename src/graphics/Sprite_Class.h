// Sprite_Class: a sprite resource (CSprite).
//
// Sprite_Class.cpp holds the stored record (LoadFromStream / SaveToStream) and
// the bounding box of the stored masks. Drawing, textures and the collision
// checks are added in their own units.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/BM32_Bitmap.h"
#include "world/Sprite_Mask.h"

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

    void Clear();
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    // The sprite box from the masks: the shared mask's box, or the union of the
    // separate masks' boxes starting inverted from frame 0's size.
    void ComputeBoundingBox();
};
