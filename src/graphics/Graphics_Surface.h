// Graphics_Surface: off-screen pictures that games draw into.
//
// A surface is a render-target texture of the texture table with a depth
// buffer of its own. Its id is a row of the surface table; rows are reused
// first-free. While a surface is the target, everything drawn goes into it,
// with one unit per surface pixel and the origin at its top-left corner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TBitmap32;

struct RSurface {
    int32_t tex = -1;  // texture id; -1 when the row is free
    int32_t w = 0, h = 0;
    bool used = false;
    unsigned depth = 0;  // the device's depth buffer
};

int Surface_Create(int w, int h);
bool Surface_Exists(int id);
void Surface_Free(int id);
// Every surface (the device going away or being reset).
void Surface_Free_All();
const RSurface* Surface_Get(int id);  // null for a missing id
int Surface_Current_Target();
bool Surface_Set_Target(int id);
bool Surface_Reset_Target();
// A copy of a rectangle, clipped to the surface; null when nothing is left.
std::unique_ptr<TBitmap32> Surface_Capture(int id, int x, int y, int w, int h);
// 0x00BBGGRR; 0 outside the surface.
int32_t Surface_Get_Pixel(int id, int x, int y);
void Surface_Copy_Part(int dest, int x, int y, int src, int xs, int ys, int ws, int hs);

// Script functions. Those naming a missing surface report kMissingSurface
// through the binding and never get here.
inline constexpr char kMissingSurface[] = "Trying to use non-existing surface.";
int surface_create(int w, int h);
int surface_get_width(int id);
int surface_get_height(int id);
int surface_get_texture(int id);
void draw_surface(int id, double x, double y);
void draw_surface_ext(int id, double x, double y, double xscale, double yscale, double rot, int32_t colour,
                      double alpha);
void draw_surface_stretched(int id, double x, double y, double w, double h);
void draw_surface_stretched_ext(int id, double x, double y, double w, double h, int32_t colour, double alpha);
void draw_surface_part(int id, double left, double top, double width, double height, double x, double y);
void draw_surface_part_ext(int id, double left, double top, double width, double height, double x, double y,
                           double xscale, double yscale, int32_t colour, double alpha);
void draw_surface_general(int id, double left, double top, double width, double height, double x, double y,
                          double xscale, double yscale, double rot, int32_t c1, int32_t c2, int32_t c3,
                          int32_t c4, double alpha);
// The region is the room's (0, 0, room_w, room_h).
void draw_surface_tiled_ext(int id, double x, double y, double xscale, double yscale, int32_t colour,
                            double alpha, double room_w, double room_h);
// Null on success, else the error text.
const char* surface_save_part(int id, const std::string& fname, int x, int y, int w, int h);
const char* surface_save(int id, const std::string& fname);
