// Room_Draw: the room draw, view following and the region.
//
// [SECTION] World hook and caption state
// [SECTION] Views
// [SECTION] Drawing one view
// [SECTION] The whole room
// [SECTION] Region, screen_redraw, screenshots
#include "runtime/Room_Draw.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "data/DataNew_Main.h"
#include "data/Room_Class.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Window.h"
#include "platform/Device.h"

namespace {

//---- [SECTION] World hook and caption state ----------------------------------------

IRoomDrawWorld* g_world = nullptr;
// The caption settings and cursor sprite, read on every room draw and handed out for change
// through Room_Caption.
RCaptionState g_caption;

// The particle depth that means none is left; DepthMerge tests for it with ps > -1e8 rather than
// with equality.
constexpr double kNoParticles = -1e9;
// SetDrawDepth caps item depths here, so nothing drawn in the depth merge reaches the 12000 given
// to the background layers.
constexpr double kMaxDrawDepth = 11000;

int RoundNear(double v) {
    return int(std::nearbyint(v));
}

void SetDrawDepth(double d) {
    GR_Set_Depth(std::min(d, kMaxDrawDepth));
}

}  // namespace

// With null, the functions below that fetch the room through g_world find none and return early.
void Room_Set_World(IRoomDrawWorld* world) {
    g_world = world;
}
IRoomDrawWorld* Room_World() {
    return g_world;
}
RCaptionState& Room_Caption() {
    return g_caption;
}

//---- [SECTION] Views -----------------------------------------------------------------

namespace {
// One axis of following: the new left (top) edge of a view of size `size`
// with border `border` that shows `pos`, or where it is now.
int32_t FollowAxis(int32_t view, int32_t size, int32_t border, int32_t pos) {
    // A border of half the view or more centres the view on pos: size 200, border 120 and pos 500
    // give 400.
    if (2 * border >= size) return pos - size / 2;
    int32_t left = pos - border;
    // Otherwise the view moves only to keep pos at least border from each edge. With view 100,
    // size 200, border 50: pos 130 gives 80, pos 200 keeps 100, pos 290 gives 140.
    if (left >= view) left = view + size < pos + border ? pos + border - size : view;
    return left;
}

int32_t ClampToRoom(int32_t left, int32_t size, int32_t room) {
    if (left < 0) left = 0;
    // The right edge is checked last, so a view wider than the room ends at room - size, a
    // negative value: room 300 and size 400 give -100.
    if (left + size > room) left = room - size;
    return left;
}

int32_t LimitSpeed(int32_t from, int32_t to, int32_t speed) {
    // A negative speed jumps straight to the target; otherwise the edge moves at most speed
    // pixels, so from 100 towards 140 at speed 10 it reaches 110.
    if (speed < 0) return to;
    return std::clamp(to, from - speed, from + speed);
}
}  // namespace

void Room_Follow_Views() {
    CRoom* room = g_world ? g_world->CurrentRoom() : nullptr;
    // Called before any early return, so the mappings are reset even when there is no room or
    // views are off.
    View_Mapping_Clear();
    if (!room || !room->r_enableviews) return;
    for (CView& v : room->r_view) {
        // A view with index -1 follows nothing and stays where it is; so does one whose target is
        // not found below.
        if (!v.visible || v.index == -1) continue;
        double ix = 0, iy = 0;
        if (!g_world->FollowTarget(v.index, ix, iy)) continue;
        int32_t left = FollowAxis(v.xview, v.wview, v.hborder, RoundNear(ix));
        int32_t top = FollowAxis(v.yview, v.hview, v.vborder, RoundNear(iy));
        left = ClampToRoom(left, v.wview, room->r_width);
        top = ClampToRoom(top, v.hview, room->r_height);
        v.xview = LimitSpeed(v.xview, left, v.hspeed);
        v.yview = LimitSpeed(v.yview, top, v.vspeed);
    }
    // Every visible view gets a mapping of its view and port rectangles and its angle, whether it
    // follows anything or not.
    for (int i = 0; i < CRoom::kViews; ++i) {
        const CView& v = room->r_view[size_t(i)];
        if (!v.visible) continue;
        RViewMapping& m = View_Mapping(i);
        m = {true,
             double(v.xview),
             double(v.yview),
             double(v.wview),
             double(v.hview),
             double(v.xport),
             double(v.yport),
             double(v.wport),
             double(v.hport),
             v.angle};
    }
}

//---- [SECTION] Drawing one view ---------------------------------------------------------

namespace {
// A room-space rectangle given by its edges; DrawLayers turns it into an origin and a size for the
// tiled background draw.
struct RRect {
    double left, top, right, bottom;
};

void DrawLayers(const CRoom& room, bool foreground, const RRect& r) {
    for (const CBack& b : room.r_background) {
        if (!b.visible || b.foreground != foreground) continue;
        const CBackground* back = GameData().backgrounds.Get(b.index);
        if (!back) continue;
        back->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, b.blend, b.alpha);
    }
}

void DrawTile(const RTile& t, const RRect& r) {
    const double x1 = t.x, x2 = t.x + t.w * t.xscale, y1 = t.y, y2 = t.y + t.h * t.yscale;
    // The bounds use min and max because a negative scale mirrors the tile: x 100, w 16, xscale -1
    // spans 84 to 100.
    if (r.right < std::min(x1, x2) || r.bottom < std::min(y1, y2) || r.left > std::max(x1, x2) ||
        r.top > std::max(y1, y2))
        return;
    const CBackground* back = GameData().backgrounds.Get(t.index);
    if (!back) return;
    SetDrawDepth(t.depth);
    back->DrawPart(t.xo, t.yo, t.w, t.h, t.x, t.y, t.xscale, t.yscale, t.blend, t.alpha);
}

void DrawInstance(CInstance* inst, const RDrawInstance& f) {
    // Set before the draw event, so whatever the event draws also lands at the instance's depth.
    SetDrawDepth(f.depth);
    // An instance whose object has a draw event is drawn only through that event; its sprite is
    // not drawn.
    if (g_world->PerformDrawEvent(inst)) return;
    const CSprite* spr = GameData().sprites.Get(f.sprite_index);
    if (!spr) return;
    // Floor rather than truncation: 2.7 gives frame 2 and -0.5 gives -1.
    const int frame = int(std::floor(f.image_index));
    // The plain draw is used only when scale, angle, blend and alpha all hold their default
    // values.
    if (f.image_xscale != 1 || f.image_yscale != 1 || f.image_angle != 0 || f.image_blend != 0xFFFFFF ||
        f.image_alpha != 1) {
        spr->Draw(frame, f.x, f.y, f.image_xscale, f.image_yscale, f.image_angle, f.image_blend,
                  f.image_alpha);
    } else {
        spr->DrawSimple(frame, f.x, f.y);
    }
}

// Tiles, instances and particle systems by depth, larger first; at equal
// depths particle systems, then instances, then tiles.
void DepthMerge(const CRoom& room, const RRect& r) {
    double ps = kNoParticles;
    // The highest particle depth below infinity seeds ps; later calls step strictly below it, so
    // each depth is drawn once.
    if (!g_world->ParticleDepthBelow(HUGE_VAL, ps)) ps = kNoParticles;
    const int inumb = g_world->InstanceCount();
    const int tnumb = int(room.r_tile.size());
    int i = 0, j = 0;
    RDrawInstance fi;
    bool have_fi = false;  // fi holds instance i
    // Runs until tiles, instances and particle depths are all used up; each pass draws or skips
    // exactly one item.
    while (j < tnumb || i < inumb || ps > -1e8) {
        CInstance* inst = i < inumb ? g_world->InstanceAt(i) : nullptr;
        // fi is fetched once per instance and kept while particles or tiles are drawn ahead of it.
        if (inst && !have_fi) {
            fi = g_world->Fields(inst);
            have_fi = true;
        }
        if (inst && (fi.marked || !fi.visible)) {
            ++i;
            have_fi = false;
            continue;
        }
        const RTile* tile = j < tnumb ? &room.r_tile[size_t(j)] : nullptr;
        if (tile && !tile->visible) {
            ++j;
            continue;
        }
        // Particles win ties: a system at depth 50 is drawn before an instance or a tile that is
        // also at 50.
        if (ps > -1e8 && (!inst || ps >= fi.depth) && (!tile || ps >= tile->depth)) {
            SetDrawDepth(ps);
            g_world->DrawParticles(ps);
            if (!g_world->ParticleDepthBelow(ps, ps)) ps = kNoParticles;
            continue;
        }
        if (!inst && !tile) break;  // only reached when the particle hook misreports
        // A tile goes first only when strictly deeper, so at equal depths the instance comes
        // before the tile.
        if (!inst || (tile && tile->depth > fi.depth)) {
            DrawTile(*tile, r);
            ++j;
        } else {
            DrawInstance(inst, fi);
            ++i;
            have_fi = false;
        }
    }
}

void DrawCursor() {
    const CSprite* spr = GameData().sprites.Get(g_caption.cursor_sprite);
    if (!spr) return;
    int x = 0, y = 0;
    Window_Mouse_Room(x, y);
    spr->Draw(g_caption.cursor_frame, x, y, 1, 1, 0, 0xFFFFFF, 1);
}
}  // namespace

void Room_Draw_View(double left, double top, double right, double bottom) {
    const CRoom* room = g_world ? g_world->CurrentRoom() : nullptr;
    if (!room) return;
    const RRect r{left, top, right, bottom};
    // In 3D mode the device is cleared at the start of each view, before the room colour is drawn.
    if (GR_Settings().mode_3d && GR_Device()) GR_Device()->Clear(false, 0, true, 1.0f);
    if (room->r_showcolor) draw_clear(room->r_color);
    // Background layers get the fixed depth 12000, foregrounds -12000 and the cursor -13000,
    // around the merged items.
    GR_Set_Depth(12000);
    DrawLayers(*room, false, r);
    DepthMerge(*room, r);
    GR_Set_Depth(-12000);
    DrawLayers(*room, true, r);
    GR_Set_Depth(-13000);
    DrawCursor();
}

//---- [SECTION] The whole room ---------------------------------------------------------

std::string Room_Build_Caption(const CRoom& room) {
    std::string c = room.r_caption;
    // The score part appears once the game has set show_score itself or the score is above 0; with
    // a score of 0 and show_score never set it is left out.
    if (g_world && g_caption.show_score && (g_caption.score_set || g_world->Score() > 0))
        c += " " + g_caption.caption_score + std::to_string(int64_t(g_world->Score()));
    if (g_world && g_caption.show_lives)
        c += " " + g_caption.caption_lives + std::to_string(int64_t(g_world->Lives()));
    if (g_world && g_caption.show_health)
        c += " " + g_caption.caption_health + std::to_string(int64_t(std::nearbyint(g_world->Health())));
    return c;
}

void Room_Draw_All() {
    CRoom* room = g_world ? g_world->CurrentRoom() : nullptr;
    if (!room) return;
    Room_Follow_Views();
    g_world->SortForDrawing();
    if (room->r_enableviews) {
        if (room->r_clearViewBackground) draw_clear(window_get_color());
        for (int i = 0; i < CRoom::kViews; ++i) {
            const CView& v = room->r_view[size_t(i)];
            if (!v.visible) continue;
            Room_Set_View_Current(i);
            GR_D3D_Set_Viewport(v.xport, v.yport, v.wport, v.hport);
            GR_D3D_Set_Projection(v.xview, v.yview, v.wview, v.hview, v.angle);
            // A rotated view draws a rectangle grown by half its size on each side so that the
            // turned corners are covered: a 640 x 480 view at (0, 0) draws (-320, -240) to (960,
            // 720).
            if (std::fabs(v.angle) < 0.01) {
                Room_Draw_View(v.xview, v.yview, v.xview + v.wview, v.yview + v.hview);
            } else {
                Room_Draw_View(v.xview - v.wview / 2, v.yview - v.hview / 2, v.xview + v.wview + v.wview / 2,
                               v.yview + v.hview + v.hview / 2);
            }
        }
        // After the views, viewport and projection go back to the whole region, so later drawing
        // is not bound to the last view.
        const int rw = window_get_region_width(), rh = window_get_region_height();
        GR_D3D_Set_Viewport(0, 0, rw, rh);
        GR_D3D_Set_Projection(0, 0, rw, rh, 0);
    } else {
        Room_Set_View_Current(0);
        GR_D3D_Set_Viewport(0, 0, room->r_width, room->r_height);
        GR_D3D_Set_Projection(0, 0, room->r_width, room->r_height, 0);
        Room_Draw_View(0, 0, room->r_width, room->r_height);
    }
    window_set_caption(Room_Build_Caption(*room));
    Room_Set_View_Current(0);
}

void DrawRoom() {
    Room_Draw_All();
}

//---- [SECTION] Region, screen_redraw, screenshots ----------------------------------------

void Room_Set_Region() {
    const CRoom* room = g_world ? g_world->CurrentRoom() : nullptr;
    if (!room) return;
    int w = room->r_width, h = room->r_height;
    if (room->r_enableviews) {
        // With views on, the region is the bounding box of the visible ports, at least 8 x 8.
        w = h = 8;
        for (const CView& v : room->r_view) {
            if (!v.visible) continue;
            w = std::max(w, v.xport + v.wport);
            h = std::max(h, v.yport + v.hport);
        }
    }
    // A positive display size caps the region: ports reaching 2000 wide on a 1920-wide display
    // give 1920.
    w = std::min(w, display_get_width() > 0 ? display_get_width() : w);
    h = std::min(h, display_get_height() > 0 ? display_get_height() : h);
    // An unchanged size skips the resize, the window reset and the device resize.
    if (w == window_get_region_width() && h == window_get_region_height()) return;
    window_set_region_size(w, h, true);
    window_default();
    GR_D3D_Set_Size(w, h);
}

void screen_redraw() {
    // The current frame is ended after the draw and a new one begun, so any drawing that follows
    // goes into a fresh frame.
    Room_Draw_All();
    GR_D3D_End_Frame();
    GR_D3D_Start_Frame();
}

void Screenshot_Save() {
    // Names are tried from screenshot100.png upwards and the first missing one is written, so a
    // gap left by a deleted file is filled again.
    for (int n = 100;; ++n) {
        const std::string name = "screenshot" + std::to_string(n) + ".png";
        std::error_code ec;  // an unreadable folder counts as free: the save then fails quietly
        if (std::filesystem::exists(name, ec)) continue;
        screen_save(name);
        return;
    }
}
