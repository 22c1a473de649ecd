// Graphics_Main: the renderer core on platform::Device.
//
// [SECTION] Device record and settings
// [SECTION] Device and frame
// [SECTION] Render settings
// [SECTION] Drawing state
// [SECTION] Display, synchronisation, screen capture
#include "graphics/Graphics_Main.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "core/BM32_Bitmap.h"
#include "core/Graphics_Color.h"
#include "graphics/Graphics_Batch.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Matrix.h"
#include "platform/Window.h"

namespace {

//---- [SECTION] Device record and settings ----------------------------------

constexpr int kSwapCopy = 3;
constexpr int kSwapDiscard = 1;

// Holds the single device and window that every function here works on. The screen size is the
// part of the back buffer that is drawn and shown. Sync chooses the swap interval in Present. The
// antialiasing level and swap effect come from display_reset.
struct RDeviceRecord {
    platform::Window* window = nullptr;
    std::unique_ptr<platform::Device> device;
    int screen_w = 640, screen_h = 480;
    bool sync = false;
    int swap_interval = -1;  // what the context has now
    int aa_level = 0;
    int swap_effect = kSwapCopy;
    // Set by display_reset. GR_D3D_End_Frame clears it and resets after the next presentation, so
    // a request never cuts into a frame.
    bool reset_requested = false;
};

RDeviceRecord g_dev;
RRenderSettings g_set;
bool g_device_repeat = false;  // the addressing now on the device
// Stays 0 in 2D mode. In 3D it is clamped to ±16000 by GR_Set_Depth.
double g_depth = 0;
// Kept as ARGB, with the alpha byte always derived from g_draw_alpha. The default is opaque black.
uint32_t g_draw_color = 0xFF000000;
double g_draw_alpha = 1;
// When set, it supplies the window region that the screen is presented into. When unset, the
// region is the whole screen at 1:1.
std::function<RRegionRect()> g_region_source;
// The message from the last failed GR_D3D_Init. Each init clears it first.
std::string g_error;

// The device state that follows from the settings. Depth test and alpha test
// belong to hidden-surface removal, which only 3D mode switches on.
void ApplyDeviceState() {
    if (!g_dev.device) return;
    platform::RRenderState s;
    s.blend_src = g_set.blend_src;
    s.blend_dest = g_set.blend_dest;
    s.linear = g_set.interpolation;
    s.texture_blending = g_set.texture_blending;
    s.repeat = g_device_repeat;
    s.culling = g_set.culling;
    s.flat = !g_set.shading;
    // A hidden setting made in 2D mode is stored but has no effect until 3D mode is switched on.
    s.depth_test = g_set.mode_3d && g_set.hidden;
    s.alpha_test = s.depth_test;
    s.fog = g_set.fog_enabled;
    s.fog_color = GR_Color_ARGB(g_set.fog_color, 1);
    s.fog_start = g_set.fog_start;
    s.fog_end = g_set.fog_end;
    s.alpha_blend = g_set.alpha_blend;
    s.depth_write = g_set.zwrite;
    s.lighting = g_set.lighting;
    // The mask drops the alpha byte, so only the ambient light's RGB reaches the device.
    s.ambient = GR_Color_ARGB(g_set.ambient, 1) & 0xFFFFFF;
    g_dev.device->SetState(s);
}

// Every setter: flush what was drawn under the old state, change, re-apply.
template <typename F>
void ChangeState(F change) {
    // Flushing first draws the queued vertices under the state they were batched with. Without it,
    // earlier drawing would pick up the new blend, fog or depth settings.
    GR_Batch_Flush();
    change();
    ApplyDeviceState();
}

// Games call the setters around every draw: one that changes nothing keeps
// the batch and the device as they are.
template <typename T>
void ChangeSetting(T& field, T value) {
    // Example: calling GR_Set_Culling(true) twice leaves the second call without any flush or
    // device call.
    if (field != value) ChangeState([&] { field = value; });
}

}  // namespace

//---- [SECTION] Device and frame --------------------------------------------

platform::Device* GR_Device() {
    return g_dev.device.get();
}
platform::Window* GR_Window() {
    return g_dev.window;
}
const std::string& GR_D3D_Last_Error() {
    return g_error;
}

// Any earlier device is freed first, so calling this again is allowed. On failure it returns
// false, g_error says why, and no device is kept.
bool GR_D3D_Init(platform::Window& window, int width, int height, int flags) {
    GR_D3D_Free();
    g_error.clear();
    g_dev.sync = (flags & kGraphicsFlagSync) != 0;
    const platform::RDisplayMode desktop = window.DesktopMode();
    // Example: a request for 1920 on a 1280-wide desktop gives 1280, and a request for 0 gives 1.
    g_dev.screen_w = std::max(1, std::min(width, desktop.width));
    g_dev.screen_h = std::max(1, std::min(height, desktop.height));
    if (desktop.bits != 16 && desktop.bits != 32) {
        g_error =
            "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in "
            "your "
            "display properties and run again.";
        return false;
    }
    std::string why;
    // The back buffer has the desktop's size; only the region is drawn and shown.
    g_dev.device = platform::Device::Create(window, desktop.width, desktop.height, why);
    if (!g_dev.device) {
        g_error =
            "D3D.CreateDevice() Error: Please check that your graphics card meets the minimum requirements "
            "and that "
            "your drivers are up-to-date. If your graphics card has little memory, try switching your "
            "computer to a "
            "lower resolution. (Error: " +
            why + ")";
        return false;
    }
    // The window is stored only after the device exists. A failed init leaves it unset, and
    // GR_Window then gives null.
    g_dev.window = &window;
    g_dev.aa_level = 0;
    g_dev.swap_effect = kSwapCopy;
    // A value of -1 matches neither 0 nor 1, so the first Present always sets the interval.
    g_dev.swap_interval = -1;
    // Clears colour to 0 and depth to 1 (the far end) so the first frame starts from an empty
    // buffer.
    g_dev.device->Clear(true, 0, true, 1.0f);
    GR_D3D_Set_Viewport(0, 0, g_dev.screen_w, g_dev.screen_h);
    GR_D3D_Set_Projection(0, 0, g_dev.screen_w, g_dev.screen_h, 0);
    GR_Texture_Init();
    // Forces alpha blending on and pushes the whole settings record to the new device.
    GR_D3D_Apply_Settings();
    return true;
}

// Queued vertices are discarded, not drawn, because the device is about to go. Surfaces and
// textures are released while the device still exists.
void GR_D3D_Free() {
    if (!g_dev.device) return;
    GR_Batch_Discard();
    Surface_Free_All();
    GR_Texture_Init();
    g_dev.device.reset();
    g_dev.window = nullptr;
}

// The antialiasing level that display_reset chose is dropped back to 0 here, together with the
// copy swap effect. Because the device is kept, the render settings are re-applied rather than
// rebuilt.
bool GR_D3D_Reset() {
    if (!g_dev.device) return false;
    GR_Batch_Flush();
    // No multisampled back buffer here: every level counts as unsupported.
    if (g_dev.aa_level != 0) {
        g_dev.aa_level = 0;
        g_dev.swap_effect = kSwapCopy;
    }
    // An OpenGL context is never lost; textures and the back buffer survive.
    // Surfaces do not: games expect to make them again after a reset.
    Surface_Free_All();
    g_dev.device->Clear(true, 0, true, 1.0f);
    GR_D3D_Apply_Settings();
    return true;
}

// Uses the same clamping as GR_D3D_Init. An unchanged size returns without touching the viewport
// or projection. The back buffer keeps the desktop size; only the part that is drawn changes.
void GR_D3D_Set_Size(int width, int height) {
    if (!g_dev.device) return;
    const platform::RDisplayMode desktop = g_dev.window->DesktopMode();
    width = std::max(1, std::min(width, desktop.width));
    height = std::max(1, std::min(height, desktop.height));
    if (width == g_dev.screen_w && height == g_dev.screen_h) return;
    g_dev.screen_w = width;
    g_dev.screen_h = height;
    GR_D3D_Set_Viewport(0, 0, width, height);
    GR_D3D_Set_Projection(0, 0, width, height, 0);
}

void GR_D3D_Get_Size(int& width, int& height) {
    width = g_dev.screen_w;
    height = g_dev.screen_h;
}

void GR_D3D_Set_Viewport(int x, int y, int w, int h) {
    if (!g_dev.device) return;
    // The flush lets queued vertices land in the old viewport.
    GR_Batch_Flush();
    g_dev.device->SetViewport(x, y, w, h);
}

void GR_D3D_Set_Projection(double x, double y, double w, double h, double angle) {
    // Perspective applies only when 3D mode and the perspective setting are both on. In every
    // other case the camera is orthographic.
    GR_D3D_Set_Projection_Kind(x, y, w, h, angle, g_set.mode_3d && g_set.perspective);
}

void GR_D3D_Set_Projection_Kind(double x, double y, double w, double h, double angle, bool perspective) {
    if (!g_dev.device) return;
    GR_Batch_Flush();
    using platform::RMatrix;
    // The angle is negated, so the up vector is (sin(-angle), cos(-angle)). Example: an angle of
    // 90 gives an up of (-1, 0, 0).
    const double a = -angle * M_PI / 180.0;
    const platform::RVector3 up{float(std::sin(a)), float(std::cos(a)), 0};
    const float cx = float(x + w / 2), cy = float(y + h / 2);
    RMatrix view, proj;
    if (perspective) {
        // With a unit-wide view at distance 1, an eye at distance w sees exactly w × h at z = 0.
        // Example: w=640 and h=480 put the eye at z=-640 and frame 640×480.
        view = RMatrix::LookAtLH({cx, cy, float(-w)}, {cx, cy, 0}, up);
        proj = RMatrix::PerspectiveLH(1, float(h / w), 1, 32000);
    } else {
        // An eye at -16000 with a far plane of 32000 covers depths from -16000 to 16000, the range
        // GR_Set_Depth clamps to. The negative height mirrors the vertical axis.
        view = RMatrix::LookAtLH({cx, cy, -16000}, {cx, cy, 0}, up);
        proj = RMatrix::OrthoLH(float(w), float(-h), 1, 32000);
    }
    // The world transform is the game's own (3D transforms) and stays.
    g_dev.device->SetView(view);
    g_dev.device->SetProjection(proj);
}

bool GR_D3D_Start_Frame() {
    return g_dev.device != nullptr;
}

namespace {
// Flushes, changes the swap interval only when sync has changed, then shows the screen-sized part
// of the back buffer in the region. Example: a 640×480 screen in a 1280×960 region is scaled.
bool Present() {
    GR_Batch_Flush();
    const int interval = g_dev.sync ? 1 : 0;
    if (interval != g_dev.swap_interval) {
        g_dev.device->SetSwapInterval(interval);
        g_dev.swap_interval = interval;
    }
    const RRegionRect r = GR_D3D_Region_Rect();
    // Scaling smooths only with interpolation on: pixel art stays sharp otherwise.
    const bool scaled = r.width != g_dev.screen_w || r.height != g_dev.screen_h;
    return g_dev.device->Present(0, 0, g_dev.screen_w, g_dev.screen_h, r.left, r.top, r.width, r.height,
                                 scaled && g_set.interpolation);
}
}  // namespace

// A reset display_reset asked for comes after the next presentation.
bool GR_D3D_End_Frame() {
    if (!g_dev.device) return false;
    // A failed presentation also leads to a reset. The result is then that of GR_D3D_Reset.
    if (!Present() || g_dev.reset_requested) {
        g_dev.reset_requested = false;
        return GR_D3D_Reset();
    }
    return true;
}

bool GR_D3D_Refresh() {
    if (!g_dev.device) return false;
    // The result of the presentation is ignored here, and a pending reset request is not acted on.
    Present();
    return true;
}

RRegionRect GR_D3D_Region_Rect() {
    if (g_region_source) return g_region_source();
    return {0, 0, g_dev.screen_w, g_dev.screen_h};
}

void GR_D3D_Set_Region_Rect_Source(std::function<RRegionRect()> source) {
    g_region_source = std::move(source);
}

// The rectangle is clamped to the screen. Example: x=600 and w=100 on a 640-wide screen give w=40.
// It returns null for an empty rectangle, when there is no device, or when the read fails.
std::unique_ptr<TBitmap32> GR_D3D_Capture(int x, int y, int w, int h) {
    if (!g_dev.device) return nullptr;
    GR_Batch_Flush();
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = std::min(w, g_dev.screen_w - x);
    h = std::min(h, g_dev.screen_h - y);
    if (w <= 0 || h <= 0) return nullptr;
    auto bmp = std::make_unique<TBitmap32>(w, h);
    if (!g_dev.device->ReadPixels(x, y, w, h, bmp->Pixels())) return nullptr;
    // The back buffer is X8R8G8B8 to the game: its fourth byte is no alpha.
    BM32_Make_Opaque(bmp.get());
    return bmp;
}

int32_t GR_D3D_Get_Pixel(int x, int y) {
    auto bmp = GR_D3D_Capture(x, y, 1, 1);
    // Gives 0 off-screen or when there is no device, the same value as black.
    return bmp ? GR_Color_From_ARGB(bmp->Pixels()[0]) : 0;
}

void GR_D3D_Wait_Vsync() {
    if (!g_dev.device) return;
    // OpenGL offers no vertical-blank event; wait for the next refresh tick.
    const int hz = std::max(1, g_dev.window->DesktopMode().frequency);
    // Example: at 60 Hz the period is 16666 µs. At a clock of 1000000 µs the remainder is 40, so
    // it sleeps 16626. A reported frequency of 0 becomes 1 Hz, which gives a one-second period.
    const int64_t period = 1000000 / hz;
    platform::ClockSleep(period - platform::ClockMicroseconds() % period);
}

void GR_D3D_Apply_Settings() {
    // Goes through ChangeState, not ChangeSetting, so the flush and full re-apply happen even when
    // blending is already on.
    ChangeState([] { g_set.alpha_blend = true; });
}

//---- [SECTION] Render settings ---------------------------------------------

const RRenderSettings& GR_Settings() {
    return g_set;
}

void GR_Set_Blend_Mode(int mode) {
    // Any mode other than 1, 2 or 3 gives the normal blend.
    switch (mode) {
        case 1:
            GR_Set_Blend_Mode_Ext(5, 2);
            break;  // bm_add
        case 2:
            GR_Set_Blend_Mode_Ext(5, 4);
            break;  // bm_max
        case 3:
            GR_Set_Blend_Mode_Ext(1, 4);
            break;  // bm_subtract
        default:
            GR_Set_Blend_Mode_Ext(5, 6);
            break;  // bm_normal
    }
}

void GR_Set_Blend_Mode_Ext(int src, int dest) {
    if (src == g_set.blend_src && dest == g_set.blend_dest) return;
    ChangeState([&] {
        g_set.blend_src = src;
        g_set.blend_dest = dest;
    });
}

void GR_Set_Interpolation(bool b) {
    ChangeSetting(g_set.interpolation, b);
}
bool GR_Get_Interpolation() {
    return g_set.interpolation;
}
void GR_Set_Texture_Blending(bool b) {
    ChangeSetting(g_set.texture_blending, b);
}
void GR_Set_Repeat(bool b) {
    // Returns early only when the game setting and the device addressing already agree with b.
    // After GR_Set_Device_Repeat has changed the device alone, this call sets both again.
    if (b == g_set.repeat && b == g_device_repeat) return;
    ChangeState([&] {
        g_set.repeat = b;
        g_device_repeat = b;
    });
}
bool GR_Get_Repeat() {
    return g_set.repeat;
}
// Changes only the device addressing. GR_Get_Repeat keeps reporting the game's own setting.
void GR_Set_Device_Repeat(bool b) {
    ChangeSetting(g_device_repeat, b);
}
void GR_Set_Culling(bool b) {
    ChangeSetting(g_set.culling, b);
}
// Stored for the 3D drawing, which brings the lights and normals it needs.
void GR_Set_Lighting(bool b) {
    ChangeSetting(g_set.lighting, b);
}
void GR_Set_Shading(bool b) {
    ChangeSetting(g_set.shading, b);
}
void GR_Set_Hidden(bool b) {
    ChangeSetting(g_set.hidden, b);
}
void GR_Set_Fog(bool enabled, int32_t color, double start, double end) {
    // The start and end are compared as floats, the way they are stored. A double that rounds to
    // the stored value therefore counts as no change.
    if (enabled == g_set.fog_enabled && color == g_set.fog_color && float(start) == g_set.fog_start &&
        float(end) == g_set.fog_end)
        return;
    ChangeState([&] {
        g_set.fog_enabled = enabled;
        g_set.fog_color = color;
        g_set.fog_start = float(start);
        g_set.fog_end = float(end);
    });
}
void GR_Set_Mode_3D(bool b) {
    ChangeSetting(g_set.mode_3d, b);
}
void GR_Set_Alpha_Blend(bool b) {
    ChangeSetting(g_set.alpha_blend, b);
}
void GR_Set_Perspective(bool b) {
    // Does not flush or touch the device. It takes effect on the next projection set through
    // GR_D3D_Set_Projection.
    g_set.perspective = b;
}
void GR_Set_ZWrite(bool b) {
    // Unlike the compared setters, this flushes and re-applies even when the value is unchanged.
    // GR_Set_Ambient does the same.
    ChangeState([&] { g_set.zwrite = b; });
}
void GR_Set_Ambient(int32_t color) {
    ChangeState([&] { g_set.ambient = color; });
}

void GR_Set_Depth(double z) {
    // Example: 20000 in 3D becomes 16000, and any depth in 2D becomes 0.
    g_depth = g_set.mode_3d ? std::clamp(z, -16000.0, 16000.0) : 0.0;
}

//---- [SECTION] Drawing state -----------------------------------------------

double GR_Depth() {
    return g_depth;
}
uint32_t GR_Draw_Color() {
    return g_draw_color;
}
double GR_Draw_Alpha() {
    return g_draw_alpha;
}

void draw_set_color(int32_t c) {
    // The new colour takes the current alpha, so draw_set_alpha and draw_set_color can be called
    // in either order.
    g_draw_color = GR_Color_ARGB(c, g_draw_alpha);
}

void draw_set_alpha(double a) {
    g_draw_alpha = std::clamp(a, 0.0, 1.0);
    // std::clamp passes NaN through, and NaN is the only value unequal to itself, so NaN alpha
    // becomes 0.
    if (!(g_draw_alpha == g_draw_alpha)) g_draw_alpha = 0;
    // Example: an alpha of 0.5 gives 127.5, which rounds to nearest-even as 128 (0x80) in the top
    // byte.
    g_draw_color = (g_draw_color & 0x00FFFFFF) | (uint32_t(std::nearbyint(g_draw_alpha * 255)) << 24);
}

int32_t draw_get_color() {
    return GR_Color_From_ARGB(g_draw_color);
}
double draw_get_alpha() {
    return g_draw_alpha;
}
void draw_set_blend_mode(int mode) {
    GR_Set_Blend_Mode(mode);
}
void draw_set_blend_mode_ext(int src, int dest) {
    GR_Set_Blend_Mode_Ext(src, dest);
}

void draw_clear(int32_t c) {
    draw_clear_alpha(c, 1.0);
}

void draw_clear_alpha(int32_t c, double a) {
    if (!g_dev.device) return;
    // The flush stops queued drawing from landing on top of the cleared buffer. The clear also
    // resets depth to 1.
    GR_Batch_Flush();
    g_dev.device->Clear(true, GR_Color_ARGB(c, a), true, 1.0f);
}

//---- [SECTION] Display, synchronisation, screen capture --------------------

namespace {
platform::RDisplayMode Desktop() {
    // With no window, all fields are those of a default-constructed mode.
    return g_dev.window ? g_dev.window->DesktopMode() : platform::RDisplayMode{};
}

// The mode a request names: each argument > 0 replaces that field of the current mode.
platform::RDisplayMode Requested(int w, int h, int frequency, int coldepth) {
    platform::RDisplayMode m = Desktop();
    if (w > 0) m.width = w;
    if (h > 0) m.height = h;
    if (frequency > 0) m.frequency = frequency;
    if (coldepth > 0) m.bits = coldepth;
    return m;
}

// The current mode, or one the screen offers.
bool Offered(const platform::RDisplayMode& m) {
    if (m == Desktop()) return true;
    if (!g_dev.window) return false;
    const std::vector<platform::RDisplayMode> modes = g_dev.window->DisplayModes();
    return std::find(modes.begin(), modes.end(), m) != modes.end();
}

int SetMode(int w, int h, int frequency, int coldepth) {
    const platform::RDisplayMode m = Requested(w, h, frequency, coldepth);
    // A request equal to the current mode succeeds without switching. The reset follows every
    // call, including failed ones.
    const bool ok = m == Desktop() || (Offered(m) && g_dev.window->SetDisplayMode(m));
    GR_D3D_Reset();
    return ok ? 1 : 0;
}
}  // namespace

int display_get_width() {
    return Desktop().width;
}
int display_get_height() {
    return Desktop().height;
}
int display_get_colordepth() {
    return Desktop().bits;
}
int display_get_frequency() {
    return Desktop().frequency;
}
int display_set_size(int w, int h) {
    return SetMode(w, h, 0, 0);
}
int display_set_colordepth(int d) {
    return SetMode(0, 0, 0, d);
}
int display_set_frequency(int f) {
    return SetMode(0, 0, f, 0);
}
int display_set_all(int w, int h, int frequency, int coldepth) {
    return SetMode(w, h, frequency, coldepth);
}
int display_test_all(int w, int h, int frequency, int coldepth) {
    // Tests only; no mode changes and no reset.
    return Offered(Requested(w, h, frequency, coldepth)) ? 1 : 0;
}

int GR_D3D_Multisample_Levels() {
    return 0;
}

void display_reset(double aa) {
    // The value is floored, and any level other than 2, 4 or 8 becomes 0. Example: 3.9 floors to
    // 3, which becomes 0.
    const int level = int(std::floor(aa));
    g_dev.aa_level = (level == 2 || level == 4 || level == 8) ? level : 0;
    g_dev.swap_effect = g_dev.aa_level != 0 ? kSwapDiscard : kSwapCopy;
    g_dev.reset_requested = true;
}
bool GR_D3D_Reset_Requested() {
    return g_dev.reset_requested;
}
void GR_D3D_Clear_Reset_Request() {
    g_dev.reset_requested = false;
}

int display_mouse_get_x() {
    int x = 0, y = 0;
    // Both coordinates stay 0 when there is no window.
    if (g_dev.window) g_dev.window->GetMouseGlobal(x, y);
    return x;
}
int display_mouse_get_y() {
    int x = 0, y = 0;
    if (g_dev.window) g_dev.window->GetMouseGlobal(x, y);
    return y;
}
void display_mouse_set(int x, int y) {
    if (g_dev.window) g_dev.window->SetMouseGlobal(x, y);
}

void set_synchronization(bool b) {
    // Read by the next Present, which changes the swap interval only then.
    g_dev.sync = b;
}
void screen_refresh() {
    GR_D3D_Refresh();
}
void screen_wait_vsync() {
    GR_D3D_Wait_Vsync();
}

namespace {
bool HasPngExtension(const std::string& name) {
    if (name.size() < 4) return false;
    // Example: "shot.PNG" gives ".png", so it matches. Names shorter than four characters never
    // match.
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png";
}
}  // namespace

void GR_Save_Bitmap(const TBitmap32& bmp, const std::string& fname) {
    // Write errors are not the game's concern here.
    if (HasPngExtension(fname)) {
        bmp.SaveToImageFile(fname);
    } else {
        const std::vector<uint8_t> bytes = bmp.ToBMP();
        std::ofstream out(fname, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

const char* screen_save_part(const std::string& fname, int x, int y, int w, int h) {
    // Only an empty name gives a message. A failed capture saves nothing and still returns null.
    if (fname.empty()) return "Trying to save screen to empty image file name.";
    if (auto shot = GR_D3D_Capture(x, y, w, h)) GR_Save_Bitmap(*shot, fname);
    return nullptr;
}

const char* screen_save(const std::string& fname) {
    // Saves the drawn screen area, not the whole desktop-sized back buffer.
    return screen_save_part(fname, 0, 0, g_dev.screen_w, g_dev.screen_h);
}
