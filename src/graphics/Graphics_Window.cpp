// Graphics_Window: the game window, the region and the view mapping.
//
// [SECTION] Window state
// [SECTION] Region placement and painting
// [SECTION] Coordinate mapping
// [SECTION] Script functions
#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <cmath>

#include "core/Graphics_Color.h"
#include "platform/Device.h"
#include "platform/Window.h"

namespace {

//---- [SECTION] Window state ------------------------------------------------------

struct RWindowState {
    platform::Window* window = nullptr;
    bool show_border = true, show_icons = true, full_screen = false, sizeable = false, stayontop = false;
    // The client rectangle remembered while not in full screen.
    platform::RWindowRect client{0, 0, 8, 8};
    int region_w = 8, region_h = 8;
    double region_scale = 1;
    bool updating = false;  // applying the state: resize events are ours
    bool show_cursor = true;
    int cursor = 0;
    int32_t color = 0xFFFFFF;
    std::string caption;
    std::string app_title;
};

RWindowState g_win;
RViewMapping g_map[kViewMappings];

// std::nearbyint uses the current rounding mode; under the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int RoundNear(double v) {
    return int(std::nearbyint(v));
}

// Integer division rounding toward zero, as the window code divides.
int Half(int v) {
    // A region wider than the client by 3 gives Half(-3) = -1, so the centring offsets can be
    // negative.
    return v / 2;
}

// Headless, this is a default-constructed mode, and window_center and window_default centre
// against it.
platform::RDisplayMode Desktop() {
    return g_win.window ? g_win.window->DesktopMode() : platform::RDisplayMode{};
}

// Records the live client rectangle only in windowed mode and not while Apply runs. The stored
// rectangle therefore stays the last windowed one through full screen, and the sizes Apply passes
// through do not overwrite it.
void Remember() {
    if (!g_win.window || g_win.full_screen || g_win.updating) return;
    g_win.client = g_win.window->GetClientRect();
}

// The band colour is always sent fully opaque (alpha 1.0).
void ApplyBand() {
    if (platform::Device* d = GR_Device()) d->SetBandColor(GR_Color_ARGB(g_win.color, 1.0));
}

// At a fixed scale the client cannot shrink below the scaled region, e.g. region 320 x 240 at
// scale 2 gives a minimum of 640 x 480. Stretch and fit modes allow 1 x 1.
void ApplyMinimumSize() {
    if (!g_win.window) return;
    if (g_win.region_scale > 0) {
        g_win.window->SetMinimumClientSize(RoundNear(g_win.region_w * g_win.region_scale),
                                           RoundNear(g_win.region_h * g_win.region_scale));
    } else {
        g_win.window->SetMinimumClientSize(1, 1);
    }
}

// Entering full screen drops the border before switching. Leaving switches back first, then
// restores the border and the remembered rectangle, so both apply to the windowed window. The
// updating flag tells OnResized that the resizes these calls cause are not the player's.
void Apply() {
    if (!g_win.window) return;
    g_win.updating = true;
    if (g_win.full_screen) {
        g_win.window->SetBorder({false, false, false});
        g_win.window->SetFullscreen(true);
    } else {
        g_win.window->SetFullscreen(false);
        g_win.window->SetBorder({g_win.show_border, g_win.sizeable, g_win.show_icons});
        g_win.window->SetClientRect(g_win.client);
    }
    g_win.window->SetStayOnTop(g_win.stayontop);
    ApplyMinimumSize();
    g_win.updating = false;
}

// The resize handler: a client rectangle the player made is remembered.
void OnResized() {
    // Ignoring updates during Apply and in full screen keeps g_win.client the player's last
    // windowed rectangle.
    if (g_win.updating || g_win.full_screen || !g_win.window) return;
    g_win.client = g_win.window->GetClientRect();
}

// The client size the region needs at a fixed scale.
void ScaledRegionSize(int& w, int& h) {
    // Region 320 x 240 at scale 1.5 gives 480 x 360.
    w = RoundNear(g_win.region_w * g_win.region_scale);
    h = RoundNear(g_win.region_h * g_win.region_scale);
}

// In full screen Apply does not set the client rectangle, so the new rectangle is only stored
// until full screen is left.
void SetClient(int x, int y, int w, int h) {
    Remember();
    g_win.client = {x, y, w, h};
    Apply();
}

}  // namespace

void Window_Attach(platform::Window* window, const RWindowSettings& settings) {
    // The old window's callbacks are removed before the state is reset, so it can no longer write
    // into the new state.
    if (g_win.window) g_win.window->SetHandlers(nullptr, nullptr);
    // The reset puts the region back to 8 x 8 and makes all 32 view mappings inactive.
    g_win = RWindowState();
    for (RViewMapping& m : g_map) m = RViewMapping();
    g_win.window = window;
    if (!window) {
        GR_D3D_Set_Region_Rect_Source(nullptr);
        return;
    }
    g_win.region_scale = settings.region_scale;
    g_win.sizeable = settings.sizeable;
    g_win.stayontop = settings.stayontop;
    g_win.color = settings.color;
    g_win.show_border = settings.show_border;
    g_win.show_icons = settings.show_icons;
    g_win.full_screen = settings.full_screen;
    // Starting from the window's current rectangle lets the windowed Apply keep its position and
    // size.
    g_win.client = window->GetClientRect();
    // Handlers are installed before Apply; the updating flag makes OnResized ignore the resizes
    // Apply causes.
    window->SetHandlers(Window_Paint, OnResized);
    GR_D3D_Set_Region_Rect_Source(Window_Region_Rect);
    Apply();
}

//---- [SECTION] Region placement and painting ------------------------------------------

RRegionRect Window_Region_Rect() {
    if (!g_win.window) return {0, 0, g_win.region_w, g_win.region_h};
    int cw = 0, ch = 0;
    g_win.window->ClientSize(cw, ch);
    // Stretch mode: the region fills the whole client area.
    if (g_win.region_scale == 0) return {0, 0, cw, ch};
    double s = g_win.region_scale;
    // Fit mode, e.g. client 1000 x 600 and region 320 x 240: min(3.125, 2.5) = 2.5, giving 800 x
    // 600 at (100, 0).
    if (s < 0) s = std::min(double(cw) / g_win.region_w, double(ch) / g_win.region_h);
    const int w = RoundNear(g_win.region_w * s), h = RoundNear(g_win.region_h * s);
    return {Half(cw - w), Half(ch - h), w, h};
}

void Window_Paint() {
    // The band colour is set before the refresh so the bands are drawn with it.
    ApplyBand();
    GR_D3D_Refresh();
}

//---- [SECTION] Coordinate mapping -------------------------------------------------

namespace {
// The scale Window_Region_Rect uses; 0 for stretching.
double MappingScale(int cw, int ch) {
    // A region_scale of 0 is returned as is; both callers handle stretching before they use this
    // value.
    if (g_win.region_scale >= 0) return g_win.region_scale;
    return std::min(double(cw) / g_win.region_w, double(ch) / g_win.region_h);
}
}  // namespace

void Window_To_Region(int mx, int my, int& x, int& y) {
    // Headless, the remembered rectangle stands in for the window.
    const platform::RWindowRect c = g_win.window ? g_win.window->GetClientRect() : g_win.client;
    const int a = mx - c.x, b = my - c.y;
    if (g_win.region_scale == 0) {
        // Stretch mode scales each axis separately, e.g. client width 640, region width 320, a =
        // 100 gives x = 50.
        x = RoundNear(double(a) * g_win.region_w / std::max(c.w, 1));
        y = RoundNear(double(b) * g_win.region_h / std::max(c.h, 1));
        return;
    }
    const double s = MappingScale(c.w, c.h);
    // A zero-size client in fit mode gives scale 0. Both outputs are then 0 rather than dividing
    // by it.
    if (s == 0) {
        x = y = 0;
        return;
    }
    // Client 1000 x 600, region 320 x 240, fit scale 2.5: ox = Half(1000 - 800) = 100, so a = 350
    // maps to x = (350 - 100) / 2.5 = 100.
    const int ox = Half(c.w - RoundNear(g_win.region_w * s)), oy = Half(c.h - RoundNear(g_win.region_h * s));
    x = RoundNear((a - ox) / s);
    y = RoundNear((b - oy) / s);
}

void Region_To_Window(int x, int y, int& mx, int& my) {
    const platform::RWindowRect c = g_win.window ? g_win.window->GetClientRect() : g_win.client;
    const int cw = std::max(c.w, 1), ch = std::max(c.h, 1);
    if (g_win.region_scale == 0) {
        mx = c.x + RoundNear(double(x) * cw / g_win.region_w);
        my = c.y + RoundNear(double(y) * ch / g_win.region_h);
        return;
    }
    const double s = MappingScale(cw, ch);
    // With the same numbers, x = 100 gives 500 + 250 - 400 = 350, the inverse of the example in
    // Window_To_Region.
    mx = c.x + Half(cw) + RoundNear(x * s) - Half(RoundNear(g_win.region_w * s));
    my = c.y + Half(ch) + RoundNear(y * s) - Half(RoundNear(g_win.region_h * s));
}

namespace {
bool Usable(const RViewMapping& m) {
    // A zero port or view size would divide by zero in MapThrough.
    return m.active && m.wport != 0 && m.hport != 0 && m.wview != 0 && m.hview != 0;
}

// One direction of the mapping: (x, y) relative to `from` rectangle into `to`.
void MapThrough(double fx, double fy, double fw, double fh, double tx, double ty, double tw, double th,
                double angle, double x, double y, int& rx, int& ry) {
    // The offset within `from` is scaled to `to`'s size.
    double dx = (x - fx) * tw / fw, dy = (y - fy) * th / fh;
    // Angles are in degrees; anything under 0.01 counts as no rotation.
    if (std::fabs(angle) < 0.01) {
        rx = RoundNear(dx + tx);
        ry = RoundNear(dy + ty);
        return;
    }
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    // With a rotation, the point turns about the centre of the target rectangle.
    dx -= tw / 2;
    dy -= th / 2;
    rx = RoundNear(c * dx + tw / 2 + tx + s * dy);
    ry = RoundNear(th / 2 + ty - dx * s + dy * c);
}
}  // namespace

void Region_To_Room(int view, int x, int y, int& rx, int& ry) {
    rx = x;
    ry = y;
    // If the entry is out of range or unusable, the point passes through unchanged.
    if (view < 0 || view >= kViewMappings || !Usable(g_map[view])) return;
    const RViewMapping& m = g_map[view];
    // The negated angle makes this the inverse rotation of Room_To_Region.
    MapThrough(m.xport, m.yport, m.wport, m.hport, m.xview, m.yview, m.wview, m.hview, -m.angle, x, y, rx,
               ry);
}

void Room_To_Region(int view, double x, double y, int& rx, int& ry) {
    rx = RoundNear(x);
    ry = RoundNear(y);
    if (view < 0 || view >= kViewMappings || !Usable(g_map[view])) return;
    const RViewMapping& m = g_map[view];
    MapThrough(m.xview, m.yview, m.wview, m.hview, m.xport, m.yport, m.wport, m.hport, m.angle, x, y, rx, ry);
}

void Window_Mouse_Region(int& x, int& y) {
    int mx = 0, my = 0;
    if (g_win.window) g_win.window->GetMouseGlobal(mx, my);
    Window_To_Region(mx, my, x, y);
}

void Window_Mouse_Room(int& x, int& y) {
    int px = 0, py = 0;
    Window_Mouse_Region(px, py);
    Region_Point_Room(px, py, x, y);
}

void Region_Point_Room(int px, int py, int& x, int& y) {
    x = px;
    y = py;
    // Entries are scanned from the highest index down, so the last active entry whose view holds
    // the mapped point wins. If none holds it, the result stays mapped through the lowest active
    // entry. With no active entry it stays the region point.
    for (int v = kViewMappings - 1; v >= 0; --v) {
        const RViewMapping& m = g_map[v];
        if (!m.active) continue;
        Region_To_Room(v, px, py, x, y);
        // The view bounds are half-open, so a point on the right or bottom edge falls outside.
        if (m.xview <= x && x < m.xview + m.wview && m.yview <= y && y < m.yview + m.hview) return;
    }
}

RViewMapping& View_Mapping(int entry) {
    // Out-of-range entries are clamped, e.g. -5 uses entry 0 and 40 uses entry 31.
    return g_map[std::clamp(entry, 0, kViewMappings - 1)];
}

void View_Mapping_Clear() {
    // Only entries 0-7 are cleared; entries 8-31 keep their state.
    for (int i = 0; i < 8; ++i) g_map[i].active = false;  // the room's views
}

//---- [SECTION] Script functions ---------------------------------------------------

void window_set_visible(bool b) {
    if (!g_win.window) return;
    g_win.window->SetVisible(b);
    Remember();
}
bool window_get_visible() {
    return g_win.window && g_win.window->Visible();
}

void window_set_fullscreen(bool b) {
    // An unchanged value returns early, so no Apply and no resize follow.
    if (b == g_win.full_screen) return;
    // Recording before switching keeps the windowed rectangle to return to.
    Remember();
    g_win.full_screen = b;
    Apply();
}
bool window_get_fullscreen() {
    return g_win.full_screen;
}
void Window_Toggle_Fullscreen() {
    window_set_fullscreen(!g_win.full_screen);
}

void window_set_showborder(bool b) {
    Remember();
    g_win.show_border = b;
    Apply();
}
bool window_get_showborder() {
    return g_win.show_border;
}
void window_set_showicons(bool b) {
    Remember();
    g_win.show_icons = b;
    Apply();
}
bool window_get_showicons() {
    return g_win.show_icons;
}
void window_set_sizeable(bool b) {
    Remember();
    g_win.sizeable = b;
    Apply();
}
bool window_get_sizeable() {
    return g_win.sizeable;
}
void window_set_stayontop(bool b) {
    // Set directly rather than through Apply, so changing it causes no resize.
    g_win.stayontop = b;
    if (g_win.window) g_win.window->SetStayOnTop(b);
}
bool window_get_stayontop() {
    return g_win.stayontop;
}

void window_set_caption(const std::string& s) {
    if (s == g_win.caption) return;  // set on every room draw: only changes reach the window
    g_win.caption = s;
    if (g_win.window) g_win.window->SetCaption(s);
}
std::string window_get_caption() {
    return g_win.caption;
}
uint64_t window_handle() {
    return g_win.window ? g_win.window->SystemHandle() : 0;
}
void Application_Set_Title(const std::string& s) {
    g_win.app_title = s;
    if (g_win.window) g_win.window->SetApplicationTitle(s);
}
std::string Application_Title() {
    return g_win.app_title;
}

void window_set_cursor(int cur) {
    g_win.cursor = cur;
    // Cursor -1 means no cursor.
    g_win.show_cursor = cur != -1;
    if (g_win.window) g_win.window->SetCursor(cur);
}
int window_get_cursor() {
    return g_win.cursor;
}
void Window_Game_Start_Cursor(bool show) {
    window_set_cursor(show ? 0 : -1);
}

void window_set_color(int32_t col) {
    g_win.color = col;
    ApplyBand();
}
int32_t window_get_color() {
    return g_win.color;
}

void window_set_position(int x, int y) {
    // Remember first, so only the position changes and the current size is kept.
    Remember();
    SetClient(x, y, g_win.client.w, g_win.client.h);
}

void window_set_rectangle(int x, int y, int w, int h) {
    // At a fixed scale the requested size is replaced, e.g. region 320 x 240 at scale 2 always
    // gives 640 x 480.
    if (g_win.region_scale > 0) ScaledRegionSize(w, h);
    SetClient(x, y, w, h);
}

void window_set_size(int w, int h) {
    Remember();
    window_set_rectangle(g_win.client.x, g_win.client.y, w, h);
}

void window_center() {
    Remember();
    const platform::RDisplayMode d = Desktop();
    // Desktop 1920 x 1080 and client 640 x 480 give (640, 300).
    SetClient(Half(d.width - g_win.client.w), Half(d.height - g_win.client.h), g_win.client.w,
              g_win.client.h);
}

void window_default() {
    int w = g_win.region_w, h = g_win.region_h;
    if (g_win.region_scale > 0) ScaledRegionSize(w, h);
    const platform::RDisplayMode d = Desktop();
    window_set_rectangle(Half(d.width - w), Half(d.height - h), w, h);
}

int window_get_x() {
    return g_win.window ? g_win.window->GetClientRect().x : 0;
}
int window_get_y() {
    return g_win.window ? g_win.window->GetClientRect().y : 0;
}
int window_get_width() {
    return g_win.window ? g_win.window->GetClientRect().w : 0;
}
int window_get_height() {
    return g_win.window ? g_win.window->GetClientRect().h : 0;
}

namespace {
// The client size follows a fixed region scale: exactly, or only growing.
void FitWindowToRegion(bool adaptwindow) {
    // Headless with a fixed scale, this takes the else branch, and ApplyMinimumSize does nothing
    // without a window.
    if (g_win.region_scale > 0 && g_win.window) {
        int w = 0, h = 0;
        ScaledRegionSize(w, h);
        Remember();
        if (!adaptwindow) {
            // Grow-only: client 800 x 600 needing 640 x 480 stays 800 x 600.
            w = std::max(w, g_win.client.w);
            h = std::max(h, g_win.client.h);
        }
        SetClient(g_win.client.x, g_win.client.y, w, h);
    } else {
        ApplyMinimumSize();
    }
    Window_Paint();
}
}  // namespace

void window_set_region_size(int w, int h, bool adaptwindow) {
    // A non-positive value keeps that dimension as it is.
    if (w > 0) g_win.region_w = w;
    if (h > 0) g_win.region_h = h;
    FitWindowToRegion(adaptwindow);
}
int window_get_region_width() {
    return g_win.region_w;
}
int window_get_region_height() {
    return g_win.region_h;
}
void window_set_region_scale(double scale, bool adaptwindow) {
    g_win.region_scale = scale;
    FitWindowToRegion(adaptwindow);
}
double window_get_region_scale() {
    return g_win.region_scale;
}

int window_mouse_get_x() {
    int mx = 0, my = 0;
    if (g_win.window) g_win.window->GetMouseGlobal(mx, my);
    // The result is relative to the client origin; headless it is 0 - 0.
    return mx - window_get_x();
}
int window_mouse_get_y() {
    int mx = 0, my = 0;
    if (g_win.window) g_win.window->GetMouseGlobal(mx, my);
    return my - window_get_y();
}
void window_mouse_set(int x, int y) {
    if (g_win.window) g_win.window->SetMouseGlobal(window_get_x() + x, window_get_y() + y);
}

namespace {
void MouseThroughView(int id, int& x, int& y) {
    int px = 0, py = 0;
    Window_Mouse_Region(px, py);
    Region_To_Room(id, px, py, x, y);
}

void PutMouseAtRegion(int x, int y) {
    int mx = 0, my = 0;
    Region_To_Window(x, y, mx, my);
    if (g_win.window) g_win.window->SetMouseGlobal(mx, my);
}
}  // namespace

int window_view_mouse_get_x(int id) {
    int x = 0, y = 0;
    MouseThroughView(id, x, y);
    return x;
}
int window_view_mouse_get_y(int id) {
    int x = 0, y = 0;
    MouseThroughView(id, x, y);
    return y;
}
void window_view_mouse_set(int id, int x, int y) {
    // If the entry is not active, the mouse is left where it is.
    if (id < 0 || id >= kViewMappings || !g_map[id].active) return;
    int rx = 0, ry = 0;
    Room_To_Region(id, x, y, rx, ry);
    PutMouseAtRegion(rx, ry);
}
int window_views_mouse_get_x() {
    int x = 0, y = 0;
    Window_Mouse_Room(x, y);
    return x;
}
int window_views_mouse_get_y() {
    int x = 0, y = 0;
    Window_Mouse_Room(x, y);
    return y;
}
void window_views_mouse_set(int x, int y) {
    // The lowest active entry is used; with none active, the room point is used as a region point.
    for (int v = 0; v < kViewMappings; ++v) {
        if (!g_map[v].active) continue;
        int rx = 0, ry = 0;
        Room_To_Region(v, x, y, rx, ry);
        PutMouseAtRegion(rx, ry);
        return;
    }
    PutMouseAtRegion(x, y);
}

namespace {
int g_view_current = 0;
}  // namespace

int Room_View_Current() {
    return g_view_current;
}
void Room_Set_View_Current(int view) {
    g_view_current = view;
}

int32_t draw_getpixel(int x, int y) {
    int rx = 0, ry = 0;
    // (x, y) are room coordinates mapped through the view being drawn into region pixels.
    Room_To_Region(Room_View_Current(), x, y, rx, ry);
    return GR_D3D_Get_Pixel(rx, ry);
}
