// Graphics_Surface: the surface table, the drawing target and the read-backs.
//
// [SECTION] Table
// [SECTION] Target
// [SECTION] Read-back and copies
// [SECTION] Script functions
#include "graphics/Graphics_Surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/BM32_Bitmap.h"
#include "core/Graphics_Color.h"
#include "graphics/Graphics_Batch.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Device.h"

namespace {
std::vector<RSurface> g_surfaces;
int g_target = -1;

const RTexture* SurfaceTexture(int id) {
    const RSurface* s = Surface_Get(id);
    return s ? GR_Texture_Get(s->tex) : nullptr;
}
}  // namespace

//---- [SECTION] Table -------------------------------------------------------

int Surface_Create(int w, int h) {
    // A device is required; the texture row and the depth buffer both come from it, and nothing is
    // added to the table without one.
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return -1;
    // The surface texture is an empty render-target texture. This returns -1 for a non-positive
    // size or for one whose rounded-up power of two exceeds the device limit.
    const int tex = GR_Texture_Create_Empty(w, h, true);
    if (tex < 0) return -1;
    const RTexture* t = GR_Texture_Get(tex);
    // The depth buffer covers the whole texture, so the pair always fits together.
    const unsigned depth = dev->CreateDepthBuffer(t->wt, t->ht);
    if (depth == 0) {
        // If the depth buffer fails, the texture just created is released, so a failed create
        // leaves no texture row behind.
        GR_Texture_Free(tex);
        return -1;
    }
    // Free rows are reused lowest first. With ids 0, 1 and 2 where 1 has been freed, the next
    // create returns 1.
    auto row = std::find_if(g_surfaces.begin(), g_surfaces.end(), [](const RSurface& s) { return !s.used; });
    if (row == g_surfaces.end()) row = g_surfaces.emplace(g_surfaces.end());
    *row = {tex, w, h, true, depth};
    // The id is the row index, which stays stable because rows are never erased, only reset.
    return int(row - g_surfaces.begin());
}

bool Surface_Exists(int id) {
    // Negative ids and ids past the end of the table are false, as well as freed rows, so any int
    // may be passed.
    return id >= 0 && size_t(id) < g_surfaces.size() && g_surfaces[size_t(id)].used;
}

const RSurface* Surface_Get(int id) {
    return Surface_Exists(id) ? &g_surfaces[size_t(id)] : nullptr;
}

// OpenGL deletes a depth buffer safely once no framebuffer uses it, so it goes
// with its surface at once.
void Surface_Free(int id) {
    // An unknown or already freed id does nothing, so freeing twice has no effect.
    if (!Surface_Exists(id)) return;
    // If the surface being freed is the current target, drawing goes back to the screen before its
    // texture and depth buffer are released.
    if (id == g_target) Surface_Reset_Target();
    RSurface& s = g_surfaces[size_t(id)];
    GR_Texture_Free(s.tex);
    if (platform::Device* dev = GR_Device()) dev->FreeDepthBuffer(s.depth);
    // The row returns to its defaults (used false, tex -1), which makes it the first candidate for
    // the next Surface_Create.
    s = RSurface{};
}

void Surface_Free_All() {
    // The table keeps its size; every row is only marked free, so later creates start again from
    // id 0.
    for (size_t i = 0; i < g_surfaces.size(); ++i) Surface_Free(int(i));
}

//---- [SECTION] Target ------------------------------------------------------

int Surface_Current_Target() {
    return g_target;
}

bool Surface_Set_Target(int id) {
    platform::Device* dev = GR_Device();
    const RTexture* t = SurfaceTexture(id);
    if (dev == nullptr || t == nullptr) return false;
    // Setting the current target again returns at once, without flushing the batch.
    if (id == g_target) return true;
    // A switch from one surface to another goes through the screen first, which flushes and
    // restores the screen's viewport before the new binding.
    if (g_target >= 0) Surface_Reset_Target();
    // Quads still queued belong to whatever was drawn before, so they are flushed before the
    // device changes target.
    GR_Batch_Flush();
    const RSurface& s = g_surfaces[size_t(id)];
    // On failure g_target keeps the value it had at this point, so it still matches what the
    // device has bound.
    if (!dev->SetRenderTarget(t->tex, s.depth)) return false;
    g_target = id;
    // The viewport and projection use the surface size w x h, not the padded texture size. This
    // gives one unit per surface pixel from its top-left corner.
    GR_D3D_Set_Viewport(0, 0, s.w, s.h);
    GR_D3D_Set_Projection(0, 0, s.w, s.h, 0);
    return true;
}

bool Surface_Reset_Target() {
    platform::Device* dev = GR_Device();
    // Returns false when drawing already goes to the screen, so callers can reset unconditionally.
    if (dev == nullptr || g_target < 0) return false;
    GR_Batch_Flush();
    // Handle 0 and depth 0 select the screen's own buffers.
    if (!dev->SetRenderTarget(0, 0)) return false;
    g_target = -1;
    int w = 0, h = 0;
    // The screen size is asked for again, so the viewport and projection match the current window.
    GR_D3D_Get_Size(w, h);
    GR_D3D_Set_Viewport(0, 0, w, h);
    GR_D3D_Set_Projection(0, 0, w, h, 0);
    return true;
}

//---- [SECTION] Read-back and copies ----------------------------------------

std::unique_ptr<TBitmap32> Surface_Capture(int id, int x, int y, int w, int h) {
    platform::Device* dev = GR_Device();
    const RTexture* t = SurfaceTexture(id);
    if (dev == nullptr || t == nullptr) return nullptr;
    const RSurface& s = g_surfaces[size_t(id)];
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Only the far edges are clipped here, in 64 bits. For example, x = 90 and w = 20 on a
    // 100-wide surface give w = 10.
    w = int(std::min<int64_t>(w, int64_t(s.w) - x));
    h = int(std::min<int64_t>(h, int64_t(s.h) - y));
    // Returns null when the rectangle lies wholly outside the surface or is empty.
    if (w <= 0 || h <= 0) return nullptr;
    // Flushes so that drawing still queued for this surface is in the texture before it is read.
    GR_Batch_Flush();
    auto bmp = std::make_unique<TBitmap32>(w, h);
    if (!dev->ReadTexturePixels(t->tex, x, y, w, h, bmp->Pixels())) return nullptr;
    return bmp;
}

int32_t Surface_Get_Pixel(int id, int x, int y) {
    const auto bmp = Surface_Capture(id, x, y, 1, 1);
    // The ARGB read-back is converted to the script colour layout, so a black pixel and a missing
    // pixel both give 0.
    return bmp ? GR_Color_From_ARGB(bmp->Pixels()[0]) : 0;
}

namespace {
// Moves a rectangle's start to 0 when it is below, shrinking it.
void ClipStart(int64_t& pos, int64_t& other, int64_t& size) {
    // Example: pos = -3, other = 10, size = 8 become pos 0, other 13, size 5. The paired start
    // moves by the same amount, so source and destination stay aligned.
    if (pos >= 0) return;
    other -= pos;
    size += pos;
    pos = 0;
}
}  // namespace

void Surface_Copy_Part(int dest, int x, int y, int src, int xs, int ys, int ws, int hs) {
    platform::Device* dev = GR_Device();
    const RTexture* td = SurfaceTexture(dest);
    const RTexture* ts = SurfaceTexture(src);
    if (dev == nullptr || td == nullptr || ts == nullptr) return;
    const RSurface& d = g_surfaces[size_t(dest)];
    const RSurface& s = g_surfaces[size_t(src)];
    // These are 64-bit copies, so the subtractions and start shifts below cannot overflow int.
    int64_t X = x, Y = y, XS = xs, YS = ys, W = ws, H = hs;
    // The source start is clipped first, shifting the destination start with it.
    ClipStart(XS, X, W);
    ClipStart(YS, Y, H);
    // The size is limited to what remains of the source.
    W = std::min(W, s.w - XS);
    H = std::min(H, s.h - YS);
    // Then the destination start is clipped, shifting the source start. For example, src 100x100,
    // dest 50x50, xs = -10, x = 0, ws = 80 give XS 0, X 10, W 70, then W 40 after the destination
    // limit.
    ClipStart(X, XS, W);
    ClipStart(Y, YS, H);
    W = std::min(W, d.w - X);
    H = std::min(H, d.h - Y);
    if (W <= 0 || H <= 0) return;
    // Flushes so queued drawing into either surface lands before the texels are copied.
    GR_Batch_Flush();
    // The copy is texel for texel with no scaling; both rectangles have the same W x H.
    dev->CopyTextureRect(ts->tex, int(XS), int(YS), int(W), int(H), td->tex, int(X), int(Y));
}

//---- [SECTION] Script functions --------------------------------------------

namespace {
// White in the script colour layout leaves texture colours untouched.
constexpr int32_t kWhite = 0xFFFFFF;
// Script angles are in degrees, and the texture quads take radians.
constexpr double kRadians = M_PI / 180.0;
// A missing surface yields -1, which the texture drawing calls reject, so these draw functions do
// nothing for it.
int TextureOf(int id) {
    const RSurface* s = Surface_Get(id);
    return s ? s->tex : -1;
}
}  // namespace

int surface_create(int w, int h) {
    return Surface_Create(w, h);
}
int surface_get_width(int id) {
    const RSurface* s = Surface_Get(id);
    // Returns -1 for a missing surface, as does the height below.
    return s ? s->w : -1;
}
int surface_get_height(int id) {
    const RSurface* s = Surface_Get(id);
    return s ? s->h : -1;
}
int surface_get_texture(int id) {
    return TextureOf(id);
}

void draw_surface(int id, double x, double y) {
    // Draws at its own size, untinted and opaque, with (x, y) at the top-left corner.
    GR_Texture_Draw_Simple(TextureOf(id), x, y);
}

void draw_surface_ext(int id, double x, double y, double xscale, double yscale, double rot, int32_t colour,
                      double alpha) {
    // The origin is (0, 0), so (x, y) is the top-left corner and rotation turns about it.
    GR_Texture_Draw(TextureOf(id), colour, 0, 0, x, y, xscale, yscale, rot * kRadians, alpha);
}

void draw_surface_stretched(int id, double x, double y, double w, double h) {
    // Untinted and fully opaque.
    draw_surface_stretched_ext(id, x, y, w, h, kWhite, 1);
}

void draw_surface_stretched_ext(int id, double x, double y, double w, double h, int32_t colour,
                                double alpha) {
    const RSurface* s = Surface_Get(id);
    // !(w > 0) also rejects NaN. A zero-sized surface is refused before it could be used as a
    // divisor.
    if (s == nullptr || !(w > 0) || !(h > 0) || s->w <= 0 || s->h <= 0) return;
    // Scale is target size over surface size. For example, a 64x32 surface stretched to 128x128
    // gets xscale 2 and yscale 4.
    GR_Texture_Draw(s->tex, colour, 0, 0, x, y, w / s->w, h / s->h, 0, alpha);
}

void draw_surface_part(int id, double left, double top, double width, double height, double x, double y) {
    // Scale 1, no rotation, white and opaque.
    GR_Texture_Draw_Part(TextureOf(id), kWhite, left, top, width, height, x, y, 1, 1, 0, 1);
}

void draw_surface_part_ext(int id, double left, double top, double width, double height, double x, double y,
                           double xscale, double yscale, int32_t colour, double alpha) {
    GR_Texture_Draw_Part(TextureOf(id), colour, left, top, width, height, x, y, xscale, yscale, 0, alpha);
}

void draw_surface_general(int id, double left, double top, double width, double height, double x, double y,
                          double xscale, double yscale, double rot, int32_t c1, int32_t c2, int32_t c3,
                          int32_t c4, double alpha) {
    // c1 and c2 colour the top-left and top-right corners, c3 the bottom-right and c4 the
    // bottom-left, following the quad corner order.
    GR_Texture_Draw_General(TextureOf(id), c1, c2, left, top, width, height, x, y, xscale, yscale,
                            rot * kRadians, c3, c4, alpha);
}

void draw_surface_tiled_ext(int id, double x, double y, double xscale, double yscale, int32_t colour,
                            double alpha, double room_w, double room_h) {
    // Tiles in both directions with origin (0, 0) over the region from the room's top-left.
    GR_Texture_Draw_Tiled(TextureOf(id), true, true, 0, 0, x, y, xscale, yscale, 0, 0, room_w, room_h, colour,
                          alpha);
}

const char* surface_save_part(int id, const std::string& fname, int x, int y, int w, int h) {
    // Only the empty name is reported; a missing surface is handled by the binding before this
    // call.
    if (fname.empty()) return "Trying to save surface to empty image file name.";
    // When nothing is captured (an empty or outside rectangle), no file is written and null is
    // still returned.
    if (const auto shot = Surface_Capture(id, x, y, w, h)) GR_Save_Bitmap(*shot, fname);
    return nullptr;
}

const char* surface_save(int id, const std::string& fname) {
    const RSurface* s = Surface_Get(id);
    // A missing surface gives a 0x0 rectangle, so the capture yields nothing.
    return surface_save_part(id, fname, 0, 0, s ? s->w : 0, s ? s->h : 0);
}
