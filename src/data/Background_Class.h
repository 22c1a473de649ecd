// Background_Class: a background resource (CBackground). Background_Class.cpp
// holds the stored record; Background_Graphics.cpp adds the texture, images
// loaded and built at run time, and drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/BM32_Bitmap.h"
#include "data/DataNew_Class.h"

class CStream;

class CBackground {
  public:
    static constexpr int kVersion = 710;

    std::unique_ptr<TBitmap32> i_bitmap;
    int i_tex = -1;  // made at graphics start-up

    int Width() const { return i_bitmap ? i_bitmap->Width() : 0; }
    int Height() const { return i_bitmap ? i_bitmap->Height() : 0; }

    // Frees the image and the texture.
    void Clear() {
        FreeTexture();
        *this = CBackground();
    }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;

    //---- Background_Graphics.cpp ----------------------------------------------
    int GetWidth() const { return Width(); }
    int GetHeight() const { return Height(); }
    void Assign(const CBackground& back);
    void InitTexture();
    void FreeTexture() { ReleaseTexture(i_tex); }
    int GetTexture() const { return i_tex; }
    std::unique_ptr<TBitmap32> GetBitmap() const;  // a copy; null when empty

    bool LoadFromFile(const std::string& fname, bool removeback, bool smooth);
    bool LoadFromBackgroundFile(const std::string& fname);
    void CreateFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth);
    void CreateColor(int w, int h, int32_t col);
    void CreateGradient(int w, int h, int32_t col1, int32_t col2, int kind);
    void SetAlphaFromBackground(const CBackground& back);

    // Drawing with origin (0, 0); nothing without a texture.
    void DrawSimple(double x, double y) const;
    void Draw(double x, double y, double xscale, double yscale, double angle, int32_t color,
              double alpha) const;
    void DrawStretched(double x, double y, double w, double h, int32_t color, double alpha) const;
    void DrawPart(double xo, double yo, double w, double h, double x, double y, double xscale, double yscale,
                  int32_t color, double alpha) const;
    void DrawGeneral(double xo, double yo, double w, double h, double x, double y, double xscale,
                     double yscale, double angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                     double alpha) const;
    void DrawTiled(double x, double y, double xscale, double yscale, bool htiled, bool vtiled, double xr,
                   double yr, double wr, double hr, int32_t color, double alpha) const;
};
