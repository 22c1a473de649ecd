// Sprite_Graphics: what a sprite does beyond its stored record.
//
// [SECTION] Shared helpers (also used by Background_Graphics.cpp)
// [SECTION] Size, frames, textures, masks
// [SECTION] Images loaded and built at run time
// [SECTION] Drawing
//
// Invariant: i_numb == i_bitmap.size(), and i_tex is either empty (no textures
// yet) or holds one id per frame. Textures belong to the sprite: every change
// of frames frees the old ones before it makes new ones.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/Support_Stream.h"
#include "data/DataNew_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Image_Prep.h"
#include "graphics/Graphics_Texture.h"

//---- [SECTION] Shared helpers -------------------------------------------------

void BM32_Prepare_Frame(TBitmap32* bmp, bool removeback, bool smooth) {
    // Background removal with argument 0 runs first so that smoothing works on what removal
    // leaves. The transparent-colour fill runs last, and only when removal ran.
    if (removeback) BM32_Remove_Background(bmp, 0);
    if (smooth) BM32_Smooth_Edges(bmp);
    if (removeback) BM32_Fill_Transparent_Colors(bmp);
}

// Returns a caller-owned copy of src. With testalpha set, if every pixel's alpha (top) byte is
// zero, the copy is made opaque so it is not drawn invisible. One pixel with nonzero alpha leaves
// the copy as it is. An empty bitmap is returned unchanged.
std::unique_ptr<TBitmap32> BM32_Copy_Test_Alpha(const TBitmap32& src, bool testalpha) {
    auto bmp = std::make_unique<TBitmap32>();
    bmp->Assign(&src);
    if (!testalpha || bmp->Empty()) return bmp;
    // Multiplies in size_t so a large width times height cannot overflow int.
    const size_t n = size_t(bmp->Width()) * size_t(bmp->Height());
    uint32_t* px = bmp->Pixels();
    if (std::all_of(px, px + n, [](uint32_t p) { return (p >> 24) == 0; })) BM32_Make_Opaque(bmp.get());
    return bmp;
}

// Lower-cases the extension before comparing, so "Anim.GIF" matches ".gif". ext must be given in
// lower case with its leading dot. A name with no extension gives "", which matches nothing with a
// dot.
bool File_Has_Extension(const std::string& fname, const char* ext) {
    std::string e = std::filesystem::path(fname).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e == ext;
}

// The modulo is corrected for negative indices: ind -1 with numb 4 gives ((-1)+4)%4 = 3, and ind 9
// gives 1. Without frames the result is -1.
int Wrap_Frame(int ind, int numb) {
    return numb <= 0 ? -1 : ((ind % numb) + numb) % numb;
}

//---- [SECTION] Size, frames, textures, masks ------------------------------------

int CSprite::GetWidth() const {
    // Frame 0 stands for the size of every frame, since added frames are stretched to it. It
    // returns 1 with no frames, so DrawStretched never divides by zero.
    return i_numb > 0 && i_bitmap[0] ? i_bitmap[0]->Width() : 1;
}

int CSprite::GetHeight() const {
    return i_numb > 0 && i_bitmap[0] ? i_bitmap[0]->Height() : 1;
}

int CSprite::WrapIndex(int ind) const {
    return Wrap_Frame(ind, i_numb);
}

// The self-check is needed because Clear would otherwise destroy the source frames before they are
// copied.
void CSprite::Assign(const CSprite& spr) {
    if (&spr == this) return;
    Clear();
    i_version = spr.i_version;
    i_numb = spr.i_numb;
    for (const auto& b : spr.i_bitmap) {
        auto copy = std::make_unique<TBitmap32>();
        // A null source frame becomes an empty bitmap, so the copy never holds null entries.
        if (b) copy->Assign(b.get());
        i_bitmap.push_back(std::move(copy));
    }
    i_xorig = spr.i_xorig;
    i_yorig = spr.i_yorig;
    i_bbox = spr.i_bbox;
    i_sepmasks = spr.i_sepmasks;
    i_mask = spr.i_mask;
    // The copy makes its own textures, one per copied frame, instead of sharing spr's ids.
    InitTexture();
}

// Frees every old texture before making one per frame, which keeps i_tex.size() equal to i_numb.
// It is called after each change of frames. Slots start at -1 until their texture is created.
void CSprite::InitTexture() {
    SetTextureRelease(GR_Texture_Free);
    FreeTexture();
    i_tex.assign(size_t(i_numb), -1);
    for (int i = 0; i < i_numb; ++i) {
        i_tex[size_t(i)] = GR_Texture_Create_From_Bitmap(i_bitmap[size_t(i)].get());
        GR_Texture_Preload(i_tex[size_t(i)]);
    }
}

int CSprite::GetTexture(int ind) const {
    // Wraps the index, so frame 5 of a 3-frame sprite draws frame 2. It returns -1 when there are
    // no frames or no textures yet.
    const int f = WrapIndex(ind);
    return f >= 0 && size_t(f) < i_tex.size() ? i_tex[size_t(f)] : -1;
}

std::unique_ptr<TBitmap32> CSprite::GetBitmap(int ind) const {
    // Unlike GetTexture, the index is not wrapped: out-of-range or null frames give nullptr. The
    // caller owns the returned copy.
    if (ind < 0 || ind >= i_numb || !i_bitmap[size_t(ind)]) return nullptr;
    auto copy = std::make_unique<TBitmap32>();
    copy->Assign(i_bitmap[size_t(ind)].get());
    return copy;
}

// With sepmasks set, one mask is built per frame. Otherwise frame 0's mask has every other frame
// merged into it, leaving a single mask. Either way the bounding box is recomputed from the
// result.
void CSprite::ComputeMask(bool sepmasks, int boxmode, TRect box, int kind, int tolerance) {
    i_sepmasks = sepmasks;
    i_mask.clear();
    if (i_numb > 0) {
        if (sepmasks) {
            for (const auto& b : i_bitmap)
                i_mask.push_back(TMask::Create(b.get(), tolerance, kind, box, boxmode));
        } else {
            i_mask.push_back(TMask::Create(i_bitmap[0].get(), tolerance, kind, box, boxmode));
            for (int i = 1; i < i_numb; ++i)
                i_mask[0].Merge(i_bitmap[size_t(i)].get(), boxmode, tolerance, kind, box);
        }
    }
    ComputeBoundingBox();
}

//---- [SECTION] Images loaded and built at run time ------------------------------

namespace {
// A strip of imgnumb frames side by side; columns left over at the right are dropped.
bool LoadStrip(const std::string& fname, int imgnumb, std::vector<std::unique_ptr<TBitmap32>>& frames) {
    TBitmap32 image;
    if (!image.LoadFromImageFile(fname)) return false;
    // An imgnumb of zero or less is read as one frame. Example: a 100-pixel-wide image in 3 frames
    // gives fw 33, so frames start at x 0, 33 and 66, and column 99 is dropped.
    const int n = imgnumb <= 0 ? 1 : imgnumb;
    const int fw = image.Width() / n;
    for (int i = 0; i < n; ++i) {
        auto f = std::make_unique<TBitmap32>(fw, image.Height());
        f->DrawPart(0, 0, image, i * fw, 0, fw, image.Height());
        frames.push_back(std::move(f));
    }
    return true;
}

// Box mode 0, an empty box, kind 0 and tolerance 0 are the settings used after every load or add.
void ComputeDefaultMask(CSprite& s, bool sepmasks) {
    s.ComputeMask(sepmasks, 0, TRect{0, 0, 0, 0}, 0, 0);
}
}  // namespace

bool CSprite::LoadFromFile(const std::string& fname, int imgnumb, bool removeback, bool smooth, int xo,
                           int yo) {
    Clear();  // a failed load leaves the sprite cleared
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    if (!std::filesystem::is_regular_file(fname, ec)) return false;
    std::vector<std::unique_ptr<TBitmap32>> frames;
    // A GIF's frames come from the file itself, and imgnumb is ignored for it.
    const bool ok = File_Has_Extension(fname, ".gif") ? BM32_Load_GIF_Frames(fname, frames)
                                                      : LoadStrip(fname, imgnumb, frames);
    if (!ok || frames.empty()) return false;
    for (auto& f : frames) BM32_Prepare_Frame(f.get(), removeback, smooth);
    i_bitmap = std::move(frames);
    i_numb = int(i_bitmap.size());
    i_xorig = xo;
    i_yorig = yo;
    InitTexture();
    // A freshly loaded sprite always gets one shared mask, whatever i_sepmasks was before Clear.
    ComputeDefaultMask(*this, false);
    return true;
}

// Layout: the magic 1234321, then a nested stream holding 800, the origin, the frame count, the
// frames, and the mask settings. Truncated data throws EStreamRead and yields false. The sprite is
// cleared only after every field has been read, so a failed read leaves the old sprite intact,
// unlike LoadFromFile.
bool CSprite::LoadFromSpriteFile(const std::string& fname) {
    CStream file;
    if (!file.LoadFromFile(fname)) return false;
    try {
        if (file.ReadInteger() != 1234321) return false;
        auto body = file.ReadStreamC();
        if (!body || body->ReadInteger() != 800) return false;
        const int xo = body->ReadInteger(), yo = body->ReadInteger();
        const int n = body->ReadInteger();
        // Every frame record holds at least its version and size.
        if (n < 0 || size_t(n) > body->Remaining() / 12) return false;
        std::vector<std::unique_ptr<TBitmap32>> frames;
        for (int i = 0; i < n; ++i) {
            auto f = std::make_unique<TBitmap32>();
            if (!f->LoadFromStream(*body)) return false;
            BM32_Fill_Transparent_Colors(f.get());
            frames.push_back(std::move(f));
        }
        const int kind = body->ReadInteger(), tolerance = body->ReadInteger();
        const bool sepmasks = body->ReadBoolean();
        const int boxmode = body->ReadInteger();
        TRect box;
        // The box fields are read in the order the file stores them: Left, Right, Bottom, Top.
        box.Left = body->ReadInteger();
        box.Right = body->ReadInteger();
        box.Bottom = body->ReadInteger();
        box.Top = body->ReadInteger();
        Clear();
        i_bitmap = std::move(frames);
        i_numb = n;
        i_xorig = xo;
        i_yorig = yo;
        InitTexture();
        // The mask is rebuilt from the stored settings instead of the defaults.
        ComputeMask(sepmasks, boxmode, box, kind, tolerance);
        return true;
    } catch (const EStreamRead&) {
        return false;
    }
}

// removeback 2 skips the alpha test. 1 removes the background and prepares the frame. -1 forces
// the frame opaque after smoothing. Other values only run the alpha test. Smoothing applies in
// every case.
void CSprite::CreateFromBitmap(const TBitmap32& bbb, int removeback, bool smooth, int xo, int yo) {
    Clear();
    auto f = BM32_Copy_Test_Alpha(bbb, removeback != 2);
    if (removeback == 1) {
        BM32_Prepare_Frame(f.get(), true, smooth);
    } else if (smooth) {
        BM32_Smooth_Edges(f.get());
    }
    if (removeback == -1) BM32_Make_Opaque(f.get());
    i_bitmap.push_back(std::move(f));
    i_numb = 1;
    i_xorig = xo;
    i_yorig = yo;
    InitTexture();
    ComputeDefaultMask(*this, false);
}

void CSprite::AddFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth) {
    auto f = BM32_Copy_Test_Alpha(bbb, false);
    BM32_Prepare_Frame(f.get(), removeback, smooth);
    // GetWidth and GetHeight still read the old frame 0 here, so the new frame takes the existing
    // size. A first frame keeps its own size.
    if (i_numb > 0) f->Stretch(GetWidth(), GetHeight(), 1);
    i_bitmap.push_back(std::move(f));
    ++i_numb;
    InitTexture();
    // The current sepmasks choice is kept, but kind, tolerance and box go back to the defaults.
    ComputeDefaultMask(*this, i_sepmasks);
}

void CSprite::AddFromSprite(const CSprite& spr) {
    // The size is read before anything is added. An empty sprite gives 1×1, so spr's frames would
    // be stretched to one pixel.
    const int w = GetWidth(), h = GetHeight();
    std::vector<std::unique_ptr<TBitmap32>> copies;  // spr may be this sprite
    for (int i = 0; i < spr.i_numb; ++i) {
        auto f = std::make_unique<TBitmap32>();
        if (spr.i_bitmap[size_t(i)]) f->Assign(spr.i_bitmap[size_t(i)].get());
        f->Stretch(w, h, 1);
        copies.push_back(std::move(f));
    }
    // The copies are appended only after the loop. If spr is *this, pushing during the loop would
    // change the vector it reads.
    for (auto& f : copies) i_bitmap.push_back(std::move(f));
    i_numb = int(i_bitmap.size());
    InitTexture();
    ComputeDefaultMask(*this, i_sepmasks);
}

void CSprite::SetAlphaFromSprite(const CSprite& spr) {
    if (spr.i_numb <= 0) return;
    for (int i = 0; i < i_numb; ++i)
        BM32_Alpha_From_Bitmap(i_bitmap[size_t(i)].get(), spr.i_bitmap[size_t(i % spr.i_numb)].get());
    InitTexture();
}

//---- [SECTION] Drawing ------------------------------------------------------------

namespace {
constexpr double kDegToRad = M_PI / 180.0;
}

void CSprite::DrawSimple(int ind, double x, double y) const {
    // Only the origin offset is applied: drawing at (100,50) with origin (16,16) puts the top-left
    // corner at (84,34).
    GR_Texture_Draw_Simple(GetTexture(ind), x - i_xorig, y - i_yorig);
}

void CSprite::Draw(int ind, double x, double y, double xscale, double yscale, double angle, int32_t color,
                   double alpha) const {
    // Angles arrive in degrees and are converted. The origin is passed as the pivot.
    GR_Texture_Draw(GetTexture(ind), color, i_xorig, i_yorig, x, y, xscale, yscale, angle * kDegToRad, alpha);
}

void CSprite::DrawStretched(int ind, double x, double y, double w, double h, int32_t color,
                            double alpha) const {
    // Zero or negative sizes draw nothing. The scale is the target over the frame size: a 64-wide
    // frame drawn 128 wide gives xscale 2.0. Origin 0,0 makes x,y the top-left corner.
    if (w <= 0 || h <= 0) return;
    GR_Texture_Draw(GetTexture(ind), color, 0, 0, x, y, w / GetWidth(), h / GetHeight(), 0, alpha);
}

void CSprite::DrawPart(int ind, double xo, double yo, double w, double h, double x, double y, double xscale,
                       double yscale, int32_t color, double alpha) const {
    // Draws without rotation, using the angle argument 0.
    GR_Texture_Draw_Part(GetTexture(ind), color, xo, yo, w, h, x, y, xscale, yscale, 0, alpha);
}

void CSprite::DrawGeneral(int ind, double xo, double yo, double w, double h, double x, double y,
                          double xscale, double yscale, double angle, int32_t c1, int32_t c2, int32_t c3,
                          int32_t c4, double alpha) const {
    GR_Texture_Draw_General(GetTexture(ind), c1, c2, xo, yo, w, h, x, y, xscale, yscale, angle * kDegToRad,
                            c3, c4, alpha);
}

void CSprite::DrawTiled(int ind, double x, double y, double xscale, double yscale, bool htiled, bool vtiled,
                        double xr, double yr, double wr, double hr, int32_t color, double alpha) const {
    // The sprite origin is passed along with the tiling flags and the region xr, yr, wr, hr.
    GR_Texture_Draw_Tiled(GetTexture(ind), htiled, vtiled, i_xorig, i_yorig, x, y, xscale, yscale, xr, yr, wr,
                          hr, color, alpha);
}

void CSprite::DrawSpritePos(int ind, double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4, double alpha) const {
    GR_Texture_Draw_Pos(GetTexture(ind), x1, y1, x2, y2, x3, y3, x4, y4, alpha);
}
