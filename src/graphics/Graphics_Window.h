// Graphics_Window: the game window, the region and the view mapping.
//
// The region is the picture the renderer draws (region_w x region_h, the
// renderer's screen size). The window management places it in the window's
// client area (stretched, scaled or fixed-scale and centred), keeps the window
// state (border, sizeable, full screen, caption, cursor, colour) and maps
// coordinates between the desktop, the region and the room through the views.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/Graphics_Main.h"

namespace platform {
class Window;
}

// The window settings that graphics start-up applies.
struct RWindowSettings {
    double region_scale = 1;  // 0 stretch, < 0 keep the aspect ratio, > 0 fixed
    bool sizeable = false;
    bool stayontop = false;
    int32_t color = 0xFFFFFF;
    bool show_border = true;
    bool show_icons = true;
    bool full_screen = false;
};

// One row of the view mapping table (entries 0-7 mirror the room's views).
struct RViewMapping {
    bool active = false;
    double xview = 0, yview = 0, wview = 0, hview = 0;
    double xport = 0, yport = 0, wport = 0, hport = 0;
    double angle = 0;
};
constexpr int kViewMappings = 32;

// Attaches the management to `window` with region 8 x 8 and the settings, and
// makes the renderer present through Window_Region_Rect. Null detaches.
void Window_Attach(platform::Window* window, const RWindowSettings& settings);
RRegionRect Window_Region_Rect();
// Paints the window: bands in the window colour, then the region again.
void Window_Paint();

// Desktop <-> region, region <-> room through mapping entry `view`.
void Window_To_Region(int mx, int my, int& x, int& y);
void Region_To_Window(int x, int y, int& mx, int& my);
void Region_To_Room(int view, int x, int y, int& rx, int& ry);
void Room_To_Region(int view, double x, double y, int& rx, int& ry);
// The view being drawn (0 outside drawing); the room draw sets it.
int Room_View_Current();
void Room_Set_View_Current(int view);
// The mouse in room coordinates through the views (region position without views).
void Window_Mouse_Room(int& x, int& y);
// The mouse in region coordinates, and a region point in room coordinates
// through the view whose port holds it (the last active one that does).
void Window_Mouse_Region(int& x, int& y);
void Region_Point_Room(int px, int py, int& x, int& y);

RViewMapping& View_Mapping(int entry);  // entry 0..31
void View_Mapping_Clear();

//---- Script functions ----------------------------------------------------------
void window_set_visible(bool b);
bool window_get_visible();
void window_set_fullscreen(bool b);
bool window_get_fullscreen();
void window_set_showborder(bool b);
bool window_get_showborder();
void window_set_showicons(bool b);
bool window_get_showicons();
void window_set_sizeable(bool b);
bool window_get_sizeable();
void window_set_stayontop(bool b);
bool window_get_stayontop();
void window_set_caption(const std::string& s);
std::string window_get_caption();
// The window system's handle of the game window (0 headless).
uint64_t window_handle();
// The application's title (set_application_title); "" until set.
void Application_Set_Title(const std::string& s);
std::string Application_Title();
void window_set_cursor(int cur);
int window_get_cursor();
void window_set_color(int32_t col);
int32_t window_get_color();
void window_set_position(int x, int y);
void window_set_size(int w, int h);
void window_set_rectangle(int x, int y, int w, int h);
void window_center();
void window_default();
int window_get_x();
int window_get_y();
int window_get_width();
int window_get_height();
void window_set_region_size(int w, int h, bool adaptwindow);
int window_get_region_width();
int window_get_region_height();
void window_set_region_scale(double scale, bool adaptwindow);
double window_get_region_scale();
int window_mouse_get_x();
int window_mouse_get_y();
void window_mouse_set(int x, int y);
int window_view_mouse_get_x(int id);
int window_view_mouse_get_y(int id);
void window_view_mouse_set(int id, int x, int y);
int window_views_mouse_get_x();
int window_views_mouse_get_y();
void window_views_mouse_set(int x, int y);
// draw_getpixel: (x, y) in the room through the view being drawn.
int32_t draw_getpixel(int x, int y);

// The game start's cursor: the default arrow when shown, else none.
void Window_Game_Start_Cursor(bool show);
// F4.
void Window_Toggle_Fullscreen();
