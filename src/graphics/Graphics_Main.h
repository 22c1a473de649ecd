// Graphics_Main: the renderer core.
//
// The one device, the used region of its back buffer, the render settings that
// games switch, frames and presentation, the drawing colour and alpha, screen
// capture, the display functions and the vertical-blank wait. Every routine is
// a no-op (or returns false / 0 / null) while there is no device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TBitmap32;
namespace platform {
class Device;
class Window;
}  // namespace platform

// The region rectangle inside the window's client area (left, top, width, height).
struct RRegionRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Render settings, with their initial values.
struct RRenderSettings {
    int blend_src = 5, blend_dest = 6;
    bool interpolation = false;
    bool texture_blending = true;
    bool repeat = false;
    bool culling = false;
    bool lighting = false;
    bool shading = true;
    bool hidden = true;
    bool fog_enabled = false;
    int32_t fog_color = 0;
    float fog_start = 0.0f, fog_end = 1.0f;
    bool perspective = true;
    bool mode_3d = false;
    bool zwrite = true;       // depth writing, switched only in 3D mode
    int32_t ambient = 0;      // ambient light colour of the lighting (0x00BBGGRR)
    bool alpha_blend = true;  // applying the settings switches it on again
};

// Graphics flags of GR_D3D_Init.
constexpr int kGraphicsFlagSync = 1;

//---- Device and frame ------------------------------------------------------
// `window` decides where pixels go: a real window, or an offscreen context.
bool GR_D3D_Init(platform::Window& window, int width, int height, int flags);
void GR_D3D_Free();
bool GR_D3D_Reset();
void GR_D3D_Set_Size(int width, int height);
void GR_D3D_Get_Size(int& width, int& height);
void GR_D3D_Set_Viewport(int x, int y, int w, int h);
void GR_D3D_Set_Projection(double x, double y, double w, double h, double angle);
// The view and projection of GR_D3D_Set_Projection, perspective or 2D as asked whatever the mode.
void GR_D3D_Set_Projection_Kind(double x, double y, double w, double h, double angle, bool perspective);
bool GR_D3D_Start_Frame();
bool GR_D3D_End_Frame();
bool GR_D3D_Refresh();
std::unique_ptr<TBitmap32> GR_D3D_Capture(int x, int y, int w, int h);
int32_t GR_D3D_Get_Pixel(int x, int y);
void GR_D3D_Wait_Vsync();
void GR_D3D_Apply_Settings();
// Where presentation puts the region; the window management installs this.
// Without it the region is shown unscaled at the top-left corner.
void GR_D3D_Set_Region_Rect_Source(std::function<RRegionRect()> source);
// Where presentation puts the region now.
RRegionRect GR_D3D_Region_Rect();

platform::Device* GR_Device();
platform::Window* GR_Window();
// The last error text of the device (creation failures).
const std::string& GR_D3D_Last_Error();

//---- Render settings -------------------------------------------------------
const RRenderSettings& GR_Settings();
void GR_Set_Blend_Mode(int mode);
void GR_Set_Blend_Mode_Ext(int src, int dest);
void GR_Set_Interpolation(bool b);
bool GR_Get_Interpolation();
void GR_Set_Texture_Blending(bool b);
void GR_Set_Repeat(bool b);
bool GR_Get_Repeat();
void GR_Set_Culling(bool b);
void GR_Set_Lighting(bool b);
void GR_Set_Shading(bool b);
void GR_Set_Hidden(bool b);
void GR_Set_Fog(bool enabled, int32_t color, double start, double end);
void GR_Set_Depth(double z);
void GR_Set_Mode_3D(bool b);
void GR_Set_Perspective(bool b);
void GR_Set_ZWrite(bool b);
void GR_Set_Ambient(int32_t color);
void GR_Set_Alpha_Blend(bool b);
// The addressing the device uses now; the quad routines switch it to clamp.
void GR_Set_Device_Repeat(bool b);

//---- Drawing state ---------------------------------------------------------
double GR_Depth();
uint32_t GR_Draw_Color();
double GR_Draw_Alpha();
void draw_set_color(int32_t c);
void draw_set_alpha(double a);
int32_t draw_get_color();
double draw_get_alpha();
void draw_set_blend_mode(int mode);
void draw_set_blend_mode_ext(int src, int dest);
void draw_clear(int32_t c);
void draw_clear_alpha(int32_t c, double a);

//---- Display, synchronisation, screen capture ------------------------------
int display_get_width();
int display_get_height();
int display_get_colordepth();
int display_get_frequency();
// A request succeeds for the current mode and for the modes the screen
// offers, which it then takes while the window is in full screen.
int display_set_size(int w, int h);
int display_set_colordepth(int d);
int display_set_frequency(int f);
int display_set_all(int w, int h, int frequency, int coldepth);
int display_test_all(int w, int h, int frequency, int coldepth);
void display_reset(double aa);
// The multisample levels the device supports (bits 2, 4, 8, 16); our back
// buffer is never multisampled, so none.
int GR_D3D_Multisample_Levels();
bool GR_D3D_Reset_Requested();
void GR_D3D_Clear_Reset_Request();
int display_mouse_get_x();
int display_mouse_get_y();
void display_mouse_set(int x, int y);
void set_synchronization(bool b);
void screen_refresh();
void screen_wait_vsync();
// Null on success, else the error text for the run-time error routine.
const char* screen_save(const std::string& fname);
// Writes a PNG file when the name ends in .png (any case), else a BMP file;
// write errors are ignored.
void GR_Save_Bitmap(const TBitmap32& bmp, const std::string& fname);
const char* screen_save_part(const std::string& fname, int x, int y, int w, int h);
