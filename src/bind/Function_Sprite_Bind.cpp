// Function_Sprite_Bind: the sprite and background built-ins: the two resource
// tables at run time, images added from files, the screen and surfaces, and
// every sprite and background draw function.
//
// [SECTION] Arguments and the two tables
// [SECTION] Texture rows (renderer block)
// [SECTION] Draw functions
// [SECTION] Sprite functions
// [SECTION] Background functions
#include "bind/Function_Sprite_Bind.h"

#include <cmath>
#include <fstream>

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "data/Room_Class.h"
#include "graphics/Graphics_Image_Prep.h"
#include "graphics/Graphics_Main.h"
#include "library/Function_Filename.h"
#include "runtime/Room_Draw.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace {

//---- [SECTION] Arguments and the two tables ---------------------------------------

using RArgs = const RValue*;

// Binds the script built-ins for sprites and backgrounds to the two resource tables in the game
// data. Each handler reads its arguments by position with these small readers, looks the resource
// up by index, and on a missing one either reports a runtime error through
// NeedSprite/NeedBackground and returns, or quietly yields -1 or does nothing. Draw handlers
// forward to the CSprite/CBackground draw methods, and the plain variants fill in a white blend
// and alpha 1. New images come from files, from the screen through GR_D3D_Capture, or from
// surfaces through a hook that SetSurfaceCaptureHook installs; until a hook is set, surface
// captures yield nothing. The three Register functions add the rows to the function table, each
// with its argument count.
int32_t Int(int argc, RArgs a, int i) {
    return RoundInt(ArgAt(argc, a, i).val);
}
// Unlike Int, the value is not rounded, so coordinates, scales, angles and alpha keep their
// fractions.
double Real(int argc, RArgs a, int i) {
    return ArgAt(argc, a, i).val;
}
// Truth is decided by IsTrue on the numeric value, not by a fixed threshold here; the capture
// helpers for sprites compare with 0.5 instead.
bool Bool(int argc, RArgs a, int i) {
    return IsTrue(ArgAt(argc, a, i).val);
}
// Returns a reference into the argument array, so it is valid only while that array is.
const std::string& Text(int argc, RArgs a, int i) {
    return ArgAt(argc, a, i).Text();
}
// A file name argument, mapped from the game's form to this system's (as the file functions do).
std::string FileName(int argc, RArgs a, int i) {
    return MapGamePath(Text(argc, a, i));
}

// Stays null until SetSurfaceCaptureHook is called; CaptureSurface then returns nullptr, so
// creating from a surface yields an empty resource and adding from one changes nothing.
SurfaceCaptureHook g_surface_capture = nullptr;

// Both accessors return the live tables, so every handler works on the same state the rest of the
// game reads.
CResourceTable<CSprite>& Sprites() {
    return GameData().sprites;
}
CResourceTable<CBackground>& Backgrounds() {
    return GameData().backgrounds;
}

// Table add: a new slot that keeps the object only when `load` succeeds; on
// failure the slot is dropped again, so the next addition reuses the index.
template <class T, class Load>
int TableAdd(CResourceTable<T>& table, const char* kind, Load load) {
    // The pop_back calls below rely on Add having appended the new slot at the end of both items
    // and names, so id is the last index.
    const int id = table.Add(std::make_unique<T>(), kind);
    // Example: with 5 entries the new slot is 5; if load fails, both vectors shrink back to 5 and
    // -1 is returned, so the next addition gets 5 again.
    if (load(*table.items[size_t(id)])) return id;
    table.items.pop_back();
    table.names.pop_back();
    return -1;
}

// Table assign: false when src is missing or ind is outside the table; an
// empty slot ind first gets a new object.
template <class T>
bool TableAssign(CResourceTable<T>& table, int ind, int src) {
    // ind only has to lie inside the table, not hold an object, so a slot emptied by TableDelete
    // can be filled again by assignment.
    if (!table.Exists(src) || ind < 0 || ind >= table.Count()) return false;
    // A deleted slot holds a null pointer, which Assign could not be called on, so a fresh object
    // is created first.
    if (!table.items[size_t(ind)]) table.items[size_t(ind)] = std::make_unique<T>();
    table.items[size_t(ind)]->Assign(*table.Get(src));
    return true;
}

// The caller must have checked that ind exists, since the slot is dereferenced. The slot itself
// stays in the table, so the indices of later entries do not shift.
template <class T>
void TableDelete(CResourceTable<T>& table, int ind) {
    // Clear runs before reset so the object releases its textures itself rather than relying on
    // destruction alone.
    table.items[size_t(ind)]->Clear();  // frees the textures
    table.items[size_t(ind)].reset();
    table.names[size_t(ind)].clear();
}

// The caller must have checked that ind exists; the copy is appended as a new entry and its index
// returned.
template <class T>
int TableDuplicate(CResourceTable<T>& table, const char* kind, int ind) {
    auto copy = std::make_unique<T>();
    copy->Assign(*table.Get(ind));
    return table.Add(std::move(copy), kind);
}

// A sprite or background for a function that reports a missing one.
CSprite* NeedSprite(int ind, const char* error) {
    CSprite* s = Sprites().Get(ind);
    if (!s) RuntimeError(error, false);
    return s;
}
CBackground* NeedBackground(int ind, const char* error) {
    CBackground* b = Backgrounds().Get(ind);
    if (!b) RuntimeError(error, false);
    return b;
}

// Writes a bitmap as PNG (with alpha) or as a 32-bit BMP; write errors are ignored.
void SaveImage(const TBitmap32& bmp, const std::string& fname, bool png) {
    if (png) {
        bmp.SaveToImageFile(fname);
        return;
    }
    const std::vector<uint8_t> bytes = bmp.ToBMP();
    std::ofstream out(fname, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Returns a default RDrawInstance when there is no room world or no calling instance, so the draw
// and subimg helpers never dereference null.
RDrawInstance SelfFields(CInstance* self) {
    IRoomDrawWorld* w = Room_World();
    return w && self ? w->Fields(self) : RDrawInstance();
}

// A subimg is rounded to the nearest frame; below 0 it is the calling
// instance's current frame, rounded down.
int Subimg(CInstance* self, double subimg) {
    if (subimg >= 0) return RoundInt(subimg);
    return int(std::floor(SelfFields(self).image_index));
}

// Both sizes are 0 when no room world or no current room exists, which makes the tiled draws cover
// an empty area.
void RoomSize(double& w, double& h) {
    const CRoom* room = Room_World() ? Room_World()->CurrentRoom() : nullptr;
    w = room ? room->r_width : 0;
    h = room ? room->r_height : 0;
}

const char kDrawSprite[] = "Trying to draw non-existing sprite.";
const char kDrawBackground[] = "Trying to draw non-existing background.";
// Default blend colour for the non-ext draw functions, always paired with alpha 1.
constexpr int32_t kWhite = 16777215;

// The sprite of argument 0 and the frame of argument 1 for the draw functions.
const CSprite* DrawSprite(CInstance* self, int argc, RArgs a, int& frame) {
    const CSprite* s = NeedSprite(Int(argc, a, 0), kDrawSprite);
    frame = Subimg(self, Real(argc, a, 1));
    return s;
}

//---- [SECTION] Texture rows (renderer block) ---------------------------------------------

void F_SpriteGetTexture(RValue& r, CInstance* self, CInstance*, int argc, RArgs a) {
    // The subimg follows the same rule as the draw functions, so a negative value takes the
    // instance's current frame.
    const CSprite* s = NeedSprite(Int(argc, a, 0), "Trying to get texture from non-existing sprite.");
    if (s) r.SetReal(s->GetTexture(Subimg(self, Real(argc, a, 1))));
}

void F_BackgroundGetTexture(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const CBackground* b =
        NeedBackground(Int(argc, a, 0), "Trying to get texture from non-existing background.");
    if (b) r.SetReal(b->GetTexture());
}

//---- [SECTION] Draw functions -------------------------------------------------------------

void F_DrawSelf(RValue&, CInstance* self, CInstance*, int, RArgs) {
    // Uses the calling instance's own sprite, position, scale, angle, blend and alpha; the frame
    // is image_index rounded down, never rounded to nearest.
    const RDrawInstance f = SelfFields(self);
    const CSprite* s = NeedSprite(f.sprite_index, kDrawSprite);
    if (s)
        s->Draw(int(std::floor(f.image_index)), f.x, f.y, f.image_xscale, f.image_yscale, f.image_angle,
                f.image_blend, f.image_alpha);
}

// Arguments: sprite, subimg, x, y; drawn unscaled and unrotated.
void F_DrawSprite(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawSimple(frame, Real(argc, a, 2), Real(argc, a, 3));
}

// Arguments after x, y: xscale, yscale, angle, blend colour (rounded to an integer) and alpha, in
// the same order Draw takes for draw_self.
void F_DrawSpriteExt(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->Draw(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                Real(argc, a, 6), Int(argc, a, 7), Real(argc, a, 8));
}

// The eight reals after the subimg are handed to DrawSpritePos in order, followed by one more
// real; no defaults are filled in here.
void F_DrawSpritePos(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawSpritePos(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                         Real(argc, a, 6), Real(argc, a, 7), Real(argc, a, 8), Real(argc, a, 9),
                         Real(argc, a, 10));
}

// Arguments 2 to 5 are passed straight to DrawStretched, with the white blend and alpha 1 as
// defaults.
void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawStretched(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                         kWhite, 1);
}

// Same layout as draw_sprite_stretched, with the blend colour and alpha taken from arguments 6 and
// 7.
void F_DrawSpriteStretchedExt(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawStretched(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                         Int(argc, a, 6), Real(argc, a, 7));
}

// Six reals after the subimg describe the part and its place; scale is fixed at 1 by 1 with the
// white blend and alpha 1.
void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawPart(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                    Real(argc, a, 6), Real(argc, a, 7), 1, 1, kWhite, 1);
}

// Like draw_sprite_part, but the two scales, the blend colour and the alpha come from arguments 8
// to 11.
void F_DrawSpritePartExt(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawPart(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                    Real(argc, a, 6), Real(argc, a, 7), Real(argc, a, 8), Real(argc, a, 9), Int(argc, a, 10),
                    Real(argc, a, 11));
}

// Eight reals from argument 2 on, then arguments 10 and 11 as reals, then four integer colours in
// arguments 11 to 14 and the alpha in argument 15.
void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawGeneral(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                       Real(argc, a, 6), Real(argc, a, 7), Real(argc, a, 8), Real(argc, a, 9),
                       Real(argc, a, 10), Int(argc, a, 11), Int(argc, a, 12), Int(argc, a, 13),
                       Int(argc, a, 14), Real(argc, a, 15));
}

// The room size is fetched before the sprite is checked; tiling covers the area from 0,0 to that
// size with both tiling flags set.
void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    double w = 0, h = 0;
    RoomSize(w, h);
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawTiled(frame, Real(argc, a, 2), Real(argc, a, 3), 1, 1, true, true, 0, 0, w, h, kWhite, 1);
}

// As draw_sprite_tiled, with the scales, blend colour and alpha taken from arguments 4 to 7.
void F_DrawSpriteTiledExt(RValue&, CInstance* self, CInstance*, int argc, RArgs a) {
    int frame = 0;
    double w = 0, h = 0;
    RoomSize(w, h);
    if (const CSprite* s = DrawSprite(self, argc, a, frame))
        s->DrawTiled(frame, Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5), true,
                     true, 0, 0, w, h, Int(argc, a, 6), Real(argc, a, 7));
}

// Background draws take no subimg, so each argument sits one place earlier than in the matching
// sprite draw.
const CBackground* DrawBack(int argc, RArgs a) {
    return NeedBackground(Int(argc, a, 0), kDrawBackground);
}

// Arguments: background, x, y.
void F_DrawBackground(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (const CBackground* b = DrawBack(argc, a)) b->DrawSimple(Real(argc, a, 1), Real(argc, a, 2));
}

// After x, y: xscale, yscale, angle, blend colour and alpha.
void F_DrawBackgroundExt(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (const CBackground* b = DrawBack(argc, a))
        b->Draw(Real(argc, a, 1), Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                Int(argc, a, 6), Real(argc, a, 7));
}

// Arguments 1 to 4 go to DrawStretched with the white blend and alpha 1.
void F_DrawBackgroundStretched(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (const CBackground* b = DrawBack(argc, a))
        b->DrawStretched(Real(argc, a, 1), Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), kWhite, 1);
}

void F_DrawBackgroundStretchedExt(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (const CBackground* b = DrawBack(argc, a))
        b->DrawStretched(Real(argc, a, 1), Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4),
                         Int(argc, a, 5), Real(argc, a, 6));
}

// Six reals for the part and its place, drawn at scale 1 by 1 in white at alpha 1.
void F_DrawBackgroundPart(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (const CBackground* b = DrawBack(argc, a))
        b->DrawPart(Real(argc, a, 1), Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                    Real(argc, a, 6), 1, 1, kWhite, 1);
}

// Arguments 7 to 10 supply the scales, blend colour and alpha.
void F_DrawBackgroundPartExt(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (const CBackground* b = DrawBack(argc, a))
        b->DrawPart(Real(argc, a, 1), Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), Real(argc, a, 5),
                    Real(argc, a, 6), Real(argc, a, 7), Real(argc, a, 8), Int(argc, a, 9), Real(argc, a, 10));
}

// Nine reals, four integer colours in arguments 10 to 13 and the alpha in argument 14.
void F_DrawBackgroundGeneral(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (const CBackground* b = DrawBack(argc, a))
        b->DrawGeneral(Real(argc, a, 1), Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4),
                       Real(argc, a, 5), Real(argc, a, 6), Real(argc, a, 7), Real(argc, a, 8),
                       Real(argc, a, 9), Int(argc, a, 10), Int(argc, a, 11), Int(argc, a, 12),
                       Int(argc, a, 13), Real(argc, a, 14));
}

// Tiles over the area from 0,0 to the current room size; both sizes are 0 without a room.
void F_DrawBackgroundTiled(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    double w = 0, h = 0;
    RoomSize(w, h);
    if (const CBackground* b = DrawBack(argc, a))
        b->DrawTiled(Real(argc, a, 1), Real(argc, a, 2), 1, 1, true, true, 0, 0, w, h, kWhite, 1);
}

// Scales, blend colour and alpha come from arguments 3 to 6.
void F_DrawBackgroundTiledExt(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    double w = 0, h = 0;
    RoomSize(w, h);
    if (const CBackground* b = DrawBack(argc, a))
        b->DrawTiled(Real(argc, a, 1), Real(argc, a, 2), Real(argc, a, 3), Real(argc, a, 4), true, true, 0, 0,
                     w, h, Int(argc, a, 5), Real(argc, a, 6));
}

//---- [SECTION] Sprite functions ---------------------------------------------------------

int32_t Sprite_Number(const CSprite& s) {
    return s.i_numb;
}
int32_t Sprite_Width(const CSprite& s) {
    return s.GetWidth();
}
int32_t Sprite_Height(const CSprite& s) {
    return s.GetHeight();
}
int32_t Sprite_Xoffset(const CSprite& s) {
    return s.i_xorig;
}
int32_t Sprite_Yoffset(const CSprite& s) {
    return s.i_yorig;
}
int32_t Sprite_BboxLeft(const CSprite& s) {
    return s.i_bbox.Left;
}
int32_t Sprite_BboxRight(const CSprite& s) {
    return s.i_bbox.Right;
}
int32_t Sprite_BboxTop(const CSprite& s) {
    return s.i_bbox.Top;
}
int32_t Sprite_BboxBottom(const CSprite& s) {
    return s.i_bbox.Bottom;
}

// The integer fields read without an error: -1 for a missing sprite.
template <int32_t (*Get)(const CSprite&)>
void F_SpriteField(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const CSprite* s = Sprites().Get(Int(argc, a, 0));
    r.SetReal(s ? Get(*s) : -1);
}

// Returns a bool result rather than an index, so scripts can test any number, including negatives.
void F_SpriteExists(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    SetBool(r, Sprites().Exists(Int(argc, a, 0)));
}

// The lookup and its result for an unknown index are left to the table's Name.
void F_SpriteName(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    r.SetString(Sprites().Name(Int(argc, a, 0)));
}

// A missing sprite is ignored silently, without an error.
void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (CSprite* s = Sprites().Get(Int(argc, a, 0))) {
        s->i_xorig = Int(argc, a, 1);
        s->i_yorig = Int(argc, a, 2);
    }
}

// Nothing happens unless both the target and the source sprite exist.
void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    CSprite* s = Sprites().Get(Int(argc, a, 0));
    const CSprite* from = Sprites().Get(Int(argc, a, 1));
    if (s && from) s->SetAlphaFromSprite(*from);
}

// A new sprite from a captured rectangle; a failed capture leaves it without frames.
void CreateSpriteFrom(RValue& r, std::unique_ptr<TBitmap32> shot, int argc, RArgs a, int first) {
    const int id = Sprites().Add(std::make_unique<CSprite>(), "sprite");
    if (shot)
        Sprites().Get(id)->CreateFromBitmap(*shot, int(std::trunc(Real(argc, a, first))),
                                            Real(argc, a, first + 1) > 0.5, Int(argc, a, first + 2),
                                            Int(argc, a, first + 3));
    r.SetReal(id);
}

// The caller must have checked that ind exists. Both flags are true above 0.5.
void AddSpriteFrom(int ind, std::unique_ptr<TBitmap32> shot, int argc, RArgs a, int first) {
    CSprite* s = Sprites().Get(ind);
    if (shot) s->AddFromBitmap(*shot, Real(argc, a, first) > 0.5, Real(argc, a, first + 1) > 0.5);
}

// Returns null when no hook is installed, which the create and add helpers treat as a failed
// capture.
std::unique_ptr<TBitmap32> CaptureSurface(int id, int x, int y, int w, int h) {
    return g_surface_capture ? g_surface_capture(id, x, y, w, h) : nullptr;
}

const char kAddToMissing[] = "Trying to add to non-existing sprite.";

// Arguments 0 to 3 are the screen rectangle; the sprite options start at 4.
void F_SpriteCreateFromScreen(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    CreateSpriteFrom(r, GR_D3D_Capture(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3)),
                     argc, a, 4);
}

// The sprite is checked before capturing, so no capture is taken for a missing one.
void F_SpriteAddFromScreen(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    const int ind = Int(argc, a, 0);
    if (!NeedSprite(ind, kAddToMissing)) return;
    AddSpriteFrom(ind, GR_D3D_Capture(Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3), Int(argc, a, 4)),
                  argc, a, 5);
}

// Argument 0 is the surface, 1 to 4 the rectangle, and the sprite options start at 5.
void F_SpriteCreateFromSurface(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    CreateSpriteFrom(
        r,
        CaptureSurface(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3), Int(argc, a, 4)),
        argc, a, 5);
}

// The sprite is checked before the surface is captured; options start at argument 6.
void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    const int ind = Int(argc, a, 0);
    if (!NeedSprite(ind, kAddToMissing)) return;
    AddSpriteFrom(
        ind,
        CaptureSurface(Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3), Int(argc, a, 4), Int(argc, a, 5)),
        argc, a, 6);
}

// On a failed load the new slot is dropped and -1 is returned.
void F_SpriteAdd(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const std::string fname = FileName(argc, a, 0);
    r.SetReal(TableAdd(Sprites(), "sprite", [&](CSprite& s) {
        return s.LoadFromFile(fname, Int(argc, a, 1), Bool(argc, a, 2), Bool(argc, a, 3), Int(argc, a, 4),
                              Int(argc, a, 5));
    }));
}

const char kReplaceSprite[] = "Trying to replace non-existing sprite.";

// r stays unset when the sprite is missing. A failed load is reported as false, but the sprite is
// not cleared here, unlike sprite_replace_sprite.
void F_SpriteReplace(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    if (CSprite* s = NeedSprite(Int(argc, a, 0), kReplaceSprite))
        SetBool(r, s->LoadFromFile(FileName(argc, a, 1), Int(argc, a, 2), Bool(argc, a, 3), Bool(argc, a, 4),
                                   Int(argc, a, 5), Int(argc, a, 6)));
}

void F_SpriteAddSprite(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const std::string fname = FileName(argc, a, 0);
    r.SetReal(TableAdd(Sprites(), "sprite", [&](CSprite& s) { return s.LoadFromSpriteFile(fname); }));
}

// A failed load clears the sprite, so it stays in the table but holds nothing.
void F_SpriteReplaceSprite(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    if (CSprite* s = NeedSprite(Int(argc, a, 0), kReplaceSprite)) {
        const bool ok = s->LoadFromSpriteFile(FileName(argc, a, 1));
        if (!ok) s->Clear();
        SetBool(r, ok);
    }
}

// r is set to 1 only after a successful delete; a missing sprite leaves it unset.
void F_SpriteDelete(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const int ind = Int(argc, a, 0);
    if (!NeedSprite(ind, "Trying to delete non-existing sprite.")) return;
    TableDelete(Sprites(), ind);
    r.SetReal(1);
}

// The duplicate receives a new index at the end of the table.
void F_SpriteDuplicate(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const int ind = Int(argc, a, 0);
    if (NeedSprite(ind, "Trying to duplicate non-existing sprite."))
        r.SetReal(TableDuplicate(Sprites(), "sprite", ind));
}

// One error covers both failures: a missing source or a target outside the table.
void F_SpriteAssign(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (!TableAssign(Sprites(), Int(argc, a, 0), Int(argc, a, 1)))
        RuntimeError("Error assigning a sprite.", false);
}

// The target is checked first and the handler stops there, so at most one error is reported.
void F_SpriteMerge(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    CSprite* to = NeedSprite(Int(argc, a, 0), "Trying to merge to non-existing sprite.");
    if (!to) return;
    const CSprite* from = NeedSprite(Int(argc, a, 1), "Trying to merge from non-existing sprite.");
    if (from) to->AddFromSprite(*from);
}

// The two save functions' shared checks.
const CSprite* SpriteToSave(int argc, RArgs a, const std::string& fname) {
    const CSprite* s = NeedSprite(Int(argc, a, 0), "Trying to save non-existing sprite bitmap.");
    if (s && fname.empty()) {
        RuntimeError("Trying to save sprite bitmap to empty image file name.", false);
        return nullptr;
    }
    return s;
}

// Arguments: sprite, subimg, file name. A frame without a bitmap saves nothing.
void F_SpriteSave(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    const std::string fname = FileName(argc, a, 2);
    const CSprite* s = SpriteToSave(argc, a, fname);
    if (!s) return;
    if (auto frame = s->GetBitmap(Int(argc, a, 1)))
        SaveImage(*frame, fname, File_Has_Extension(fname, ".png"));
}

// Example: three 32 by 16 frames give a 96 by 16 strip, frame 2 drawn at x 64. Frames without a
// bitmap leave their place blank, and the file is PNG whatever its extension.
void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    const std::string fname = FileName(argc, a, 1);
    const CSprite* s = SpriteToSave(argc, a, fname);
    if (!s || s->i_numb <= 0) return;
    const int w = s->GetWidth(), h = s->GetHeight();
    TBitmap32 strip(w * s->i_numb, h);
    for (int i = 0; i < s->i_numb; ++i)
        if (s->i_bitmap[size_t(i)]) strip.Draw(i * w, 0, *s->i_bitmap[size_t(i)]);
    SaveImage(strip, fname, true);
}

// Argument 1 is a flag, argument 2 an integer, 3 to 6 the left, top, right and bottom of the box,
// and 7 and 8 further integers, all passed to ComputeMask in that order.
void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    CSprite* s = NeedSprite(Int(argc, a, 0), "Trying to set collision mode for non-existing sprite.");
    if (!s) return;
    TRect box;
    box.Left = Int(argc, a, 3);
    box.Top = Int(argc, a, 4);
    box.Right = Int(argc, a, 5);
    box.Bottom = Int(argc, a, 6);
    s->ComputeMask(Bool(argc, a, 1), Int(argc, a, 2), box, Int(argc, a, 7), Int(argc, a, 8));
}

// Accepts and ignores its arguments; it backs the sprite cache size functions.
void F_Nothing(RValue&, CInstance*, CInstance*, int, RArgs) {}

//---- [SECTION] Background functions -------------------------------------------------------

void F_BackgroundExists(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    SetBool(r, Backgrounds().Exists(Int(argc, a, 0)));
}

void F_BackgroundName(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    r.SetString(Backgrounds().Name(Int(argc, a, 0)));
}

// A missing background gives -1 without an error, as for the sprite field getters.
void F_BackgroundGetWidth(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const CBackground* b = Backgrounds().Get(Int(argc, a, 0));
    r.SetReal(b ? b->Width() : -1);
}

void F_BackgroundGetHeight(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const CBackground* b = Backgrounds().Get(Int(argc, a, 0));
    r.SetReal(b ? b->Height() : -1);
}

// Nothing happens unless both backgrounds exist.
void F_BackgroundSetAlphaFromBackground(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    CBackground* b = Backgrounds().Get(Int(argc, a, 0));
    const CBackground* from = Backgrounds().Get(Int(argc, a, 1));
    if (b && from) b->SetAlphaFromBackground(*from);
}

// A new background from a captured rectangle (empty when the capture failed).
void CreateBackgroundFrom(RValue& r, std::unique_ptr<TBitmap32> shot, int argc, RArgs a, int first) {
    const int id = Backgrounds().Add(std::make_unique<CBackground>(), "background");
    if (shot) Backgrounds().Get(id)->CreateFromBitmap(*shot, Bool(argc, a, first), Bool(argc, a, first + 1));
    r.SetReal(id);
}

// Arguments 0 to 3 are the screen rectangle; the flags follow at 4 and 5.
void F_BackgroundCreateFromScreen(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    CreateBackgroundFrom(
        r, GR_D3D_Capture(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3)), argc, a, 4);
}

// Argument 0 is the surface, 1 to 4 the rectangle, and the flags are at 5 and 6.
void F_BackgroundCreateFromSurface(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    CreateBackgroundFrom(
        r,
        CaptureSurface(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3), Int(argc, a, 4)),
        argc, a, 5);
}

// Always adds a new entry; the three arguments are passed to CreateColor as integers.
void F_BackgroundCreateColor(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    auto b = std::make_unique<CBackground>();
    b->CreateColor(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2));
    r.SetReal(Backgrounds().Add(std::move(b), "background"));
}

// Always adds a new entry; the five integer arguments go to CreateGradient in order.
void F_BackgroundCreateGradient(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    auto b = std::make_unique<CBackground>();
    b->CreateGradient(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2), Int(argc, a, 3), Int(argc, a, 4));
    r.SetReal(Backgrounds().Add(std::move(b), "background"));
}

// On a failed load the new slot is dropped and -1 is returned.
void F_BackgroundAdd(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const std::string fname = FileName(argc, a, 0);
    r.SetReal(TableAdd(Backgrounds(), "background", [&](CBackground& b) {
        return b.LoadFromFile(fname, Bool(argc, a, 1), Bool(argc, a, 2));
    }));
}

void F_BackgroundAddBackground(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const std::string fname = FileName(argc, a, 0);
    r.SetReal(TableAdd(Backgrounds(), "background",
                       [&](CBackground& b) { return b.LoadFromBackgroundFile(fname); }));
}

const char kReplaceBackground[] = "Trying to replace non-existing background.";

// A failed load returns false but, unlike background_replace_background, does not clear the
// background.
void F_BackgroundReplace(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    if (CBackground* b = NeedBackground(Int(argc, a, 0), kReplaceBackground))
        SetBool(r, b->LoadFromFile(FileName(argc, a, 1), Bool(argc, a, 2), Bool(argc, a, 3)));
}

// A failed load clears the background, leaving an empty entry in the table.
void F_BackgroundReplaceBackground(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    if (CBackground* b = NeedBackground(Int(argc, a, 0), kReplaceBackground)) {
        const bool ok = b->LoadFromBackgroundFile(FileName(argc, a, 1));
        if (!ok) b->Clear();
        SetBool(r, ok);
    }
}

// r is set to 1 only when the background existed and was deleted.
void F_BackgroundDelete(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const int ind = Int(argc, a, 0);
    if (!NeedBackground(ind, "Trying to delete non-existing background.")) return;
    TableDelete(Backgrounds(), ind);
    r.SetReal(1);
}

void F_BackgroundDuplicate(RValue& r, CInstance*, CInstance*, int argc, RArgs a) {
    const int ind = Int(argc, a, 0);
    if (NeedBackground(ind, "Trying to duplicate non-existing background."))
        r.SetReal(TableDuplicate(Backgrounds(), "background", ind));
}

// Fails when the source is missing or the target lies outside the table; an empty target slot is
// refilled.
void F_BackgroundAssign(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    if (!TableAssign(Backgrounds(), Int(argc, a, 0), Int(argc, a, 1)))
        RuntimeError("Error assigning a background.", false);
}

// The background is checked before the name is mapped, and a background without a bitmap saves
// nothing.
void F_BackgroundSave(RValue&, CInstance*, CInstance*, int argc, RArgs a) {
    const CBackground* b = NeedBackground(Int(argc, a, 0), "Trying to save non-existing background bitmap.");
    if (!b) return;
    const std::string fname = FileName(argc, a, 1);
    if (fname.empty()) {
        RuntimeError("Trying to save background bitmap to empty image file name.", false);
        return;
    }
    if (b->i_bitmap) SaveImage(*b->i_bitmap, fname, File_Has_Extension(fname, ".png"));
}

}  // namespace

// Passing null removes the hook again, after which surface captures yield nothing.
void SetSurfaceCaptureHook(SurfaceCaptureHook hook) {
    g_surface_capture = hook;
}

// The number in each row is the argument count.
void RegisterSpriteTextureFunctions() {
    AddFunctions({
        {"sprite_get_texture", F_SpriteGetTexture, 2},
        {"background_get_texture", F_BackgroundGetTexture, 1},
    });
}

// Each count matches the highest argument index its handler reads plus one; draw_self takes none.
void RegisterSpriteDrawFunctions() {
    AddFunctions({
        {"draw_self", F_DrawSelf, 0},
        {"draw_sprite", F_DrawSprite, 4},
        {"draw_sprite_ext", F_DrawSpriteExt, 9},
        {"draw_sprite_pos", F_DrawSpritePos, 11},
        {"draw_sprite_stretched", F_DrawSpriteStretched, 6},
        {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8},
        {"draw_sprite_part", F_DrawSpritePart, 8},
        {"draw_sprite_part_ext", F_DrawSpritePartExt, 12},
        {"draw_sprite_general", F_DrawSpriteGeneral, 16},
        {"draw_sprite_tiled", F_DrawSpriteTiled, 4},
        {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8},
        {"draw_background", F_DrawBackground, 3},
        {"draw_background_ext", F_DrawBackgroundExt, 8},
        {"draw_background_stretched", F_DrawBackgroundStretched, 5},
        {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7},
        {"draw_background_part", F_DrawBackgroundPart, 7},
        {"draw_background_part_ext", F_DrawBackgroundPartExt, 11},
        {"draw_background_general", F_DrawBackgroundGeneral, 15},
        {"draw_background_tiled", F_DrawBackgroundTiled, 3},
        {"draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7},
    });
}

// sprite_name and sprite_get_name, and the two background name rows, share one handler each; the
// cache size rows accept their arguments and do nothing.
void RegisterSpriteFunctions() {
    AddFunctions({
        {"sprite_exists", F_SpriteExists, 1},
        {"sprite_name", F_SpriteName, 1},
        {"sprite_get_name", F_SpriteName, 1},
        {"sprite_get_number", F_SpriteField<Sprite_Number>, 1},
        {"sprite_get_width", F_SpriteField<Sprite_Width>, 1},
        {"sprite_get_height", F_SpriteField<Sprite_Height>, 1},
        {"sprite_get_xoffset", F_SpriteField<Sprite_Xoffset>, 1},
        {"sprite_get_yoffset", F_SpriteField<Sprite_Yoffset>, 1},
        {"sprite_get_bbox_left", F_SpriteField<Sprite_BboxLeft>, 1},
        {"sprite_get_bbox_right", F_SpriteField<Sprite_BboxRight>, 1},
        {"sprite_get_bbox_top", F_SpriteField<Sprite_BboxTop>, 1},
        {"sprite_get_bbox_bottom", F_SpriteField<Sprite_BboxBottom>, 1},
        {"sprite_set_offset", F_SpriteSetOffset, 3},
        {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
        {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8},
        {"sprite_add_from_screen", F_SpriteAddFromScreen, 7},
        {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
        {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
        {"sprite_add", F_SpriteAdd, 6},
        {"sprite_replace", F_SpriteReplace, 7},
        {"sprite_add_sprite", F_SpriteAddSprite, 1},
        {"sprite_replace_sprite", F_SpriteReplaceSprite, 2},
        {"sprite_delete", F_SpriteDelete, 1},
        {"sprite_duplicate", F_SpriteDuplicate, 1},
        {"sprite_assign", F_SpriteAssign, 2},
        {"sprite_merge", F_SpriteMerge, 2},
        {"sprite_save", F_SpriteSave, 3},
        {"sprite_save_strip", F_SpriteSaveStrip, 2},
        {"sprite_collision_mask", F_SpriteCollisionMask, 9},
        {"sprite_set_cache_size", F_Nothing, 2},
        {"sprite_set_cache_size_ext", F_Nothing, 3},
        {"background_exists", F_BackgroundExists, 1},
        {"background_name", F_BackgroundName, 1},
        {"background_get_name", F_BackgroundName, 1},
        {"background_get_width", F_BackgroundGetWidth, 1},
        {"background_get_height", F_BackgroundGetHeight, 1},
        {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2},
        {"background_create_from_screen", F_BackgroundCreateFromScreen, 6},
        {"background_create_from_surface", F_BackgroundCreateFromSurface, 7},
        {"background_create_color", F_BackgroundCreateColor, 3},
        {"background_create_gradient", F_BackgroundCreateGradient, 5},
        {"background_add", F_BackgroundAdd, 3},
        {"background_add_background", F_BackgroundAddBackground, 1},
        {"background_replace", F_BackgroundReplace, 4},
        {"background_replace_background", F_BackgroundReplaceBackground, 2},
        {"background_delete", F_BackgroundDelete, 1},
        {"background_duplicate", F_BackgroundDuplicate, 1},
        {"background_assign", F_BackgroundAssign, 2},
        {"background_save", F_BackgroundSave, 2},
    });
}
