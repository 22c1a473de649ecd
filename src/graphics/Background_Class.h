// Background_Class: a background resource (CBackground). Background_Class.cpp
// holds the stored record; drawing and textures are added in their own units.
#pragma once

#include <memory>

#include "graphics/BM32_Bitmap.h"

class CStream;

class CBackground {
  public:
    static constexpr int kVersion = 710;

    std::unique_ptr<TBitmap32> i_bitmap;
    int i_tex = -1;  // made at graphics start-up

    int Width() const { return i_bitmap ? i_bitmap->Width() : 0; }
    int Height() const { return i_bitmap ? i_bitmap->Height() : 0; }

    void Clear() { *this = CBackground(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
};
