// Background_Graphics: what a background does beyond its stored record: its
// texture, images loaded and built at run time, and drawing (origin (0, 0)).
#include <cmath>

#include "core/Graphics_Color.h"
#include "core/Support_Stream.h"
#include "data/Background_Class.h"
#include "graphics/Graphics_Image_Prep.h"
#include "graphics/Graphics_Texture.h"

namespace {
// Draw and DrawGeneral take angles in degrees while the texture routines take radians, so 90
// becomes about 1.5708.
constexpr double kDegToRad = M_PI / 180.0;
}

// Copies only the bitmap of back and then builds a texture of its own rather than sharing back's.
// The self check matters because Clear would otherwise empty the source before the copy.
void CBackground::Assign(const CBackground& back) {
    if (&back == this) return;
    Clear();
    if (back.i_bitmap) {
        i_bitmap = std::make_unique<TBitmap32>();
        i_bitmap->Assign(back.i_bitmap.get());
    }
    InitTexture();
}

// Frees any texture held before creating one from the current bitmap. Every method that replaces
// or edits i_bitmap calls this last, which keeps i_tex in step with the bitmap.
void CBackground::InitTexture() {
    SetTextureRelease(GR_Texture_Free);
    FreeTexture();
    i_tex = GR_Texture_Create_From_Bitmap(i_bitmap.get());
    GR_Texture_Preload(i_tex);
}

// Returns an independent copy owned by the caller, or nullptr when there is no bitmap or it is
// empty.
std::unique_ptr<TBitmap32> CBackground::GetBitmap() const {
    if (!i_bitmap || i_bitmap->Empty()) return nullptr;
    auto copy = std::make_unique<TBitmap32>();
    copy->Assign(i_bitmap.get());
    return copy;
}

bool CBackground::LoadFromFile(const std::string& fname, bool removeback, bool smooth) {
    // Clear runs before the load, so a file that fails to load leaves the background empty rather
    // than unchanged.
    Clear();
    auto bmp = std::make_unique<TBitmap32>();
    if (!bmp->LoadFromImageFile(fname)) return false;
    BM32_Prepare_Frame(bmp.get(), removeback, smooth);
    i_bitmap = std::move(bmp);
    InitTexture();
    return true;
}

bool CBackground::LoadFromBackgroundFile(const std::string& fname) {
    CStream file;
    if (!file.LoadFromFile(fname)) return false;
    try {
        // The file must begin with this integer and its nested stream with 710; anything else is
        // rejected before the bitmap is read.
        if (file.ReadInteger() != 1234321) return false;
        auto body = file.ReadStreamC();
        if (!body || body->ReadInteger() != 710) return false;
        // One boolean and six integers of the stored record are read only to reach the bitmap;
        // their values are not kept.
        body->ReadBoolean();
        for (int i = 0; i < 6; ++i) body->ReadInteger();
        auto bmp = std::make_unique<TBitmap32>();
        if (!bmp->LoadFromStream(*body)) return false;
        BM32_Fill_Transparent_Colors(bmp.get());
        // Clear comes only after the whole bitmap has been read, so a failed header check or a
        // truncated file (EStreamRead) keeps the current image.
        Clear();
        i_bitmap = std::move(bmp);
        InitTexture();
        return true;
    } catch (const EStreamRead&) {
        return false;
    }
}

void CBackground::CreateFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth) {
    Clear();
    // Assigned as a graphic: the result is opaque before the preparation.
    auto bmp = BM32_Copy_Test_Alpha(bbb, false);
    BM32_Make_Opaque(bmp.get());
    BM32_Prepare_Frame(bmp.get(), removeback, smooth);
    i_bitmap = std::move(bmp);
    InitTexture();
}

void CBackground::CreateColor(int w, int h, int32_t col) {
    Clear();
    i_bitmap = std::make_unique<TBitmap32>();
    // Alpha 1.0 makes every pixel of the w by h bitmap fully opaque.
    i_bitmap->Resize(w, h, GR_Color_ARGB(col, 1.0));
    InitTexture();
}

void CBackground::CreateGradient(int w, int h, int32_t col1, int32_t col2, int kind) {
    Clear();
    i_bitmap = BM32_Create_Gradient(w, h, col1, col2, kind);
    InitTexture();
}

// Changes the alpha of the bitmap held now instead of clearing it, then rebuilds the texture so
// drawing sees the new alpha.
void CBackground::SetAlphaFromBackground(const CBackground& back) {
    BM32_Alpha_From_Bitmap(i_bitmap.get(), back.i_bitmap.get());
    InitTexture();
}

void CBackground::DrawSimple(double x, double y) const {
    GR_Texture_Draw_Simple(i_tex, x, y);
}

void CBackground::Draw(double x, double y, double xscale, double yscale, double angle, int32_t color,
                       double alpha) const {
    GR_Texture_Draw(i_tex, color, 0, 0, x, y, xscale, yscale, angle * kDegToRad, alpha);
}

void CBackground::DrawStretched(double x, double y, double w, double h, int32_t color, double alpha) const {
    // Drawing is skipped when either size is zero or negative, which also keeps the divisions away
    // from zero. Example: a 32 by 16 background stretched to 64 by 64 draws with scales 2 and 4.
    if (Width() <= 0 || Height() <= 0 || w <= 0 || h <= 0) return;
    GR_Texture_Draw(i_tex, color, 0, 0, x, y, w / Width(), h / Height(), 0, alpha);
}

void CBackground::DrawPart(double xo, double yo, double w, double h, double x, double y, double xscale,
                           double yscale, int32_t color, double alpha) const {
    GR_Texture_Draw_Part(i_tex, color, xo, yo, w, h, x, y, xscale, yscale, 0, alpha);
}

void CBackground::DrawGeneral(double xo, double yo, double w, double h, double x, double y, double xscale,
                              double yscale, double angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                              double alpha) const {
    GR_Texture_Draw_General(i_tex, c1, c2, xo, yo, w, h, x, y, xscale, yscale, angle * kDegToRad, c3, c4,
                            alpha);
}

void CBackground::DrawTiled(double x, double y, double xscale, double yscale, bool htiled, bool vtiled,
                            double xr, double yr, double wr, double hr, int32_t color, double alpha) const {
    // The origin passed is (0, 0). The region xr, yr, wr, hr is passed through with the tiling
    // flags.
    GR_Texture_Draw_Tiled(i_tex, htiled, vtiled, 0, 0, x, y, xscale, yscale, xr, yr, wr, hr, color, alpha);
}
