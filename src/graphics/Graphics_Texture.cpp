// Graphics_Texture: the texture table and the textured quads.
//
// [SECTION] Table
// [SECTION] Quads
// [SECTION] Script functions
#include "graphics/Graphics_Texture.h"

#include <cmath>
#include <vector>

#include "core/BM32_Bitmap.h"
#include "core/Graphics_Color.h"
#include "graphics/Graphics_Batch.h"
#include "graphics/Graphics_Main.h"

namespace {
// The texture table: an id is a row index; freed rows stay with used false and tex 0.
std::vector<RTexture> g_textures;

//---- [SECTION] Table -------------------------------------------------------

// The first free row, or a new one at the end.
int FreeRow() {
    // The lowest free row is reused first.
    for (size_t i = 0; i < g_textures.size(); ++i)
        if (!g_textures[i].used) return int(i);
    g_textures.emplace_back();
    return int(g_textures.size() - 1);
}

int Create(int w, int h, const uint32_t* pixels, bool render_target = false) {
    platform::Device* dev = GR_Device();
    // Without a device or with a non-positive size, nothing is created and -1 is returned.
    if (dev == nullptr || w <= 0 || h <= 0) return -1;
    // Sizes round up to powers of two, e.g. 100x60 becomes 128x64. The pixels fill the w x h
    // top-left part.
    const int wt = GR_Texture_Size_Up(w), ht = GR_Texture_Size_Up(h);
    // A size over the device limit fails before any row is taken.
    if (wt > dev->MaxTextureSize() || ht > dev->MaxTextureSize()) return -1;
    const platform::TextureHandle tex =
        render_target ? dev->CreateRenderTexture(wt, ht) : dev->CreateTexture(wt, ht, pixels, w, h);
    // A device handle of 0 means the texture could not be made.
    if (tex == 0) return -1;
    // The row is claimed only after the device succeeds, so a failure leaves the table unchanged.
    const int id = FreeRow();
    g_textures[size_t(id)] = {tex, w, h, wt, ht, true};
    return id;
}
}  // namespace

int GR_Texture_Size_Up(int n) {
    int s = 1;
    while (s < n && s < (1 << 30)) s <<= 1;
    return s;
}

void GR_Texture_Init() {
    platform::Device* dev = GR_Device();
    GR_Batch_Discard();
    if (dev != nullptr)
        for (const RTexture& t : g_textures)
            if (t.used) dev->FreeTexture(t.tex);
    // Every old id becomes invalid, and new ids start again from 0.
    g_textures.clear();
}

int GR_Texture_Create_And_Fill(int w, int h, const uint32_t* pixels) {
    return Create(w, h, pixels);
}

int GR_Texture_Create_Empty(int w, int h, bool render_target) {
    return Create(w, h, nullptr, render_target);
}

int GR_Texture_Create_From_Bitmap(const TBitmap32* bmp) {
    if (bmp == nullptr) return -1;
    return Create(bmp->Width(), bmp->Height(), bmp->Pixels());
}

int GR_Texture_Create_From_Alpha(int w, int h, const uint8_t* alpha) {
    if (w <= 0 || h <= 0 || alpha == nullptr) return -1;
    // alpha must hold w x h bytes.
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    // Each byte becomes the alpha of a white pixel: 0x80 gives 0x80FFFFFF.
    for (size_t i = 0; i < px.size(); ++i) px[i] = (uint32_t(alpha[i]) << 24) | 0x00FFFFFF;
    return Create(w, h, px.data());
}

void GR_Texture_Free(int id) {
    if (!GR_Texture_Exists(id)) return;
    // A quad of this texture may still wait in the batch.
    GR_Batch_Flush();
    if (platform::Device* dev = GR_Device()) dev->FreeTexture(g_textures[size_t(id)].tex);
    // The row becomes free for FreeRow; tex 0 marks that no device texture is held.
    g_textures[size_t(id)].used = false;
    g_textures[size_t(id)].tex = 0;
}

bool GR_Texture_Exists(int id) {
    return id >= 0 && size_t(id) < g_textures.size() && g_textures[size_t(id)].used;
}
const RTexture* GR_Texture_Get(int id) {
    return GR_Texture_Exists(id) ? &g_textures[size_t(id)] : nullptr;
}
int GR_Texture_Count() {
    return int(g_textures.size());
}

double GR_Texture_Width_Ratio(int id) {
    const RTexture* t = GR_Texture_Get(id);
    // The used fraction of the padded texture: 100 of 128 gives 0.78125. A missing id gives 1.0.
    return t ? double(t->w) / t->wt : 1.0;
}

double GR_Texture_Height_Ratio(int id) {
    const RTexture* t = GR_Texture_Get(id);
    return t ? double(t->h) / t->ht : 1.0;
}

void GR_Texture_Set(int id) {
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return;
    // Flushes so queued quads draw with the texture that was bound for them.
    GR_Batch_Flush();
    const RTexture* t = GR_Texture_Get(id);
    // A missing id binds handle 0, which means no texture.
    dev->SetTexture(t ? t->tex : 0);
}

// OpenGL keeps every texture resident itself; there is nothing to ask for.
void GR_Texture_Preload(int) {}
void GR_Texture_Set_Priority(int, int) {}

//---- [SECTION] Quads -------------------------------------------------------

namespace {

struct RCorner {
    double x, y;
};

platform::RTexVertex Vertex(RCorner p, uint32_t colour, double u, double v) {
    // Every vertex takes the current drawing depth from GR_Depth.
    return {float(p.x), float(p.y), float(GR_Depth()), colour, float(u), float(v)};
}

// Places local corners about (x, y): axis-aligned for |rot| < 0.001, else rotated.
void Place(RCorner c[4], double x, double y, double rot) {
    // Angles below 0.001 radians count as zero, and the corners are then only translated to (x,
    // y).
    const bool turn = std::fabs(rot) >= 0.001;
    const double cs = turn ? std::cos(rot) : 1.0, sn = turn ? std::sin(rot) : 0.0;
    for (int i = 0; i < 4; ++i) {
        const double dx = c[i].x, dy = c[i].y;
        // Rotation about (x, y) with screen y downward: x' = x + dx cos + dy sin, y' = y - dx sin
        // + dy cos.
        c[i] = {x + dx * cs + dy * sn, y - dx * sn + dy * cs};
    }
}

// One quad: corners top-left, top-right, bottom-right, bottom-left.
void Emit(const RTexture& t, const RCorner c[4], const uint32_t colour[4], double u0, double v0, double u1,
          double v1) {
    // Texture coordinates run from (u0, v0) at the top-left corner to (u1, v1) at the
    // bottom-right.
    const platform::RTexVertex v[4] = {Vertex(c[0], colour[0], u0, v0), Vertex(c[1], colour[1], u1, v0),
                                       Vertex(c[2], colour[2], u1, v1), Vertex(c[3], colour[3], u0, v1)};
    // Repeat is off for every quad. Tiling is drawn as one quad per tile, so no texture coordinate
    // passes 1.
    GR_Set_Device_Repeat(false);
    GR_Batch_Quad(t.tex, v);
}

// Returns null without a device or for a missing id, so every drawing call returns early for
// either case.
const RTexture* Drawable(int id) {
    return GR_Device() != nullptr ? GR_Texture_Get(id) : nullptr;
}

void DrawPart(int id, const uint32_t colour[4], double left, double top, double width, double height,
              double x, double y, double xscale, double yscale, double rot) {
    const RTexture* t = Drawable(id);
    if (t == nullptr) return;
    // Local corners run from -0.5 to the scaled size minus 0.5. For example, width 32 at xscale 2
    // gives r = 63.5.
    const double r = width * xscale - 0.5, b = height * yscale - 0.5;
    RCorner c[4] = {{-0.5, -0.5}, {r, -0.5}, {r, b}, {-0.5, b}};
    Place(c, x, y, rot);
    // Texture coordinates come from the pixel rectangle over the padded size. For example, left 16
    // and width 32 in a 128-wide texture give u from 0.125 to 0.375.
    Emit(*t, c, colour, left / t->wt, top / t->ht, (left + width) / t->wt, (top + height) / t->ht);
}

}  // namespace

void GR_Texture_Draw_Simple(int id, double x, double y) {
    const RTexture* t = Drawable(id);
    if (t == nullptr) return;
    const RCorner c[4] = {{x - 0.5, y - 0.5},
                          {x + t->w - 0.5, y - 0.5},
                          {x + t->w - 0.5, y + t->h - 0.5},
                          {x - 0.5, y + t->h - 0.5}};
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // u and v stop at w/wt and h/ht, so the padding of the power-of-two texture is never sampled.
    Emit(*t, c, white, 0, 0, double(t->w) / t->wt, double(t->h) / t->ht);
}

void GR_Texture_Draw(int id, int32_t colour, double xorig, double yorig, double x, double y, double xscale,
                     double yscale, double rot, double alpha) {
    const RTexture* t = Drawable(id);
    if (t == nullptr) return;
    // The origin is scaled with the image. For example, xorig 16 at xscale 2 gives L = -32.5,
    // placing that origin point at x.
    const double L = -xscale * xorig - 0.5, T = -yscale * yorig - 0.5;
    const double R = L + t->w * xscale, B = T + t->h * yscale;
    RCorner c[4] = {{L, T}, {R, T}, {R, B}, {L, B}};
    Place(c, x, y, rot);
    // One ARGB value combines the colour and alpha for all four corners.
    const uint32_t col = GR_Color_ARGB(colour, alpha);
    const uint32_t cols[4] = {col, col, col, col};
    Emit(*t, c, cols, 0, 0, double(t->w) / t->wt, double(t->h) / t->ht);
}

void GR_Texture_Draw_Part(int id, int32_t colour, double left, double top, double width, double height,
                          double x, double y, double xscale, double yscale, double rot, double alpha) {
    const uint32_t col = GR_Color_ARGB(colour, alpha);
    const uint32_t cols[4] = {col, col, col, col};
    DrawPart(id, cols, left, top, width, height, x, y, xscale, yscale, rot);
}

void GR_Texture_Draw_General(int id, int32_t c1, int32_t c2, double left, double top, double width,
                             double height, double x, double y, double xscale, double yscale, double rot,
                             int32_t c3, int32_t c4, double alpha) {
    const uint32_t cols[4] = {GR_Color_ARGB(c1, alpha), GR_Color_ARGB(c2, alpha), GR_Color_ARGB(c3, alpha),
                              GR_Color_ARGB(c4, alpha)};
    DrawPart(id, cols, left, top, width, height, x, y, xscale, yscale, rot);
}

void GR_Texture_Draw_Pos(int id, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4, double alpha) {
    const RTexture* t = Drawable(id);
    if (t == nullptr) return;
    // The four corners are taken as given, in top-left, top-right, bottom-right, bottom-left
    // order, so the quad need not be a rectangle.
    const RCorner c[4] = {
        {x1 - 0.5, y1 - 0.5}, {x2 - 0.5, y2 - 0.5}, {x3 - 0.5, y3 - 0.5}, {x4 - 0.5, y4 - 0.5}};
    const uint32_t col = GR_Color_ARGB(0xFFFFFF, alpha);
    const uint32_t cols[4] = {col, col, col, col};
    Emit(*t, c, cols, 0, 0, double(t->w) / t->wt, double(t->h) / t->ht);
}

namespace {
// The first tile start at or after `start` reduced into (-tile, 0], then moved
// right past tiles that end before the region: the smallest i with
// region_start <= i + tile. Computed directly so a far region costs nothing.
double FirstTile(double start, int tile, double region_start) {
    int64_t i = int64_t(std::nearbyint(start));
    // C++ % keeps the sign of the dividend, so negative starts already land in (-tile, 0].
    // Example: start -70, tile 32 gives -6.
    i %= tile;
    if (i >= 1) i -= tile;
    if (region_start > double(i + tile))
        i += int64_t(std::ceil((region_start - double(i + tile)) / tile)) * tile;
    return double(i);
}
}  // namespace

void GR_Texture_Draw_Tiled(int id, bool htiled, bool vtiled, double xorig, double yorig, double x, double y,
                           double xscale, double yscale, double region_left, double region_top,
                           double region_width, double region_height, int32_t colour, double alpha) {
    const RTexture* t = Drawable(id);
    if (t == nullptr) return;
    // The tile step is the scaled size rounded. Steps below 1, above 1e9, or NaN draw nothing.
    const double tw = std::nearbyint(t->w * xscale), th = std::nearbyint(t->h * yscale);
    if (!(tw >= 1) || !(th >= 1) || tw > 1e9 || th > 1e9) return;
    // Non-finite or huge coordinates draw nothing, which keeps the int64 conversions in FirstTile
    // in range.
    for (double v : {x, y, region_left, region_top, region_width, region_height})
        if (!std::isfinite(v) || std::fabs(v) > 1e12) return;
    const int tile_w = int(tw), tile_h = int(th);
    const double L = -xscale * xorig - 0.5, T = -yscale * yorig - 0.5;
    // The corners have the same offsets as in GR_Texture_Draw, so one tile matches a single draw
    // of the texture.
    const double R = t->w * xscale + L, B = t->h * yscale + T;
    const uint32_t col = GR_Color_ARGB(colour, alpha);
    const uint32_t cols[4] = {col, col, col, col};
    const double U = double(t->w) / t->wt, V = double(t->h) / t->ht;
    // An untiled axis draws one tile at the rounded position.
    double i = htiled ? FirstTile(x, tile_w, region_left) : std::nearbyint(x);
    // Tiles are emitted until their start passes the region's far edge; the last one may overhang
    // it.
    while (i < region_left + region_width) {
        double j = vtiled ? FirstTile(y, tile_h, region_top) : std::nearbyint(y);
        while (j < region_top + region_height) {
            const RCorner c[4] = {{i + L, j + T}, {i + R, j + T}, {i + R, j + B}, {i + L, j + B}};
            Emit(*t, c, cols, 0, 0, U, V);
            if (!vtiled) break;
            j += tile_h;
        }
        if (!htiled) break;
        i += tile_w;
    }
}

//---- [SECTION] Script functions --------------------------------------------

bool texture_exists(int id) {
    return GR_Texture_Exists(id);
}
double texture_get_width(int id) {
    // Returns the used fraction of the padded texture, not a width in pixels.
    return GR_Texture_Width_Ratio(id);
}
double texture_get_height(int id) {
    return GR_Texture_Height_Ratio(id);
}
