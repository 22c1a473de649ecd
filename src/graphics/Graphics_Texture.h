// Graphics_Texture: the texture table and the textured quads.
//
// Every drawn image is a row of the table; a texture id is the row index and
// -1 means none. Rows are reused first-free and the table grows by one row,
// so ids stay stable for the life of a texture. The image sits in the top-left
// w x h texels of a power-of-two texture; the rest is transparent black.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Device.h"

class TBitmap32;

struct RTexture {
    platform::TextureHandle tex = 0;
    int32_t w = 0, h = 0;    // image
    int32_t wt = 0, ht = 0;  // allocated texture
    bool used = false;
};

void GR_Texture_Init();
int GR_Texture_Create_And_Fill(int w, int h, const uint32_t* pixels);
int GR_Texture_Create_Empty(int w, int h, bool render_target);
int GR_Texture_Create_From_Bitmap(const TBitmap32* bmp);
int GR_Texture_Create_From_Alpha(int w, int h, const uint8_t* alpha);
void GR_Texture_Free(int id);
bool GR_Texture_Exists(int id);
double GR_Texture_Width_Ratio(int id);
double GR_Texture_Height_Ratio(int id);
void GR_Texture_Set(int id);
void GR_Texture_Preload(int id);
void GR_Texture_Set_Priority(int id, int priority);
const RTexture* GR_Texture_Get(int id);  // null for a missing id
int GR_Texture_Count();
// The texture size the device gives a w x h image (powers of two).
int GR_Texture_Size_Up(int n);

// colour 0x00BBGGRR, alpha 0..1, rot in radians counter-clockwise on screen.
void GR_Texture_Draw_Simple(int id, double x, double y);
void GR_Texture_Draw(int id, int32_t colour, double xorig, double yorig, double x, double y, double xscale,
                     double yscale, double rot, double alpha);
void GR_Texture_Draw_Part(int id, int32_t colour, double left, double top, double width, double height,
                          double x, double y, double xscale, double yscale, double rot, double alpha);
void GR_Texture_Draw_General(int id, int32_t c1, int32_t c2, double left, double top, double width,
                             double height, double x, double y, double xscale, double yscale, double rot,
                             int32_t c3, int32_t c4, double alpha);
void GR_Texture_Draw_Pos(int id, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4, double alpha);
void GR_Texture_Draw_Tiled(int id, bool htiled, bool vtiled, double xorig, double yorig, double x, double y,
                           double xscale, double yscale, double region_left, double region_top,
                           double region_width, double region_height, int32_t colour, double alpha);

// Script functions of the table.
bool texture_exists(int id);
double texture_get_width(int id);
double texture_get_height(int id);
